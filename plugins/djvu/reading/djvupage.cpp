#include "plugins/djvu/reading/djvupage.h"

#include "plugins/djvu/codecs/bitwords.h"

#include <algorithm>
#include <array>
#include <libdjvu/ddjvuapi.h>
#include <memory>

#include <QtEndian>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

struct FormatRelease
{
    void operator()(ddjvu_format_t* format) const { ddjvu_format_release(format); }
};

// Pixels rendered at a time: the library makes a byte-per-pixel bitmap for each band, which at
// this size stays in the processor's caches and in memory the allocator keeps, where whole pages
// meant fresh memory to clear for every page.
constexpr int bandPixels = 256 << 10;

// One bit a pixel, most significant first, 1 for black (a level below 128), from a byte a pixel.
// The library packs bits itself one pixel at a time behind a branch on each, which on text pages
// cost more than the rendering; a byte a pixel it copies through a table, and this packs them
// sixteen at a time where SSE2 gathers the top bit of each byte (the first byte's into the lowest
// bit, so each half is turned round through a table), and eight at a time otherwise, gathered
// from a word of them.
#ifdef __SSE2__
constexpr std::array<unsigned char, 256> blackBitsByWhiteMask()
{
    std::array<unsigned char, 256> bits {};
    for (unsigned white = 0; white < 256; ++white) {
        unsigned black = 0;
        for (int k = 0; k < 8; ++k)
            black |= ((white >> k & 1U) ^ 1U) << (7 - k);
        bits[white] = static_cast<unsigned char>(black);
    }
    return bits;
}

constexpr std::array<unsigned char, 256> blackBits = blackBitsByWhiteMask();
#endif

void packBits(const unsigned char* grey, int width, unsigned char* bits)
{
    int x = 0;
#ifdef __SSE2__
    for (; x + 16 <= width; x += 16) {
        const auto white = unsigned(
            _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(grey + x))));
        *bits++ = blackBits[white & 0xFFU];
        *bits++ = blackBits[white >> 8];
    }
#endif
    constexpr quint64 topBits = 0x0101010101010101ULL;
    for (; x + 8 <= width; x += 8) {
        const quint64 white = qFromLittleEndian<quint64>(grey + x) >> 7 & topBits;
        *bits++ = static_cast<unsigned char>(~BitWords::gatherLowBits(white));
    }
    if (x < width) {
        unsigned byte = 0;
        for (int k = 0; k < 8; ++k)
            byte = byte << 1 | unsigned(x + k < width && grey[x + k] < 128);
        *bits = static_cast<unsigned char>(byte);
    }
}

// The file's rotation counts quarter turns counter-clockwise; a PDF page turns clockwise.
int clockwiseDegrees(ddjvu_page_rotation_t rotation)
{
    return (4 - int(rotation)) % 4 * 90;
}

} // namespace

DjvuPage::DjvuPage(ddjvu_page_s* page)
    : m_page(page)
{
    m_rotation = clockwiseDegrees(ddjvu_page_get_initial_rotation(m_page));
    ddjvu_page_set_rotation(m_page, DDJVU_ROTATE_0);
    m_width = ddjvu_page_get_width(m_page);
    m_height = ddjvu_page_get_height(m_page);
    const int dpi = ddjvu_page_get_resolution(m_page);
    m_dpi = dpi > 0 ? dpi : 300;
    const ddjvu_page_type_t type = ddjvu_page_get_type(m_page);
    m_kind = type == DDJVU_PAGETYPE_BITONAL ? Kind::Bitonal : Kind::Colour;
    m_compound = type == DDJVU_PAGETYPE_COMPOUND;
}

DjvuPage::~DjvuPage()
{
    ddjvu_page_release(m_page);
}

bool DjvuPage::render(const RowSink& sink) const
{
    if (m_kind == Kind::Bitonal)
        return renderBands(DDJVU_RENDER_MASKONLY, Format::Bits, m_width, m_height, sink);
    return renderBands(DDJVU_RENDER_COLOR, Format::Rgb, m_width, m_height, sink);
}

bool DjvuPage::renderLayer(Layer layer, int width, int height, const RowSink& sink) const
{
    switch (layer) {
    case Layer::Mask:
        return renderBands(DDJVU_RENDER_MASKONLY, Format::Bits, width, height, sink);
    case Layer::Coverage:
        return renderBands(DDJVU_RENDER_MASKONLY, Format::Grey, width, height, sink);
    case Layer::Foreground:
        return renderBands(DDJVU_RENDER_FOREGROUND, Format::Rgb, width, height, sink);
    case Layer::Background:
        return renderBands(DDJVU_RENDER_BACKGROUND, Format::Rgb, width, height, sink);
    }
    return false;
}

bool DjvuPage::renderBands(int mode, Format format, int width, int height,
                           const RowSink& sink) const
{
    if (width <= 0 || height <= 0)
        return false;
    // Bits are rendered a byte a pixel and packed here (packBits).
    const std::unique_ptr<ddjvu_format_t, FormatRelease> pixelFormat(ddjvu_format_create(
        format == Format::Rgb ? DDJVU_FORMAT_RGB24 : DDJVU_FORMAT_GREY8, 0, nullptr));
    ddjvu_format_set_row_order(pixelFormat.get(), 1);
    ddjvu_format_set_y_direction(pixelFormat.get(), 1);
    const int renderedBytes = format == Format::Rgb ? width * 3 : width;
    const int bytes = format == Format::Bits ? (width + 7) / 8 : renderedBytes;
    const int bandRows = std::clamp(bandPixels / width, 1, height);
    // Left uninitialised: the library writes every byte of a band before it is read.
    const std::unique_ptr<char[]> band(
        new char[std::size_t(renderedBytes) * std::size_t(bandRows)]);
    const std::unique_ptr<char[]> packed(
        format == Format::Bits ? new char[std::size_t(bytes) * std::size_t(bandRows)] : nullptr);
    ddjvu_rect_t pageRect {0, 0, unsigned(width), unsigned(height)};
    for (int top = 0; top < height; top += bandRows) {
        const int rows = std::min(bandRows, height - top);
        ddjvu_rect_t bandRect {0, top, unsigned(width), unsigned(rows)};
        if (ddjvu_page_render(m_page, ddjvu_render_mode_t(mode), &pageRect, &bandRect,
                              pixelFormat.get(), static_cast<unsigned long>(renderedBytes),
                              band.get())
            == 0)
            return false;
        char* out = band.get();
        if (format == Format::Bits) {
            for (int row = 0; row < rows; ++row) {
                packBits(reinterpret_cast<const unsigned char*>(band.get())
                             + std::ptrdiff_t(row) * renderedBytes,
                         width,
                         reinterpret_cast<unsigned char*>(packed.get())
                             + std::ptrdiff_t(row) * bytes);
            }
            out = packed.get();
        }
        if (!sink(out, rows, bytes))
            return false;
    }
    return true;
}
