/*
 * Turns converted pages into one PDF through qpdf and streams it into a QSaveFile.
 * PdfFileWriter::write opens the save file and hands a SaveFilePipeline to writeWithQpdf. That
 * function builds one shared invisible-text font, then each page with its images and contents,
 * then links and outline through PdfNavigation, and lets QPDFWriter emit everything. Page contents
 * are borrowed from the pages and image data is read from the image store only during
 * QPDFWriter::write, so both must stay alive and unchanged until it returns. Any qpdf exception,
 * short write or failed commit discards the file.
 */
#include "plugins/djvu/pdffilewriter.h"

#include "plugins/djvu/charactercodes.h"
#include "plugins/djvu/glyphlessfont.h"
#include "plugins/djvu/imagestore.h"
#include "plugins/djvu/pdfnavigation.h"
#include "plugins/djvu/textlayer.h"

#include <exception>
#include <memory>

#include <QCoreApplication>
#include <QFileInfo>
#include <QSaveFile>
#include <qpdf/Buffer.hh>
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

namespace {

using Object = QPDFObjectHandle;

// qpdf's output end, writing into the save file.
class SaveFilePipeline : public Pipeline
{
public:
    // Named "save file" in qpdf's messages, with no next pipeline, since this is the end of the
    // chain.
    explicit SaveFilePipeline(QSaveFile& file)
        : Pipeline("save file", nullptr)
        , m_file(file)
    { }

