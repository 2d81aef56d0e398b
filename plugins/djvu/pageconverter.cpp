#include "pageconverter.h"

#include "bitonalencoder.h"
#include "colourencoder.h"
#include "djvudocument.h"
#include "djvupage.h"
#include "textlayer.h"

#include <QCoreApplication>

namespace {

// Encodes the rendered page with the coder for its kind; false when encoding failed. A page with
// nothing to render keeps no image.
template<typename Encoder, typename... Arguments>
bool encodePage(const DjvuPage& source, ImageStore& images, ConvertedPage* page,
                Arguments... arguments)
{
    Encoder encoder(source.width(), source.height(), arguments...);
    bool encoded = true;
    const bool rendered = source.render([&](char* rows, int count, int rowBytes) {
        encoded = encoder.writeRows(rows, count, rowBytes);
        return encoded;
    });
    if (!encoded)
        return false;
    if (!rendered)
        return true;
    const QByteArray image = encoder.finish();
    if (image.isEmpty() || !images.append(image, &page->image))
        return false;
    page->imageKind = source.kind() == DjvuPage::Kind::Bitonal ? ConvertedPage::ImageKind::Bitonal
                                                               : ConvertedPage::ImageKind::Colour;
    page->imageWidth = source.width();
    page->imageHeight = source.height();
    return true;
}

// The page in the file's pixels, scaled to points: the image over the whole page, then the text.
QByteArray pageOperators(const ConvertedPage& page, double pointsPerPixel, const QByteArray& text)
{
    QByteArray out = "q " + QByteArray::number(pointsPerPixel, 'f', 6) + " 0 0 "
        + QByteArray::number(pointsPerPixel, 'f', 6) + " 0 0 cm\n";
    if (page.imageKind != ConvertedPage::ImageKind::None)
        out += "q " + QByteArray::number(page.imageWidth) + " 0 0 "
            + QByteArray::number(page.imageHeight) + " 0 0 cm /Im Do Q\n";
    return out + text + "Q\n";
}

// zlib data as FlateDecode reads it: qCompress puts the length in four bytes before it.
QByteArray flate(const QByteArray& data)
{
    return qCompress(data, 6).mid(4);
}

} // namespace

PageConverter::PageConverter(DjvuDocument& document, CharacterCodes& codes, ImageStore& images)
    : m_document(document)
    , m_codes(codes)
    , m_images(images)
{ }

bool PageConverter::convert(int pageIndex, ConvertedPage* page, QString* error)
{
    const std::unique_ptr<DjvuPage> source = m_document.decodePage(pageIndex, error);
    if (!source)
        return false;
    if (source->width() <= 0 || source->height() <= 0) {
        *error = QCoreApplication::translate("PageConverter", "Page %1 is damaged.")
                     .arg(pageIndex + 1);
        return false;
    }
    const double pointsPerPixel = 72.0 / source->dpi();
    page->widthPoints = source->width() * pointsPerPixel;
    page->heightPoints = source->height() * pointsPerPixel;
    page->rotation = source->rotation();
    const bool encoded = source->kind() == DjvuPage::Kind::Bitonal
        ? encodePage<BitonalEncoder>(*source, m_images, page)
        : encodePage<ColourEncoder>(*source, m_images, page, colourQuality);
    if (!encoded) {
        *error = QCoreApplication::translate("PageConverter", "Page %1 could not be converted.")
                     .arg(pageIndex + 1);
        return false;
    }
    page->contents = flate(pageOperators(
        *page, pointsPerPixel, textLayerOperators(readHiddenText(m_document, pageIndex), m_codes)));
    return true;
}
