#include "plugins/djvu/converter/compoundencoder.h"

#include "plugins/djvu/codecs/colourencoder.h"
#include "plugins/djvu/codecs/foregroundcolours.h"
#include "plugins/djvu/codecs/jbig2genericencoder.h"
#include "plugins/djvu/codecs/maskcoverage.h"
#include "plugins/djvu/reading/djvupage.h"
#include "plugins/djvu/reading/pagelayers.h"

#include <algorithm>

namespace {

using Layer = DjvuPage::Layer;

// The foreground colours are kept at a quarter of the page's resolution: fine enough for text of
// a few colours, coarse enough to cost little next to the mask.
constexpr int foregroundReduction = MaskCoverage::reduction;
// JPEG quality of a foreground of many colours. Lower than the background's: the colours show
// only inside the marks, a few pixels wide, where JPEG's loss hardly shows.
constexpr int foregroundQuality = 50;
// The background when the listing gives no size: IW44's usual third.
constexpr int defaultBackgroundReduction = 3;
// A layer whose channels stay within this spread is painted as one colour.
constexpr int flatSpread = 6;
constexpr int whiteLevel = 250;
// The foreground colours are held whole, four bytes a pixel: a page whose reduced foreground
// would pass this (a page of some 16,000 x 16,000 pixels) is left to be rendered whole, in bands.
constexpr qint64 largestForeground = 16 << 20;

int reduced(int pixels, int reduction)
{
    return (pixels + reduction - 1) / reduction;
}

// Tracks the spread of every channel over an RGB image, row by row.
class ColourRange
{
public:
    void add(const char* rows, int count, int rowBytes, int width)
    {
        for (int i = 0; i < count; ++i) {
            const auto* row
                = reinterpret_cast<const unsigned char*>(rows + std::ptrdiff_t(i) * rowBytes);
            for (int x = 0; x < width * 3; x += 3) {
                for (int c = 0; c < 3; ++c) {
                    m_low[std::size_t(c)] = std::min(m_low[std::size_t(c)], row[x + c]);
                    m_high[std::size_t(c)] = std::max(m_high[std::size_t(c)], row[x + c]);
                }
            }
        }
    }
    bool isFlat() const
    {
        for (std::size_t c = 0; c < 3; ++c) {
            if (m_high[c] - m_low[c] > flatSpread)
                return false;
        }
        return true;
    }
    CompoundLayers::Colour middle() const
    {
        CompoundLayers::Colour colour;
        for (std::size_t c = 0; c < 3; ++c)
            colour[c] = static_cast<unsigned char>((m_low[c] + m_high[c] + 1) / 2);
        return colour;
    }

private:
    CompoundLayers::Colour m_low {255, 255, 255};
    CompoundLayers::Colour m_high {0, 0, 0};
};

// JBIG2 rather than Group 4: on a manual of compound pages it takes two fifths off the masks,
// which are most of the converted file, for a few milliseconds a page beside the many more that
// rendering the colour layers costs. Poppler takes longer to decode it (some 40 ms more a page
// drawn at 100 %), but the size of these documents, several times their DjVu's, was their fault;
// bitonal pages keep Group 4 (PageConverter).
//
// The mask's coverage of the foreground's pixels is counted from the same rendering, which spares
// the library a second one at the foreground's resolution.
bool encodeMask(const DjvuPage& page, ForegroundColours& colours, CompoundLayers* out)
{
    Jbig2GenericEncoder encoder(page.width(), page.height());
    MaskCoverage coverage(page.width(), page.height(),
                          [&](const char* rows, int count, int rowBytes) {
                              return colours.addCoverage(rows, count, rowBytes);
                          });
    const bool rendered = page.renderLayer(Layer::Mask, page.width(), page.height(),
                                           [&](char* rows, int count, int rowBytes) {
                                               return coverage.addRows(rows, count, rowBytes)
                                                   && encoder.writeRows(rows, count, rowBytes);
                                           });
    out->mask = rendered ? encoder.finish() : QByteArray();
    return !out->mask.isEmpty();
}

bool encodeBackground(const DjvuPage& page, const PageLayers& layers, int quality,
                      CompoundLayers* out)
{
    if (!layers.hasBackground)
        return true;
    int width = layers.backgroundWidth;
    int height = layers.backgroundHeight;
    if (width <= 0 || height <= 0 || width > page.width() || height > page.height()) {
        width = reduced(page.width(), defaultBackgroundReduction);
        height = reduced(page.height(), defaultBackgroundReduction);
    }
    ColourEncoder encoder(width, height, quality);
    ColourRange range;
    const bool rendered = page.renderLayer(Layer::Background, width, height,
                                           [&](char* rows, int count, int rowBytes) {
                                               range.add(rows, count, rowBytes, width);
                                               return encoder.writeRows(rows, count, rowBytes);
                                           });
    if (!rendered)
        return false;
    if (range.isFlat()) {
        out->backgroundColour = range.middle();
        out->backgroundIsWhite
            = std::all_of(out->backgroundColour.cbegin(), out->backgroundColour.cend(),
                          [](unsigned char level) { return level >= whiteLevel; });
        return true;
    }
    out->backgroundJpeg = encoder.finish();
    out->backgroundWidth = width;
    out->backgroundHeight = height;
    out->backgroundIsWhite = false;
    return !out->backgroundJpeg.isEmpty();
}

// Once the mask's coverage is in colours.
bool encodeForeground(const DjvuPage& page, ForegroundColours& colours, CompoundLayers* out)
{
    const int width = reduced(page.width(), foregroundReduction);
    const int height = reduced(page.height(), foregroundReduction);
    if (!page.renderLayer(Layer::Foreground, width, height,
                          [&](char* rows, int count, int rowBytes) {
                              return colours.addColours(rows, count, rowBytes);
                          }))
        return false;
    colours.finish();
    const auto& palette = colours.palette();
    if (palette.size() == 1) {
        out->foregroundColour = palette.front();
        return true;
    }
    out->foregroundWidth = width;
    out->foregroundHeight = height;
    for (const CompoundLayers::Colour& colour : palette)
        out->foregroundPalette.append(reinterpret_cast<const char*>(colour.data()), 3);
    out->foregroundBits = colours.bitsPerIndex();
    QByteArray image = colours.image();
    if (!palette.empty()) {
        out->foregroundImage = std::move(image);
        return true;
    }
    // Many colours, as in pictures drawn into the mask: JPEG, like the background, keeps them a
    // fraction of their compressed size. Its blur at edges does not show, since the colours show
    // only through the sharp mask, and the gaps between the marks are already filled flat.
    ColourEncoder encoder(width, height, foregroundQuality);
    if (!encoder.writeRows(image.data(), height, width * 3))
        return false;
    out->foregroundImage = encoder.finish();
    return !out->foregroundImage.isEmpty();
}

} // namespace

bool CompoundLayers::encode(const DjvuPage& page, const PageLayers& layers, int jpegQuality,
                            CompoundLayers* out)
{
    *out = {};
    const int foregroundWidth = reduced(page.width(), foregroundReduction);
    const int foregroundHeight = reduced(page.height(), foregroundReduction);
    if (qint64(foregroundWidth) * foregroundHeight > largestForeground)
        return false;
    ForegroundColours colours(foregroundWidth, foregroundHeight);
    return encodeMask(page, colours, out) && encodeForeground(page, colours, out)
        && encodeBackground(page, layers, jpegQuality, out);
}
