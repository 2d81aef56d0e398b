/*
 * Checks GlyphlessFont's TrueType data in three ways. QRawFont must load it with the declared
 * metrics and an empty glyph, and its table directory, padding and checksums must follow the
 * TrueType layout. Poppler must also read a hand-built PDF whose text uses the font through a
 * Type0 font, with both render backends and with both invisible and filled text. initTestCase
 * routes Poppler's error messages into popplerMessages; each Poppler row clears it first and
 * expects it to stay empty, so any complaint while loading, rendering or extracting text fails
 * that row.
 */
#include "plugins/djvu/pdfwriter/glyphlessfont.h"
#include "tests/support/pdfsyntax.h"
#include "tests/support/testenvironment.h"

#include <QImage>
#include <QPainterPath>
#include <QRawFont>
#include <QTest>
#include <QtEndian>

#include <poppler-qt6.h>

using namespace zelmora::Test;

namespace {

// Filled by collectPopplerMessage for the whole run and shared by every row of the Poppler test.
QStringList popplerMessages;

void collectPopplerMessage(const QString& message, const QVariant&)
{
    popplerMessages.append(message);
}

// TrueType stores its integers big-endian.
quint16 readUInt16(const QByteArray& data, qsizetype offset)
{
    return qFromBigEndian<quint16>(data.constData() + offset);
}

quint32 readUInt32(const QByteArray& data, qsizetype offset)
{
    return qFromBigEndian<quint32>(data.constData() + offset);
}

quint32 checksum(QByteArray data)
{
    // Pads with zeros to a multiple of 4, as the table checksum needs: 54 bytes get 2 more, 56 get
    // none.
    data.append((4 - data.size() % 4) % 4, '\0');
    quint32 sum = 0;
    for (qsizetype offset = 0; offset < data.size(); offset += 4) {
        // The sum wraps modulo 2^32, as the TrueType checksum is defined.
        sum += readUInt32(data, offset);
    }
    return sum;
}

// One page of 612 x 792 points with "Hi" at 12 points on the baseline (72, 700), written through a
// Type0 font over the glyphless font like the DjVu plug-in's text layer.
QByteArray pdfWithText(int renderMode)
{
    using namespace PdfSyntax;
    PdfObjectTable objects;
    // The catalog, page tree and page get their numbers first, so the objects added later can
    // refer to them and they can be filled in at the end.
    const int catalog = objects.reserve();
    const int pages = objects.reserve();
    const int page = objects.reserve();

    const QByteArray fontFile = GlyphlessFont::trueTypeData();
    const int fontFileObject
        = objects.add(stream(fontFile, "/Length1 " + QByteArray::number(fontFile.size())));
    const QByteArray ascent = QByteArray::number(GlyphlessFont::ascent);
    const QByteArray descent = QByteArray::number(GlyphlessFont::descent);
    const QByteArray width = QByteArray::number(GlyphlessFont::advanceWidth);
    const int descriptor = objects.add(
        "<< /Type /FontDescriptor /FontName /GlyphLess /Flags 5 /FontBBox [0 " + descent + ' '
        + width + ' ' + ascent + "] /ItalicAngle 0 /Ascent " + ascent + " /Descent " + descent
        + " /CapHeight " + ascent + " /StemV 80 /FontFile2 " + ref(fontFileObject) + " >>");
    // Maps every CID from 0 to 0x69, the highest code the content uses, to glyph 1, at two
    // big-endian bytes per entry: 106 entries, 212 bytes.
    QByteArray everyCidToGlyph1;
    for (int cid = 0; cid <= 0x69; ++cid) {
        everyCidToGlyph1.append("\x00\x01", 2);
    }
    const int cidToGid = objects.add(stream(everyCidToGlyph1));
    const int cidFont = objects.add(
        "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /GlyphLess /CIDSystemInfo << /Registry "
        "(Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor "
        + ref(descriptor) + " /DW " + width + " /CIDToGIDMap " + ref(cidToGid) + " >>");
    // The ToUnicode map gives the two codes back as "H" and "i", which is where the extracted text
    // "Hi" comes from.
    const int toUnicode = objects.add(
        stream("/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
               "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
               "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
               "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n"
               "2 beginbfchar\n<0048> <0048>\n<0069> <0069>\nendbfchar\n"
               "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend"));
    const int font
        = objects.add("<< /Type /Font /Subtype /Type0 /BaseFont /GlyphLess /Encoding /Identity-H "
                      "/DescendantFonts ["
                      + ref(cidFont) + "] /ToUnicode " + ref(toUnicode) + " >>");
    // renderMode becomes the Tr text rendering mode; the string holds two 2-byte codes, as
    // Identity-H reads them.
    const int content = objects.add(stream("BT " + QByteArray::number(renderMode)
                                           + " Tr /F1 12 Tf 72 700 Td <0048 0069> Tj ET"));

    objects.set(catalog, "<< /Type /Catalog /Pages " + ref(pages) + " >>");
    objects.set(pages, "<< /Type /Pages /Kids [" + ref(page) + "] /Count 1 >>");
    objects.set(page,
                "<< /Type /Page /Parent " + ref(pages)
                    + " /MediaBox [0 0 612 792] /Resources << /Font << /F1 " + ref(font)
                    + " >> >> /Contents " + ref(content) + " >>");

    QByteArray out = "%PDF-1.7\n";
    // Entry 0 heads the free list; each entry is 20 bytes, with its offset padded to 10 digits.
    QByteArray xref
        = "xref\n0 " + QByteArray::number(objects.bodies.size() + 1) + "\n0000000000 65535 f \n";
    // bodies.at(i) is written as object i + 1, and its offset is recorded before it is appended,
    // so the offset points at its "obj" line.
    for (qsizetype i = 0; i < objects.bodies.size(); ++i) {
        xref += QByteArray::number(out.size()).rightJustified(10, '0') + " 00000 n \n";
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects.bodies.at(i) + "\nendobj\n";
    }
    // startxref gives where the xref table begins, right after the last object.
    const qsizetype xrefOffset = out.size();
    return out + xref + "trailer\n<< /Size " + QByteArray::number(objects.bodies.size() + 1)
        + " /Root " + ref(catalog) + " >>\nstartxref\n" + QByteArray::number(xrefOffset)
        + "\n%%EOF\n";
}

} // namespace

