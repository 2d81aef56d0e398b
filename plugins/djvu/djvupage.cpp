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

std::unique_ptr<ddjvu_format_t, FormatRelease> makeFormat(DjvuPage::Kind kind)
{
    std::unique_ptr<ddjvu_format_t, FormatRelease> format(ddjvu_format_create(
        kind == DjvuPage::Kind::Bitonal ? DDJVU_FORMAT_MSBTOLSB : DDJVU_FORMAT_RGB24, 0, nullptr));
    ddjvu_format_set_row_order(format.get(), 1);
    ddjvu_format_set_y_direction(format.get(), 1);
    return format;
}

// Pixels rendered at a time: the library makes a byte-per-pixel bitmap for each band, which at
// this size stays in the processor's caches and in memory the allocator keeps, where whole pages
// meant fresh memory to clear for every page.
constexpr int bandPixels = 256 << 10;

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
    m_kind = ddjvu_page_get_type(m_page) == DDJVU_PAGETYPE_BITONAL ? Kind::Bitonal : Kind::Colour;
}

DjvuPage::~DjvuPage()
{
    ddjvu_page_release(m_page);
}

int DjvuPage::rowBytes() const
{
    return m_kind == Kind::Bitonal ? (m_width + 7) / 8 : m_width * 3;
}

bool DjvuPage::renderRows(int top, int rows, char* buffer, int rowBytes) const
{
    const auto format = makeFormat(m_kind);
    ddjvu_rect_t pageRect {0, 0, unsigned(m_width), unsigned(m_height)};
    ddjvu_rect_t renderRect {0, top, unsigned(m_width), unsigned(rows)};
    const ddjvu_render_mode_t mode
        = m_kind == Kind::Bitonal ? DDJVU_RENDER_MASKONLY : DDJVU_RENDER_COLOR;
    return ddjvu_page_render(m_page, mode, &pageRect, &renderRect, format.get(),
                             static_cast<unsigned long>(rowBytes), buffer)
        != 0;
}

bool DjvuPage::render(const RowSink& sink) const
{
    if (m_width <= 0 || m_height <= 0)
        return false;
    const int bytes = rowBytes();
    const int bandRows = std::clamp(bandPixels / m_width, 1, m_height);
    std::vector<char> band(std::size_t(bytes) * std::size_t(bandRows));
    for (int top = 0; top < m_height; top += bandRows) {
        const int rows = std::min(bandRows, m_height - top);
        if (!renderRows(top, rows, band.data(), bytes) || !sink(band.data(), rows, bytes))
            return false;
    }
    return true;
}
