/*
 * Builds one PDF from pages that arrive in any order from several threads, writing each page as
 * soon as its turn comes. open() writes the header and reserves the fixed object numbers.
 * addPage() queues pages in m_waiting, and one thread at a time, the one with m_writing set,
 * drains the run of pages from m_nextPage onward into m_objects. finish() adds the font, outline,
 * page tree and catalogue, then the cross-reference table, and renames the file into place. A
 * failed write sets m_failed, which stops further pages and makes finish() fail.
 */
#include "plugins/djvu/pdfwriter/pdffilewriter.h"

#include "plugins/djvu/codecs/flate.h"
#include "plugins/djvu/pdfwriter/charactercodes.h"
#include "plugins/djvu/pdfwriter/glyphlessfont.h"
#include "plugins/djvu/pdfwriter/imagestore.h"
#include "plugins/djvu/pdfwriter/textlayer.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

using Syntax = PdfObjectWriter;

QByteArray number(qint64 value)
{
    return QByteArray::number(value);
}

// The entries of an image's dictionary besides /Length and /Mask.
QByteArray imageEntries(const ConvertedImage& image)
{
    using Encoding = ConvertedImage::Encoding;
    QByteArray entries = "/Type /XObject /Subtype /Image /Width " + number(image.width)
        + " /Height " + number(image.height);
    if (image.stencil) {
        entries += " /ImageMask true";
    } else if (!image.palette.isEmpty()) {
        // Three palette bytes per colour, and the indexed space takes the highest index. For
        // example, a 768-byte palette gives 255.
        entries += " /ColorSpace [/Indexed /DeviceRGB " + number(image.palette.size() / 3 - 1) + ' '
            + Syntax::hexString(image.palette) + ']';
    } else {
        // One bit per component without a palette is grey; any other depth is read as RGB.
        entries
            += image.bitsPerComponent == 1 ? " /ColorSpace /DeviceGray" : " /ColorSpace /DeviceRGB";
    }
    entries += " /BitsPerComponent " + number(image.bitsPerComponent);
    switch (image.encoding) {
    case Encoding::Group4:
        // /K -1 selects pure two-dimensional (Group 4) coding; the columns and rows repeat the
        // image's size.
        return entries + " /Filter /CCITTFaxDecode /DecodeParms << /K -1 /Columns "
            + number(image.width) + " /Rows " + number(image.height) + " >>";
    case Encoding::Jbig2:
        return entries + " /Filter /JBIG2Decode";
    case Encoding::Jpeg:
        return entries + " /Filter /DCTDecode";
    case Encoding::Flate:
        // Flate, and any encoding not listed, leaves the switch and gets /FlateDecode.
        break;
    }
    return entries + " /Filter /FlateDecode";
}

} // namespace

PdfFileWriter::PdfFileWriter(int pageCount, ImageStore& images)
    : m_pageCount(pageCount)
    , m_images(images)
{ }

QString PdfFileWriter::failure(const QString& detail) const
{
    const QString message
        = QCoreApplication::translate("PdfFileWriter",
                                      "The converted document cannot be written to \"%1\".")
              .arg(QFileInfo(m_filePath).absolutePath());
    return detail.isEmpty() ? message : message + QStringLiteral("\n") + detail;
}

bool PdfFileWriter::open(const QString& filePath, QString* error)
{
    m_filePath = filePath;
    // The temporary file lies in the same folder as its final path, so finish() only has to rename
    // it.
    m_file.setFileTemplate(filePath + QStringLiteral(".XXXXXX"));
    if (!m_file.open()) {
        *error = failure(m_file.errorString());
        return false;
    }
    m_objects.begin();
    // Numbers come out from 1 in order, so this reserves the catalogue, page tree and font (1 to
    // 3) and every page. For example, 10 pages reserve objects 1 to 13, pages being 4 to 13.
    for (int i = catalogueObject; i < pageObject(m_pageCount); ++i)
        m_objects.newObject();
    return true;
}

