/*
 * Wraps one decoded library page: the constructor records its size, resolution, kind and initial
 * rotation. The render calls hand its pixels to a sink in bands of rows, top first, through one
 * reused buffer, so memory stays at one band whatever the page size.
 */
#include "plugins/djvu/djvupage.h"

#include <algorithm>
#include <libdjvu/ddjvuapi.h>
#include <memory>
#include <vector>

namespace {

struct FormatRelease
{
    void operator()(ddjvu_format_t* format) const { ddjvu_format_release(format); }
};

// Pixels rendered at a time: the library makes a byte-per-pixel bitmap for each band, which at
// this size stays in the processor's caches and in memory the allocator keeps, where whole pages
// meant fresh memory to clear for every page.
constexpr int bandPixels = 256 << 10;

// The file's rotation counts quarter turns counter-clockwise; a PDF page turns clockwise.
int clockwiseDegrees(ddjvu_page_rotation_t rotation)
{
    // Rotation 1 gives (4 - 1) % 4 * 90 = 270 degrees clockwise; 0 gives 0.
    return (4 - int(rotation)) % 4 * 90;
}

} // namespace

DjvuPage::DjvuPage(ddjvu_page_s* page)
    : m_page(page)
{
    m_rotation = clockwiseDegrees(ddjvu_page_get_initial_rotation(m_page));
    // The page then renders as stored, and its turn is kept only in m_rotation.
    ddjvu_page_set_rotation(m_page, DDJVU_ROTATE_0);
    m_width = ddjvu_page_get_width(m_page);
    m_height = ddjvu_page_get_height(m_page);
    const int dpi = ddjvu_page_get_resolution(m_page);
    // A page with no resolution counts as 300 dpi.
    m_dpi = dpi > 0 ? dpi : 300;
    const ddjvu_page_type_t type = ddjvu_page_get_type(m_page);
    // Only bitonal pages render as a one-bit mask; compound and all other types render in colour.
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
    const ddjvu_format_style_t style = format == Format::Bits ? DDJVU_FORMAT_MSBTOLSB
        : format == Format::Grey                              ? DDJVU_FORMAT_GREY8
                                                              : DDJVU_FORMAT_RGB24;
    const std::unique_ptr<ddjvu_format_t, FormatRelease> pixelFormat(
        ddjvu_format_create(style, 0, nullptr));
    // Rows come top first and y counts from the top, so each band lies below the last.
    ddjvu_format_set_row_order(pixelFormat.get(), 1);
    ddjvu_format_set_y_direction(pixelFormat.get(), 1);
    // At width 2550 a row takes 319 bytes for bits, 2550 for grey and 7650 for RGB.
    const int bytes = format == Format::Bits ? (width + 7) / 8
        : format == Format::Grey             ? width
                                             : width * 3;
    // At width 2550, 262144 / 2550 gives 102 rows per band; a very wide page still gets one row,
    // and a short page gets no more rows than it has.
    const int bandRows = std::clamp(bandPixels / width, 1, height);
    std::vector<char> band(std::size_t(bytes) * std::size_t(bandRows));
    // A size other than the page's own scales the rendering.
    ddjvu_rect_t pageRect {0, 0, unsigned(width), unsigned(height)};
    for (int top = 0; top < height; top += bandRows) {
        const int rows = std::min(bandRows, height - top);
        ddjvu_rect_t bandRect {0, top, unsigned(width), unsigned(rows)};
        // A render returning 0, or a sink returning false, ends the page at once.
        if (ddjvu_page_render(m_page, ddjvu_render_mode_t(mode), &pageRect, &bandRect,
                              pixelFormat.get(), static_cast<unsigned long>(bytes), band.data())
                == 0
            || !sink(band.data(), rows, bytes))
            return false;
    }
    return true;
}
