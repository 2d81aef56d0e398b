/*
 * Turns one DjVu page into a ConvertedPage: its size in points, its rotation, its image in the
 * shared store and compressed content operators. convert decodes the page, encodes it with the
 * bitonal or the colour encoder according to its kind, and stores the image only when something
 * was rendered. It then builds operators that scale file pixels to points, draw that image and lay
 * the page's hidden text on top. Every failure returns false with a translated message giving the
 * page number counted from 1.
 */
#include "plugins/djvu/pageconverter.h"

#include "plugins/djvu/bitonalencoder.h"
#include "plugins/djvu/colourencoder.h"
#include "plugins/djvu/djvudocument.h"
#include "plugins/djvu/djvupage.h"
#include "plugins/djvu/imagestore.h"
#include "plugins/djvu/pageencoding.h"
#include "plugins/djvu/textlayer.h"

#include <QCoreApplication>

namespace {

// The page in the file's pixels, scaled to points: the image over the whole page, then the text.
QByteArray pageOperators(const ConvertedPage& page, double pointsPerPixel, const QByteArray& text)
{
    // Later operators work in file pixels: at 300 dpi each pixel is 72 / 300 = 0.24 points.
    QByteArray out = "q " + QByteArray::number(pointsPerPixel, 'f', 6) + " 0 0 "
        + QByteArray::number(pointsPerPixel, 'f', 6) + " 0 0 cm\n";
    // Stretches the image's unit square over the page's full pixel size.
    if (page.imageKind != ConvertedPage::ImageKind::None)
        out += "q " + QByteArray::number(page.imageWidth) + " 0 0 "
            + QByteArray::number(page.imageHeight) + " 0 0 cm /Im Do Q\n";
    // The text sits inside the outer q, so it shares the pixel scale.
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
    // A 5100-pixel-wide page at 600 dpi gives 5100 * 0.12 = 612 points.
    const double pointsPerPixel = 72.0 / source->dpi();
    page->widthPoints = source->width() * pointsPerPixel;
    page->heightPoints = source->height() * pointsPerPixel;
    page->rotation = source->rotation();
    const bool bitonal = source->kind() == DjvuPage::Kind::Bitonal;
    const EncodedPage image = bitonal ? encodePage<BitonalEncoder>(*source)
                                      : encodePage<ColourEncoder>(*source, colourQuality);
    // A page with nothing to render keeps no image.
    if (image.rendered) {
        // An empty encoding counts as a failure, just as a failed append does.
        if (image.data.isEmpty() || !m_images.append(image.data, &page->image)) {
            *error = QCoreApplication::translate("PageConverter", "Page %1 could not be converted.")
                         .arg(pageIndex + 1);
            return false;
        }
        page->imageKind
            = bitonal ? ConvertedPage::ImageKind::Bitonal : ConvertedPage::ImageKind::Colour;
        page->imageWidth = source->width();
        page->imageHeight = source->height();
    }
    // Comes last because pageOperators reads the imageKind and size set above.
    page->contents = flate(pageOperators(
        *page, pointsPerPixel, textLayerOperators(readHiddenText(m_document, pageIndex), m_codes)));
    return true;
}