bool PdfFileWriter::addPage(int pageIndex, ConvertedPage page, QString* error)
{
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        // Every page is queued first, even one that is its turn. emplace keeps the first page when
        // an index arrives twice.
        m_waiting.emplace(pageIndex, std::move(page));
        // Another thread is writing and will pick this page up when its turn comes.
        if (m_writing)
            return true;
        m_writing = true;
    }
    for (;;) {
        ConvertedPage next;
        int nextIndex = 0;
        {
            const std::lock_guard<std::mutex> guard(m_lock);
            const auto waiting = m_waiting.find(m_nextPage);
            // m_writing is cleared under the same lock that addPage() queues under. So a thread
            // that queues the awaited page after this check finds no writer and writes it itself.
            if (waiting == m_waiting.end() || m_failed) {
                m_writing = false;
                break;
            }
            next = std::move(waiting->second);
            m_waiting.erase(waiting);
            nextIndex = m_nextPage++;
        }
        // Written outside the lock, so other threads can queue pages meanwhile; only the thread
        // holding m_writing touches m_objects.
        writePage(nextIndex, next);
        // The object writer's failure flag stays set, so this check catches any earlier write of
        // this page.
        if (m_objects.failed()) {
            const std::lock_guard<std::mutex> guard(m_lock);
            m_failureDetail = m_file.errorString();
            m_failed = true;
        }
    }
    // A thread that only queued its page returned true at once. A failure is then reported by a
    // later addPage() or by finish().
    if (!m_failed)
        return true;
    const std::lock_guard<std::mutex> guard(m_lock);
    *error = failure(m_failureDetail);
    return false;
}

void PdfFileWriter::writePage(int pageIndex, const ConvertedPage& page)
{
    // The images and link annotations are written before the page dictionary that names them. This
    // works because the page's own number was reserved in open().
    const QByteArray images = writeImages(page);
    const int contents = m_objects.newObject();
    // The contents are written as they come under /FlateDecode, so they must already be
    // compressed.
    m_objects.writeStream(contents, "/Filter /FlateDecode", page.contents);
    QByteArray dictionary = "<< /Type /Page /Parent " + Syntax::reference(pageTreeObject)
        + " /MediaBox [0 0 " + Syntax::real(page.widthPoints, 4) + ' '
        + Syntax::real(page.heightPoints, 4) + ']';
    if (page.rotation != 0)
        dictionary += " /Rotate " + number(page.rotation);
    dictionary += " /Resources <<" + images + " /Font << /" + fontResourceName + ' '
        + Syntax::reference(fontObject) + " >> >> /Contents " + Syntax::reference(contents)
        + m_navigation.writeLinks(page.links) + " >>";
    m_objects.writeObject(pageObject(pageIndex), dictionary);
}

// The page's images by name; a stencil that masks another image is that image's /Mask rather
// than a resource of its own.
QByteArray PdfFileWriter::writeImages(const ConvertedPage& page)
{
    if (page.images.empty())
        return {};
    // All numbers are handed out first, because an image may be masked by a stencil that comes
    // later in the list. For example, if images[1] masks images[0], image 0's dictionary gets
    // "/Mask" plus image 1's number before image 1 is written.
    std::vector<int> numbers;
    for (std::size_t i = 0; i < page.images.size(); ++i)
        numbers.push_back(m_objects.newObject());
    std::vector<QByteArray> masks(page.images.size());
    QByteArray resources;
    for (std::size_t i = 0; i < page.images.size(); ++i) {
        const int maskOf = page.images[i].maskOf;
        // A maskOf outside the page's images is ignored, and the image becomes an ordinary
        // resource.
        if (maskOf >= 0 && std::size_t(maskOf) < page.images.size())
            masks[std::size_t(maskOf)] = " /Mask " + Syntax::reference(numbers[i]);
        else
            resources += " /" + page.images[i].name + ' ' + Syntax::reference(numbers[i]);
    }
    for (std::size_t i = 0; i < page.images.size(); ++i) {
        const ImageStore::Span span = page.images[i].span;
        // The span's size is declared as /Length, and writeStream() fails the file if the store
        // yields a different count.
        m_objects.writeStream(numbers[i], imageEntries(page.images[i]) + masks[i], span.size,
                              [this, span](const auto& sink) { return m_images.copy(span, sink); });
    }
    return " /XObject <<" + resources + " >>";
}

