#include "plugin_api/idocumentplugin.h"
#include "tests/plugins/djvu/convertedpdf.h"
#include "tests/plugins/djvu/djvufixtures.h"
#include "tests/support/testenvironment.h"

#include <algorithm>
#include <utility>

#include <QDir>
#include <QPluginLoader>
#include <QTemporaryDir>

#include <poppler-qt6.h>

using namespace zelmora::Test;

using Page = DjvuFixtures::Page;
using PageKind = DjvuFixtures::PageKind;
using Word = DjvuFixtures::Word;

Q_DECLARE_METATYPE(Word)

// The hidden text layer of DjVu documents, converted by the plug-in as the program loads it and
// read back with Poppler as the viewer reads it: searched for, copied from a rectangle and taken
// character by character.
namespace {

bool near(qreal actual, qreal expected, qreal tolerance)
{
    return qAbs(actual - expected) <= tolerance;
}

QString describe(const QRectF& rect)
{
    return QStringLiteral("(%1, %2, %3, %4)")
        .arg(rect.left())
        .arg(rect.top())
        .arg(rect.right())
        .arg(rect.bottom());
}

// Poppler marks the right-to-left stretches of the text it extracts with direction controls.
QString withoutDirectionMarks(QString text)
{
    text.removeIf([](QChar character) {
        const char16_t code = character.unicode();
        return code == 0x200E || code == 0x200F || (code >= 0x202A && code <= 0x202E)
            || (code >= 0x2066 && code <= 0x2069);
    });
    return text;
}

// What a copy of the rectangle gives, in single spaces.
QString copied(Poppler::Page& page, const QRectF& rect)
{
    return withoutDirectionMarks(page.text(rect)).simplified();
}

// The characters whose boxes' centres lie in rect, taken in the order they stand on the page in
// the text's own direction: from the right for a right-to-left word.
QString charactersInReadingOrder(Poppler::Page& page, const QRectF& rect, bool rightToLeft)
{
    QList<std::pair<qreal, char32_t>> placed;
    for (const std::unique_ptr<Poppler::TextBox>& box : page.textList()) {
        // One box a character, not a UTF-16 unit.
        const QList<uint> characters = box->text().toUcs4();
        for (qsizetype i = 0; i < characters.size(); ++i) {
            const QRectF character = box->charBoundingBox(int(i));
            if (rect.contains(character.center()))
                placed.append({character.center().x(), char32_t(characters.at(i))});
        }
    }
    std::stable_sort(placed.begin(), placed.end(), [rightToLeft](const auto& a, const auto& b) {
        return rightToLeft ? a.first > b.first : a.first < b.first;
    });
    std::u32string text;
    for (const auto& character : std::as_const(placed))
        text += character.second;
    return QString::fromStdU32String(text);
}

// A text layer of one zone with text and no zones below it, as djvused reads it; a page zone
// is the layer itself.
QByteArray zoneLayer(const QByteArray& type, const Page& page, const Word& zone)
{
    QByteArray text;
    for (const char byte : zone.text.toUtf8()) {
        if (byte == '"' || byte == '\\')
            text += '\\' + QByteArray(1, byte);
        else if (uchar(byte) < 0x20)
            text += '\\' + QByteArray::number(uchar(byte), 8).rightJustified(3, '0');
        else
            text += byte;
    }
    const auto box = [](int left, int bottom, int right, int top) {
        return QByteArray::number(left) + ' ' + QByteArray::number(bottom) + ' '
            + QByteArray::number(right) + ' ' + QByteArray::number(top);
    };
    const QByteArray pageBox = box(0, 0, page.pixels.width(), page.pixels.height());
    if (type == "page")
        return "(page " + pageBox + " \"" + text + "\")\n";
    return "(page " + pageBox + " (" + type + ' '
        + box(zone.left, zone.bottom, zone.right, zone.top) + " \"" + text + "\"))\n";
}

} // namespace

class TestDjvuTextLayer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void writesTheTextLayer_data();
    void writesTheTextLayer();
    void writesZonesWithoutWordsLineByLine_data();
    void writesZonesWithoutWordsLineByLine();

private:
    // Kept loaded, as the program keeps its plug-ins.
    QPluginLoader m_pluginLoader {QStringLiteral(BRISQUEL_DJVU_PLUGIN)};
    IDocumentPlugin* m_plugin = nullptr;
    QTemporaryDir m_folder;
};