class TestGlyphlessFont : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void loadsWithItsMetrics();
    void tableDirectoryAndChecksums();
    void popplerReadsTextWithoutErrors_data();
    void popplerReadsTextWithoutErrors();
};

void TestGlyphlessFont::initTestCase()
{
    // Installed once for the whole test case, so that Poppler reports its errors to
    // collectPopplerMessage.
    Poppler::setDebugErrorFunction(collectPopplerMessage, QVariant());
}

// At a pixel size of one em the font's units read as pixels.
void TestGlyphlessFont::loadsWithItsMetrics()
{
    const QRawFont font(GlyphlessFont::trueTypeData(), GlyphlessFont::unitsPerEm);
    QVERIFY(font.isValid());
    QCOMPARE(font.familyName(), QStringLiteral("GlyphLess"));
    QCOMPARE(font.unitsPerEm(), qreal(GlyphlessFont::unitsPerEm));
    QCOMPARE(font.ascent(), qreal(GlyphlessFont::ascent));
    // QRawFont reports the descent as a positive distance, so the constant's sign is flipped in
    // the comparison.
    QCOMPARE(font.descent(), qreal(-GlyphlessFont::descent));

    // Glyph 0 and glyph 1 share one advance width.
    const QList<QPointF> advances = font.advancesForGlyphIndexes(QList<quint32> {0, 1});
    QCOMPARE(advances,
             (QList<QPointF> {QPointF(GlyphlessFont::advanceWidth, 0),
                              QPointF(GlyphlessFont::advanceWidth, 0)}));
    // Glyph 1, to which the PDF maps every CID, has no outline.
    QVERIFY(font.pathForGlyph(1).isEmpty());
}

