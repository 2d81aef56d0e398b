#pragma once

#include <functional>

struct ddjvu_page_s;

// One decoded page of a DjvuDocument, in its unrotated orientation: the rotation written in the
// file is reported apart (rotation()), so that the page's image and its hidden text, which the
// file gives unrotated, share one coordinate system.
//
// Pixel coordinates run from the top left corner of the unrotated page. Used on the thread that
// owns its document, and released before it.
class DjvuPage
{
public:
    enum class Kind { Bitonal, Colour };

    // The layers a compound page keeps apart, each rendered alone: the bitonal mask as one bit a
    // pixel (Mask) or, scaled down, as the share of each pixel it covers (Coverage: a byte a
    // pixel, 0 covered, 255 clear), and the colours of the foreground (over white, where the
    // mask covers) and of the background as RGB.
    enum class Layer { Mask, Coverage, Foreground, Background };

    // Takes over a page whose decoding has ended without error.
    explicit DjvuPage(ddjvu_page_s* page);
    ~DjvuPage();

    DjvuPage(const DjvuPage&) = delete;
    DjvuPage& operator=(const DjvuPage&) = delete;

    int width() const { return m_width; }
    int height() const { return m_height; }
    int dpi() const { return m_dpi; }
    // Clockwise degrees (0, 90, 180 or 270) by which a reader turns the page for display.
    int rotation() const { return m_rotation; }
    Kind kind() const { return m_kind; }
    // A mask over colour layers: the mask and the colours can be rendered apart.
    bool isCompound() const { return m_compound; }

    // Receives rendered rows from the top of the page down: count rows, rowBytes apart, of one
    // bit a pixel, most significant first, 1 for black (bitonal pages), or of RGB bytes (colour
    // pages). Returns false to stop.
    using RowSink = std::function<bool(char* rows, int count, int rowBytes)>;

    // Renders the whole page at its own resolution in bands of some 256 K pixels, so that no page,
    // however large, is held whole. False when the page holds nothing to render or sink stopped.
    bool render(const RowSink& sink) const;
    // Renders one layer scaled to width x height pixels in bands, as render() does; rows hold
    // one bit a pixel (Mask), one byte (Coverage) or three (Foreground, Background). False when
    // the page has no such layer or sink stopped.
    bool renderLayer(Layer layer, int width, int height, const RowSink& sink) const;

private:
    enum class Format { Bits, Grey, Rgb };

    bool renderBands(int mode, Format format, int width, int height, const RowSink& sink) const;

    ddjvu_page_s* m_page = nullptr;
    int m_width = 0;
    int m_height = 0;
    int m_dpi = 300;
    int m_rotation = 0;
    Kind m_kind = Kind::Colour;
    bool m_compound = false;
};