void TestDjvuTextLayer::initTestCase()
{
    m_plugin = ConvertedPdf::loadPlugin(m_pluginLoader);
    QVERIFY(m_plugin);
    // The program makes the Temp folder at start-up.
    QVERIFY(QDir().mkpath(ConvertedPdf::tempFolder()));
    QVERIFY(m_folder.isValid());
}

void TestDjvuTextLayer::writesTheTextLayer_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QList<Page>>("pages");

    QVERIFY(m_folder.isValid());
    DjvuFixtures fixtures(m_folder.path());
    const QList<Page> mixed = DjvuFixtures::mixedPages();
    QTest::newRow("bundled") << fixtures.document(QStringLiteral("mixed.djvu"), mixed) << mixed;
    QTest::newRow("single page") << fixtures.document(QStringLiteral("single-text.djvu"),
                                                      {mixed.first()})
                                 << QList<Page> {mixed.first()};
    QTest::newRow("indirect") << fixtures.indirectDocument(QStringLiteral("indirect-text"), mixed)
                              << mixed;

    // Each line's first word at its right, as the file holds right-to-left text; the Hebrew line
    // ends in a comma, which goes with the word before it.
    const QList<Page> rightToLeft {{PageKind::Bitonal,
                                    QSize(1275, 1650),
                                    150,
                                    0,
                                    {{QStringLiteral("שלום"), 700, 1400, 1000, 1460},
                                     {QStringLiteral("עולם,"), 350, 1400, 680, 1460},
                                     {QStringLiteral("سلام"), 700, 1200, 1000, 1260},
                                     {QStringLiteral("عليكم"), 350, 1200, 680, 1260}}}};
    QTest::newRow("right to left")
        << fixtures.document(QStringLiteral("right-to-left.djvu"), rightToLeft) << rightToLeft;
}

void TestDjvuTextLayer::writesTheTextLayer()
{
    QFETCH(QString, path);
    QFETCH(QList<Page>, pages);
    QVERIFY(!path.isEmpty());

    const auto pdf = ConvertedPdf::convertedDocument(*m_plugin, path);
    QVERIFY(pdf);
    QCOMPARE(pdf->numPages(), pages.size());

    for (int pageIndex = 0; pageIndex < pages.size(); ++pageIndex) {
        const Page& expected = pages.at(pageIndex);
        const std::unique_ptr<Poppler::Page> page = pdf->page(pageIndex);
        QVERIFY(page);
        const QString text = withoutDirectionMarks(page->text(QRectF()));
        for (const Word& word : expected.words) {
            // Exactly, also beyond ASCII and beyond the Basic Multilingual Plane.
            QVERIFY2(text.contains(word.text),
                     qPrintable(QStringLiteral("page %1 text \"%2\" lacks \"%3\"")
                                    .arg(pageIndex + 1)
                                    .arg(text, word.text)));

            // Poppler folds what it searches for (NFKC), so "𝑛" alone would also match the "n"
            // inside other words; whole words it matches only itself.
            const QList<QRectF> found = page->search(word.text, Poppler::Page::WholeWords);
            QVERIFY2(found.size() == 1,
                     qPrintable(QStringLiteral("\"%1\" found %2 times on page %3 in \"%4\"")
                                    .arg(word.text)
                                    .arg(found.size())
                                    .arg(pageIndex + 1)
                                    .arg(text)));
            const QRectF place = expected.pointRect(word);
            const QRectF at = found.first();
            QVERIFY2(near(at.left(), place.left(), 2) && near(at.right(), place.right(), 2)
                         && near(at.top(), place.top(), 2) && near(at.bottom(), place.bottom(), 2),
                     qPrintable(QStringLiteral("\"%1\" found at %2, expected %3")
                                    .arg(word.text, describe(at), describe(place))));

            // Copied from its box, and its characters read from the side where the word begins.
            QCOMPARE(copied(*page, place), word.text);
            QCOMPARE(charactersInReadingOrder(*page, place, word.text.isRightToLeft()), word.text);

            // On its own page only.
            for (int other = 0; other < pdf->numPages(); ++other) {
                if (other != pageIndex) {
                    QVERIFY2(
                        pdf->page(other)->search(word.text, Poppler::Page::WholeWords).isEmpty(),
                        qPrintable(QStringLiteral("\"%1\" found on page %2")
                                       .arg(word.text)
                                       .arg(other + 1)));
                }
            }
        }

        // A whole line copied reads its words in the file's order, which is their reading order
        // in either direction.
        for (qsizetype first = 0; first < expected.words.size();) {
            QRectF line;
            QStringList words;
            qsizetype end = first;
            for (; end < expected.words.size()
                 && expected.words.at(end).bottom == expected.words.at(first).bottom;
                 ++end) {
                line |= expected.pointRect(expected.words.at(end));
                words.append(expected.words.at(end).text);
            }
            QCOMPARE(copied(*page, line), words.join(QLatin1Char(' ')));
            first = end;
        }
    }
}

