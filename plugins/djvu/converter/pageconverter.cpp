#include "plugins/djvu/converter/pageconverter.h"

#include "plugins/djvu/codecs/bitonalencoder.h"
#include "plugins/djvu/codecs/colourencoder.h"
#include "plugins/djvu/codecs/flate.h"
#include "plugins/djvu/converter/compoundencoder.h"
#include "plugins/djvu/converter/pageencoding.h"
#include "plugins/djvu/pdfwriter/imagestore.h"
#include "plugins/djvu/pdfwriter/textlayer.h"
#include "plugins/djvu/reading/djvudocument.h"
#include "plugins/djvu/reading/djvupage.h"
#include "plugins/djvu/reading/expressionlock.h"
#include "plugins/djvu/reading/hiddentext.h"
#include "plugins/djvu/reading/pagelayers.h"
#include "plugins/djvu/reading/pagelinks.h"

#include <QCoreApplication>

namespace {

using Encoding = ConvertedImage::Encoding;

QByteArray flate(const QByteArray& data)
{
    return ::flate(data, 6);
}

QByteArray number(double value)
{
    return QByteArray::number(value, 'f', 6);
}

QByteArray colourOperator(const CompoundLayers::Colour& colour)
{
    return QByteArray::number(colour[0] / 255.0, 'f', 3) + ' '
        + QByteArray::number(colour[1] / 255.0, 'f', 3) + ' '
        + QByteArray::number(colour[2] / 255.0, 'f', 3) + " rg";
}

// The named image stretched over the whole page, width x height pixels.
QByteArray drawOverPage(const QByteArray& name, int width, int height)
{
    return "q " + QByteArray::number(width) + " 0 0 " + QByteArray::number(height) + " 0 0 cm /"
        + name + " Do Q\n";
}

ConvertedImage image(const QByteArray& name, Encoding encoding, int width, int height)
{
    ConvertedImage made;
    made.name = name;
    made.encoding = encoding;
    made.width = width;
    made.height = height;
    made.bitsPerComponent = encoding == Encoding::Group4 || encoding == Encoding::Jbig2 ? 1 : 8;
    return made;
}

QString failure(const char* text, int pageIndex)
{
    return QCoreApplication::translate("PageConverter", text).arg(pageIndex + 1);
}

} // namespace

PageConverter::PageConverter(DjvuDocument& document, CharacterCodes& codes, ImageStore& images,
                             const PageTargets& targets)
    : m_document(document)
    , m_codes(codes)
    , m_images(images)
    , m_targets(targets)
{ }

bool PageConverter::convert(int pageIndex, ConvertedPage* page, QString* error)
{
    const std::unique_ptr<DjvuPage> source = m_document.decodePage(pageIndex, error);
    if (!source)
        return false;
    if (source->width() <= 0 || source->height() <= 0) {
        *error = failure("Page %1 is damaged.", pageIndex);
        return false;
    }
    const double pointsPerPixel = 72.0 / source->dpi();
    page->widthPoints = source->width() * pointsPerPixel;
    page->heightPoints = source->height() * pointsPerPixel;
    page->rotation = source->rotation();
    // The text and the links come from the library's s-expressions, which one lock guards for
    // every converting thread and which take a good share of a bitonal page's time to make. When
    // another thread holds the lock, the images are made first, so that a thread waits for it
    // only when it has nothing else to do.
    std::vector<TextRun> text;
    bool expressionsRead = false;
    std::unique_lock<std::mutex> expressions(expressionLock(), std::try_to_lock);
    const auto readExpressions = [&] {
        text = readHiddenText(m_document, pageIndex);
        page->links = readPageLinks(m_document, pageIndex, m_targets, pointsPerPixel);
        expressions.unlock();
        expressionsRead = true;
    };
    if (expressions.owns_lock())
        readExpressions();
    QByteArray drawing;
    if (!(source->isCompound() && addLayers(pageIndex, *source, page, &drawing))
        && !addWholePage(*source, page, &drawing)) {
        *error = failure("Page %1 could not be converted.", pageIndex);
        return false;
    }
    if (!expressionsRead) {
        expressions.lock();
        readExpressions();
    }
    // The page in the file's pixels, scaled to points: the images, then the text.
    page->contents = flate("q " + number(pointsPerPixel) + " 0 0 " + number(pointsPerPixel)
                           + " 0 0 cm\n" + drawing + textLayerOperators(text, m_codes) + "Q\n");
    return true;
}

