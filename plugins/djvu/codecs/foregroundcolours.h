#pragma once

#include <array>
#include <memory>
#include <vector>

#include <QByteArray>

// The colours of a compound page's foreground at a reduced resolution, recovered from the
// library's rendering of the foreground layer at that resolution, which is its colours laid over
// white wherever the mask covers a pixel in part, and the mask's coverage of each pixel (as the
// library renders the mask reduced, or as MaskCoverage counts it from the full mask). A
// pixel covered by a share a of the mask shows white * (1 - a) + colour * a, so the colour is
// found again wherever a is above nought; where the mask does not reach, the colour does not
// show, and the last colour found stands in for it, which keeps the image flat and small.
//
// Text is mostly drawn in a few colours: when the well-covered pixels show at most
// maximumPaletteSize colours, every covered pixel takes the nearest of them, which removes the
// renderings' rounding noise and lets the image be written as indices into that palette.
//
// Rows run from the top of the page down. One object serves one page on one thread.
class ForegroundColours
{
public:
    ForegroundColours(int width, int height);

    // The next count rows of coverage (a byte a pixel: 0 covered, 255 clear), rowBytes apart.
    bool addCoverage(const char* rows, int count, int rowBytes);
    // The next count rows of the rendered foreground (RGB), once the coverage is complete.
    bool addColours(const char* rows, int count, int rowBytes);

    // Once all rows are in: finds the palette, when there is one.
    void finish();

    // The colours that every pixel takes, as R, G and B; empty when there are more than
    // maximumPaletteSize. One colour means the page's mask can be painted with it alone.
    const std::vector<std::array<unsigned char, 3>>& palette() const { return m_palette; }
    // With a palette: one index a pixel, packed into bitsPerIndex() bits from the most
    // significant, rows padded to whole bytes. Without: RGB, three bytes a pixel. The gaps are
    // filled in both.
    QByteArray image() const;
    // 1, 2 or 4 bits for a palette of up to 2, 4 or 16 colours; 8 without a palette.
    int bitsPerIndex() const;

    static constexpr int maximumPaletteSize = 16;

private:
    // The palette's entry nearest to a colour; -1 when the palette is empty.
    int nearestEntry(const unsigned char* colour) const;
    bool seedPalette(int leastCovered);
    QByteArray indexImage() const;
    QByteArray colourImage() const;

    const int m_width = 0;
    const int m_height = 0;
    int m_coverageRows = 0;
    int m_colourRows = 0;
    // Per pixel: how much the mask covers it (0 none, 255 all).
    const std::size_t m_pixels = 0;
    std::unique_ptr<unsigned char[]> m_covered;
    // The colours found, R, G and B, of the covered pixels alone in the order of the pixels: a
    // fraction of the page, which is read in that order too. Room for every pixel, so that the
    // colours never move; only what is written of it is ever touched.
    std::unique_ptr<unsigned char[]> m_colours;
    std::size_t m_colourBytes = 0;
    std::vector<std::array<unsigned char, 3>> m_palette;
};