// The Type0 font of the invisible text: every character code is its own CID, and every CID is
// drawn with the empty glyph 1.
void PdfFileWriter::writeFont(const CharacterCodes& codes)
{
    using namespace GlyphlessFont;
    // The CIDToGIDMap gives two big-endian bytes for each of the 65536 CIDs. Setting every odd
    // byte to 1 maps each CID to glyph 1; for example, CID 5 is bytes 10 and 11, 00 01.
    QByteArray glyphMap(0x20000, '\0');
    for (int i = 1; i < glyphMap.size(); i += 2)
        glyphMap[i] = 1;
    const int fontFile = m_objects.newObject();
    m_objects.writeStream(fontFile, "/Filter /FlateDecode", flate(trueTypeData(), 9));
    const int descriptor = m_objects.newObject();
    m_objects.writeObject(descriptor,
                          "<< /Type /FontDescriptor /FontName /GlyphLessFont /Flags 5 /ItalicAngle "
                          "0 /StemV 80 /FontBBox [0 "
                              + number(descent) + ' ' + number(advanceWidth) + ' ' + number(ascent)
                              + "] /Ascent " + number(ascent) + " /Descent " + number(descent)
                              + " /CapHeight " + number(ascent) + " /FontFile2 "
                              + Syntax::reference(fontFile) + " >>");
    const int glyphs = m_objects.newObject();
    m_objects.writeStream(glyphs, "/Filter /FlateDecode", flate(glyphMap, 9));
    const int cidFont = m_objects.newObject();
    m_objects.writeObject(cidFont,
                          "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /GlyphLessFont"
                          " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 "
                          ">> /FontDescriptor "
                              + Syntax::reference(descriptor) + " /DW " + number(advanceWidth)
                              + " /CIDToGIDMap " + Syntax::reference(glyphs) + " >>");
    const int toUnicode = m_objects.newObject();
    m_objects.writeStream(toUnicode, "/Filter /FlateDecode", flate(codes.toUnicodeMap(), 9));
    // This goes into the reserved font object that every page dictionary already refers to.
    m_objects.writeObject(fontObject,
                          "<< /Type /Font /Subtype /Type0 /BaseFont /GlyphLessFont /Encoding "
                          "/Identity-H /DescendantFonts ["
                              + Syntax::reference(cidFont) + "] /ToUnicode "
                              + Syntax::reference(toUnicode) + " >>");
}

bool PdfFileWriter::finish(const std::vector<OutlineEntry>& outline, const CharacterCodes& codes,
                           QString* error)
{
    // m_nextPage counts the pages written. For example, with 10 pages, if page 7 never arrived it
    // stops at 7 and the file is refused; without a failure detail the message stands alone.
    if (m_failed || m_nextPage != m_pageCount) {
        *error = failure(m_failureDetail);
        return false;
    }
    // Written after the pages, so the ToUnicode map holds the codes their text was given.
    writeFont(codes);
    const int outlineRoot = m_navigation.writeOutline(outline);
    QByteArray kids;
    for (int i = 0; i < m_pageCount; ++i)
        kids += ' ' + Syntax::reference(pageObject(i));
    m_objects.writeObject(pageTreeObject,
                          "<< /Type /Pages /Kids [" + kids + " ] /Count " + number(m_pageCount)
                              + " >>");
    QByteArray catalogue = "<< /Type /Catalog /Pages " + Syntax::reference(pageTreeObject);
    // writeOutline() returns 0 for an empty outline, and then the catalogue has no /Outlines.
    if (outlineRoot != 0)
        catalogue += " /Outlines " + Syntax::reference(outlineRoot);
    m_objects.writeObject(catalogueObject, catalogue + " >>");
    // The old file is removed first, because QFile::rename does not replace an existing file.
    QFile::remove(m_filePath);
    if (!m_objects.finish(catalogueObject) || !m_file.flush() || !m_file.rename(m_filePath)) {
        *error = failure(m_file.errorString());
        return false;
    }
    // From here on the renamed file must outlive the QTemporaryFile. Until now, destroying the
    // writer removed the partial file.
    m_file.setAutoRemove(false);
    return true;
}