bool PageConverter::addLayers(int pageIndex, const DjvuPage& source, ConvertedPage* page,
                              QByteArray* drawing)
{
    PageLayers layers;
    CompoundLayers encoded;
    if (!PageLayers::read(m_document, pageIndex, &layers)
        || !CompoundLayers::encode(source, layers, colourQuality, &encoded))
        return false;
    page->images.clear();
    drawing->clear();
    const int width = source.width();
    const int height = source.height();
    if (!encoded.backgroundJpeg.isEmpty()) {
        if (!store(encoded.backgroundJpeg,
                   image("Bg", Encoding::Jpeg, encoded.backgroundWidth, encoded.backgroundHeight),
                   page))
            return false;
        *drawing += drawOverPage("Bg", width, height);
    } else if (!encoded.backgroundIsWhite) {
        *drawing += colourOperator(encoded.backgroundColour) + " 0 0 " + QByteArray::number(width)
            + ' ' + QByteArray::number(height) + " re f\n";
    }
    ConvertedImage mask = image("Mk", Encoding::Jbig2, width, height);
    mask.stencil = true;
    if (encoded.foregroundImage.isEmpty()) {
        // The mask alone, painted in the one colour of the foreground.
        if (!store(encoded.mask, mask, page))
            return false;
        *drawing += "q " + colourOperator(encoded.foregroundColour) + ' '
            + drawOverPage("Mk", width, height).mid(2);
        return true;
    }
    // The foreground's colours, shown only where the mask is black: indices into a palette, or
    // without one a JPEG image.
    const bool indexed = !encoded.foregroundPalette.isEmpty();
    ConvertedImage colours = image("Fg", indexed ? Encoding::Flate : Encoding::Jpeg,
                                   encoded.foregroundWidth, encoded.foregroundHeight);
    colours.bitsPerComponent = encoded.foregroundBits;
    colours.palette = encoded.foregroundPalette;
    mask.maskOf = int(page->images.size());
    const QByteArray foreground
        = indexed ? flate(encoded.foregroundImage) : encoded.foregroundImage;
    if (!store(foreground, colours, page) || !store(encoded.mask, mask, page))
        return false;
    *drawing += drawOverPage("Fg", width, height);
    return true;
}

bool PageConverter::addWholePage(const DjvuPage& source, ConvertedPage* page, QByteArray* drawing)
{
    page->images.clear();
    drawing->clear();
    // Bitonal pages stay Group 4. JBIG2 would take two fifths off a book of text pages, but its
    // coding costs several times Group 4's, and on such pages coding is much of the work: the
    // book converted a third slower and drew some 20 ms a page slower, where its speed is what
    // the conversion of such books is kept for.
    const bool bitonal = source.kind() == DjvuPage::Kind::Bitonal;
    const EncodedPage encoded = bitonal ? encodePage<BitonalEncoder>(source)
                                        : encodePage<ColourEncoder>(source, colourQuality);
    // A page with nothing to render keeps no image.
    if (!encoded.rendered)
        return true;
    ConvertedImage whole
        = image("Im", bitonal ? Encoding::Group4 : Encoding::Jpeg, source.width(), source.height());
    if (encoded.data.isEmpty() || !store(encoded.data, whole, page))
        return false;
    *drawing = drawOverPage("Im", source.width(), source.height());
    return true;
}

bool PageConverter::store(const QByteArray& data, ConvertedImage image, ConvertedPage* page)
{
    if (!m_images.append(data, &image.span))
        return false;
    page->images.push_back(std::move(image));
    return true;
}