    // Records a short write instead of throwing, so qpdf runs on and the caller checks failed()
    // once it returns.
    void write(unsigned char const* data, size_t length) override
    {
        if (m_file.write(reinterpret_cast<const char*>(data), qint64(length)) != qint64(length))
            m_failed = true;
    }
    // Nothing to flush here: committing the save file is left to PdfFileWriter::write.
    void finish() override { }
    bool failed() const { return m_failed; }

private:
    QSaveFile& m_file;
    bool m_failed = false;
};

// A stream over bytes that outlive the writer, without copying them.
Object borrowedStream(QPDF& pdf, const QByteArray& bytes)
{
    // The Buffer points into the storage of bytes, so bytes must stay alive and unmodified until
    // qpdf has written the stream.
    auto buffer = std::make_shared<Buffer>(
        reinterpret_cast<unsigned char*>(const_cast<char*>(bytes.constData())),
        std::size_t(bytes.size()));
    return Object::newStream(&pdf, buffer);
}

Object ownedStream(QPDF& pdf, const QByteArray& bytes)
{
    // Copies the bytes into the stream, so the source may go away afterwards.
    return Object::newStream(&pdf, bytes.toStdString());
}

Object flateStream(QPDF& pdf, const QByteArray& bytes)
{
    // qCompress puts a 4-byte big-endian length before the zlib data; dropping it leaves the plain
    // zlib stream that FlateDecode reads.
    Object stream = ownedStream(pdf, qCompress(bytes, 9).mid(4));
    stream.getDict().replaceKey("/Filter", Object::newName("/FlateDecode"));
    return stream;
}

Object real(double value)
{
    // Four decimal places, with trailing zeros trimmed.
    return Object::newReal(value, 4, true);
}

// The Type0 font of the invisible text: every character code is its own CID, and every CID is
// drawn with the empty glyph 1.
Object makeFont(QPDF& pdf, const CharacterCodes& codes)
{
    using namespace GlyphlessFont;
    // The CIDToGIDMap holds two big-endian bytes per CID for all 65,536 CIDs; setting every odd
    // byte to 1 makes each entry 0x0001, e.g. CID 0x0041 reads bytes 0x82 and 0x83 as 00 01, glyph
    // 1.
    QByteArray glyphMap(0x20000, '\0');
    for (int i = 1; i < glyphMap.size(); i += 2)
        glyphMap[i] = 1;
    Object fontFile = flateStream(pdf, trueTypeData());
    Object descriptor = Object::parse(
        "<< /Type /FontDescriptor /FontName /GlyphLessFont /Flags 5 /ItalicAngle 0 /StemV 80 >>");
    descriptor.replaceKey("/FontBBox",
                          Object::newArray(Object::Rectangle(0, descent, advanceWidth, ascent)));
    descriptor.replaceKey("/Ascent", Object::newInteger(ascent));
    descriptor.replaceKey("/Descent", Object::newInteger(descent));
    descriptor.replaceKey("/CapHeight", Object::newInteger(ascent));
    descriptor.replaceKey("/FontFile2", fontFile);
    Object cidFont = Object::parse(
        "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /GlyphLessFont"
        " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> >>");
    cidFont.replaceKey("/FontDescriptor", pdf.makeIndirectObject(descriptor));
    cidFont.replaceKey("/DW", Object::newInteger(advanceWidth));
    cidFont.replaceKey("/CIDToGIDMap", flateStream(pdf, glyphMap));
    Object font = Object::parse(
        "<< /Type /Font /Subtype /Type0 /BaseFont /GlyphLessFont /Encoding /Identity-H >>");
    font.replaceKey("/DescendantFonts", Object::newArray({pdf.makeIndirectObject(cidFont)}));
    // Reads only the codes handed out by the time it is called, so every code the content streams
    // use must already have been given out.
    font.replaceKey("/ToUnicode", flateStream(pdf, codes.toUnicodeMap()));
    return pdf.makeIndirectObject(font);
}

// The image, read from the store only when qpdf writes it.
Object makeImage(QPDF& pdf, const ConvertedImage& source, ImageStore& images)
{
    using Encoding = ConvertedImage::Encoding;
    // JPEG data goes to DCTDecode and Flate data to FlateDecode; the two one-bit encodings
    // override this below.
    Object filter
        = Object::newName(source.encoding == Encoding::Jpeg ? "/DCTDecode" : "/FlateDecode");
    Object parameters = Object::newNull();
    if (source.encoding == Encoding::Group4) {
        filter = Object::newName("/CCITTFaxDecode");
        parameters = Object::newDictionary();
        // K -1 selects pure two-dimensional Group 4 coding; Columns and Rows give the bitmap's
        // size in pixels.
        parameters.replaceKey("/K", Object::newInteger(-1));
        parameters.replaceKey("/Columns", Object::newInteger(source.width));
        parameters.replaceKey("/Rows", Object::newInteger(source.height));
    } else if (source.encoding == Encoding::Jbig2) {
        filter = Object::newName("/JBIG2Decode");
    }
    Object image = Object::newStream(&pdf);
    const ImageStore::Span span = source.span;
    // The lambda is qpdf's stream data provider: it runs while the writer emits this stream,
    // copies the span's bytes from the store into qpdf's pipeline, and returns whether the copy
    // succeeded. images is captured by reference, so the store must outlive QPDFWriter::write; the
    // span is captured by value.
    image.replaceStreamData(
        [&images, span](Pipeline* pipeline, bool, bool) {
            return images.copy(span, [pipeline](const char* data, qint64 size) {
                pipeline->write(reinterpret_cast<const unsigned char*>(data), std::size_t(size));
            });
        },
        filter, parameters);
    Object dictionary = image.getDict();
    dictionary.replaceKey("/Type", Object::newName("/XObject"));
    dictionary.replaceKey("/Subtype", Object::newName("/Image"));
    dictionary.replaceKey("/Width", Object::newInteger(source.width));
    dictionary.replaceKey("/Height", Object::newInteger(source.height));
    if (source.stencil) {
        dictionary.replaceKey("/ImageMask", Object::newBool(true));
    } else if (!source.palette.isEmpty()) {
        // Indexed colour space whose hival is the last index, e.g. a 48-byte palette holds 16 RGB
        // triples, giving 15.
        dictionary.replaceKey(
            "/ColorSpace",
            Object::newArray({Object::newName("/Indexed"), Object::newName("/DeviceRGB"),
                              Object::newInteger(source.palette.size() / 3 - 1),
                              Object::newString(source.palette.toStdString())}));
    } else {
        // Without a palette, a one-bit image is gray and any other depth is RGB.
        dictionary.replaceKey(
            "/ColorSpace",
            Object::newName(source.bitsPerComponent == 1 ? "/DeviceGray" : "/DeviceRGB"));
    }
    dictionary.replaceKey("/BitsPerComponent", Object::newInteger(source.bitsPerComponent));
    return image;
}

// The page's images by name; a stencil that masks another image is that image's /Mask rather
// than a resource of its own.
Object makeImages(QPDF& pdf, const ConvertedPage& page, ImageStore& images)
{
    // All images are made first, so a stencil can be attached to an image that comes after it in
    // the list.
    std::vector<Object> made;
    for (const ConvertedImage& image : page.images)
        made.push_back(makeImage(pdf, image, images));
    Object xObjects = Object::newDictionary();
    for (std::size_t i = 0; i < made.size(); ++i) {
        const int maskOf = page.images[i].maskOf;
        // A stencil whose maskOf is out of range stays an ordinary named resource.
        if (maskOf >= 0 && std::size_t(maskOf) < made.size())
            made[std::size_t(maskOf)].getDict().replaceKey("/Mask", made[i]);
        else
            xObjects.replaceKey("/" + page.images[i].name.toStdString(), made[i]);
    }
    return xObjects;
}

Object makePage(QPDF& pdf, const ConvertedPage& page, const Object& font, ImageStore& images)
{
    Object resources = Object::newDictionary();
    // A page without images gets no /XObject entry at all.
    if (!page.images.empty())
        resources.replaceKey("/XObject", makeImages(pdf, page, images));
    Object fonts = Object::newDictionary();
    // The single shared font object goes into every page under the resource name the content
    // streams select.
    fonts.replaceKey(std::string("/") + fontResourceName, font);
    resources.replaceKey("/Font", fonts);

    // Borrowed: the page's bytes are already compressed and stay alive in pages until the writer
    // is done; the filter only declares that.
    Object contents = borrowedStream(pdf, page.contents);
    contents.getDict().replaceKey("/Filter", Object::newName("/FlateDecode"));

    Object dictionary = Object::newDictionary();
    dictionary.replaceKey("/Type", Object::newName("/Page"));
    dictionary.replaceKey("/MediaBox",
                          Object::newArray({Object::newInteger(0), Object::newInteger(0),
                                            real(page.widthPoints), real(page.heightPoints)}));
    // /Rotate appears only for a turned page, as 0 is the PDF default.
    if (page.rotation != 0)
        dictionary.replaceKey("/Rotate", Object::newInteger(page.rotation));
    dictionary.replaceKey("/Resources", resources);
    dictionary.replaceKey("/Contents", contents);
    return pdf.makeIndirectObject(dictionary);
}

// qpdf reports every failure by exception; they end here, at the edge of the library.
bool writeWithQpdf(const std::vector<ConvertedPage>& pages,
                   const std::vector<OutlineEntry>& outline, const CharacterCodes& codes,
                   ImageStore& images, SaveFilePipeline& output, QString* libraryError)
{
    try {
        QPDF pdf;
        // emptyPDF gives a document with a catalog and an empty page tree to add to.
        pdf.emptyPDF();
        const Object font = makeFont(pdf, codes);
        QPDFPageDocumentHelper document(pdf);
        std::vector<Object> pageObjects;
        pageObjects.reserve(pages.size());
        for (const ConvertedPage& page : pages) {
            pageObjects.push_back(makePage(pdf, page, font, images));
            // false appends the page at the end, keeping the pages in order.
            document.addPage(QPDFPageObjectHelper(pageObjects.back()), false);
        }
        // Navigation follows the pages because a link or outline entry may point at any page,
        // including later ones; it keeps a reference to pageObjects, which lives to the end of the
        // try block.
        PdfNavigation navigation(pdf, pageObjects);
        for (std::size_t i = 0; i < pages.size(); ++i)
            navigation.addLinks(pageObjects[i], pages[i].links);
        navigation.setOutline(outline);
        QPDFWriter writer(pdf);
        writer.setOutputPipeline(&output);
        // With decode level none every filtered stream passes through as given; compression
        // applies to streams without a filter, such as the generated object streams.
        writer.setDecodeLevel(qpdf_dl_none);
        writer.setCompressStreams(true);
        writer.setObjectStreamMode(qpdf_o_generate);
        writer.write();
        return true;
    } catch (const std::exception& exception) {
        *libraryError = QString::fromLocal8Bit(exception.what());
        return false;
    }
}

} // namespace

bool PdfFileWriter::write(const std::vector<ConvertedPage>& pages,
                          const std::vector<OutlineEntry>& outline, const CharacterCodes& codes,
                          ImageStore& images, const QString& filePath, QString* error)
{
    const QString message = QCoreApplication::translate(
        "PdfFileWriter", "The converted document cannot be written to \"%1\".");
    QSaveFile file(filePath);
    // The message names the target's folder rather than the file, followed by Qt's reason.
    if (!file.open(QIODevice::WriteOnly)) {
        *error = message.arg(QFileInfo(filePath).absolutePath()) + QStringLiteral("\n")
            + file.errorString();
        return false;
    }
    SaveFilePipeline output(file);
    QString libraryError;
    // Fails if qpdf threw, a write came up short or renaming into place failed; any of these
    // throws the temporary file away.
    if (!writeWithQpdf(pages, outline, codes, images, output, &libraryError) || output.failed()
        || !file.commit()) {
        file.cancelWriting();
        // A library message wins; otherwise the file's own error string explains the failure.
        const QString detail = libraryError.isEmpty() ? file.errorString() : libraryError;
        *error = message.arg(QFileInfo(filePath).absolutePath()) + QStringLiteral("\n") + detail;
        return false;
    }
    return true;
}