void TestGlyphlessFont::tableDirectoryAndChecksums()
{
    const QByteArray font = GlyphlessFont::trueTypeData();
    // The whole font, like each table in it, fills whole 4-byte words.
    QCOMPARE(font.size() % 4, 0);
    // 0x00010000 is the sfnt version for TrueType outlines.
    QCOMPARE(readUInt32(font, 0), 0x00010000u);
    const int count = readUInt16(font, 4);
    // power is the largest power of two not above the table count: 10 tables give 8, and so
    // searchRange 128, entrySelector 3 and rangeShift 32.
    int power = 1;
    while (power * 2 <= count) {
        power *= 2;
    }
    QCOMPARE(readUInt16(font, 6), power * 16);
    QCOMPARE(1 << readUInt16(font, 8), power);
    QCOMPARE(readUInt16(font, 10), (count - power) * 16);

    QByteArrayList tags;
    // The first table starts right after the 12-byte header and the 16-byte records: at byte 172
    // for 10 tables.
    qsizetype expectedOffset = 12 + 16 * count;
    for (int i = 0; i < count; ++i) {
        const qsizetype record = 12 + 16 * i;
        const QByteArray tag = font.mid(record, 4);
        const quint32 offset = readUInt32(font, record + 8);
        const quint32 length = readUInt32(font, record + 12);
        // Tables lie back to back in directory order, each starting on the 4-byte boundary after
        // the previous table's padding.
        QCOMPARE(offset, expectedOffset);
        expectedOffset = offset + (length + 3) / 4 * 4;
        QVERIFY(expectedOffset <= font.size());
        QVERIFY2(font.mid(offset + length, expectedOffset - offset - length).count('\0')
                     == expectedOffset - offset - length,
                 tag + " is padded with zeros");

        QByteArray data = font.mid(offset, length);
        if (tag == "head") {
            // head's checksumAdjustment, at offset 8, counts as zero in head's own checksum.
            data.replace(8, 4, QByteArray(4, '\0'));
        }
        QVERIFY2(readUInt32(font, record + 4) == checksum(data), tag + " checksum");
        tags.append(tag);
    }
    QCOMPARE(expectedOffset, font.size());
    // Tags are in ascending byte order, so the uppercase "OS/2" comes first.
    QCOMPARE(tags,
             (QByteArrayList {"OS/2", "cmap", "glyf", "head", "hhea", "hmtx", "loca", "maxp",
                              "name", "post"}));
    // With checksumAdjustment set, the words of the whole file must sum to the constant the
    // TrueType format fixes.
    QCOMPARE(checksum(font), 0xB1B0AFBAu);
}

void TestGlyphlessFont::popplerReadsTextWithoutErrors_data()
{
    QTest::addColumn<Poppler::Document::RenderBackend>("backend");
    QTest::addColumn<int>("renderMode");
    QTest::newRow("invisible, Splash") << Poppler::Document::SplashBackend << 3;
    QTest::newRow("invisible, QPainter") << Poppler::Document::QPainterBackend << 3;
    // The renderers skip invisible text without loading its font; filled text makes them load
    // the embedded font, whose glyphs draw nothing.
    QTest::newRow("filled, Splash") << Poppler::Document::SplashBackend << 0;
    QTest::newRow("filled, QPainter") << Poppler::Document::QPainterBackend << 0;
}

void TestGlyphlessFont::popplerReadsTextWithoutErrors()
{
    QFETCH(Poppler::Document::RenderBackend, backend);
    QFETCH(int, renderMode);
    popplerMessages.clear();

    const std::unique_ptr<Poppler::Document> document
        = Poppler::Document::loadFromData(pdfWithText(renderMode));
    QVERIFY(document);
    document->setRenderBackend(backend);
    const std::unique_ptr<Poppler::Page> page = document->page(0);
    QVERIFY(page);

    // At 72 dpi one pixel is one point, so the page renders to 612 x 792 pixels. It must be pure
    // white even for filled text, since the glyphs draw nothing.
    QImage blank(612, 792, QImage::Format_RGB32);
    blank.fill(Qt::white);
    QCOMPARE(page->renderToImage(72, 72).convertToFormat(QImage::Format_RGB32), blank);
    // Extraction goes through the ToUnicode map, for invisible text as well as filled.
    QCOMPARE(page->text(QRectF()), QStringLiteral("Hi"));

    const std::vector<std::unique_ptr<Poppler::TextBox>> words = page->textList();
    QCOMPARE(words.size(), size_t(1));
    QCOMPARE(words.front()->text(), QStringLiteral("Hi"));
    // The baseline lies 92 points below the top; ascent and descent span the 12-point size.
    for (int i = 0; i < 2; ++i) {
        const QRectF box = words.front()->charBoundingBox(i);
        // From x 72, each character advances 6 points, half the 12-point size, and its box top
        // sits 9.6 points (0.8 of the size) above the baseline.
        QCOMPARE(box.left(), 72.0 + 6.0 * i);
        QCOMPARE(box.width(), 6.0);
        QCOMPARE(box.top(), 92.0 - 9.6);
        QCOMPARE(box.height(), 12.0);
    }
    // No message at all is allowed, for any backend or render mode.
    QCOMPARE(popplerMessages, QStringList());
}

ZELMORA_TEST_MAIN(TestGlyphlessFont)

#include "tst_glyphlessfont.moc"