void TestDjvuTextLayer::writesZonesWithoutWordsLineByLine_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<Page>("page");
    QTest::addColumn<Word>("zone");
    QTest::addColumn<QStringList>("lines");

    QVERIFY(m_folder.isValid());
    DjvuFixtures fixtures(m_folder.path());
    const auto addRow = [&fixtures](const char* name, const QByteArray& type, const Word& zone,
                                    const QStringList& lines) {
        const Page page {PageKind::Bitonal, QSize(1275, 1650), 150, 0, {}};
        const QString path = fixtures.document(
            QString::fromLatin1(name).replace(QLatin1Char(' '), QLatin1Char('-'))
                + QStringLiteral(".djvu"),
            {page});
        const bool set
            = !path.isEmpty() && fixtures.setHiddenText(path, 1, zoneLayer(type, page, zone));
        QTest::newRow(name) << (set ? path : QString()) << page << zone << lines;
    };

    // Each line needs a scaling with a fraction (95.24 and 66.67 percent) to end at the box's
    // right.
    const QStringList twoLines {QStringLiteral("only page text"),
                                QStringLiteral("bookkeeper committee")};
    addRow("paragraph of two lines", "para",
           {twoLines.join(QLatin1Char('\n')), 100, 1000, 1100, 1300}, twoLines);
    // As wide as the page and as high: far too narrow a line for its height.
    addRow("page of one line", "page", {twoLines.last(), 0, 0, 1275, 1650}, {twoLines.last()});
    const QStringList fourLines {QStringLiteral("kept apart"), QStringLiteral("by paragraph ends"),
                                 QStringLiteral("and region ends"),
                                 QStringLiteral("and column ends")};
    addRow("region of four lines", "region",
           {fourLines.at(0) + QChar(0x1F) + fourLines.at(1) + QChar(0x1D) + fourLines.at(2)
                + QChar(0x0B) + fourLines.at(3),
            100, 200, 1100, 600},
           fourLines);
    const QStringList rightToLeft {QStringLiteral("שלום עולם"), QStringLiteral("سلام عليكم")};
    addRow("right to left lines", "para",
           {rightToLeft.join(QLatin1Char('\n')), 100, 1300, 1100, 1500}, rightToLeft);
}

void TestDjvuTextLayer::writesZonesWithoutWordsLineByLine()
{
    QFETCH(QString, path);
    QFETCH(Page, page);
    QFETCH(Word, zone);
    QFETCH(QStringList, lines);
    QVERIFY(!path.isEmpty());

    const auto pdf = ConvertedPdf::convertedDocument(*m_plugin, path);
    QVERIFY(pdf);
    const std::unique_ptr<Poppler::Page> converted = pdf->page(0);
    QVERIFY(converted);
    const qsizetype count = lines.size();
    const int height = zone.top - zone.bottom;
    for (qsizetype index = 0; index < count; ++index) {
        const QString& line = lines.at(index);
        // The line's share of the zone's height, from the top down.
        const Word band {line, zone.left, int(zone.top - height * (index + 1) / count), zone.right,
                         int(zone.top - height * index / count)};
        const QRectF place = page.pointRect(band);
        QCOMPARE(copied(*converted, place), line);

        const QList<QRectF> found = converted->search(line);
        QVERIFY2(found.size() == 1,
                 qPrintable(QStringLiteral("\"%1\" found %2 times in \"%3\"")
                                .arg(line)
                                .arg(found.size())
                                .arg(converted->text(QRectF()))));
        // From the band's left to its right and from its top; a line too short for the band's
        // height to keep its characters apart is less high.
        const QRectF at = found.first();
        QVERIFY2(near(at.left(), place.left(), 1) && near(at.right(), place.right(), 1)
                     && near(at.top(), place.top(), 1) && at.bottom() <= place.bottom() + 1,
                 qPrintable(QStringLiteral("\"%1\" found at %2, expected within %3")
                                .arg(line, describe(at), describe(place))));
    }
}

ZELMORA_TEST_MAIN(TestDjvuTextLayer)

#include "tst_djvutextlayer.moc"
