#pragma once

#include <functional>
#include <vector>

#include <QtGlobal>

// The share of each pixel of a quarter-resolution image that a page's mask covers, found from
// the mask's rows at full resolution as they are rendered, rather than from a second rendering of
// the mask at the lower resolution: each pixel gathers a cell of 4 x 4 mask pixels and shows the
// count of black ones among them the way the library shows a mask reduced to a quarter, as a
// level of 0 (covered) to 255 (clear) rounded from 16ths.
//
// Cells are laid as the library lays them, from the bottom of the page up: when the height is no
// multiple of 4 the top row of cells is the short one, and the right column of cells is short
// when the width is no multiple of 4; a short cell still counts in 16ths.
//
// One object serves one page on one thread.
class MaskCoverage
{
public:
    static constexpr int reduction = 4;

    // Receives each finished row of coverage, a byte a pixel, from the top of the page down.
    using CoverageSink = std::function<bool(const char* row, int count, int rowBytes)>;

    // For a mask of width x height pixels; the coverage is (width + 3) / 4 pixels wide and
    // (height + 3) / 4 high.
    MaskCoverage(int width, int height, CoverageSink sink);

    // The next count rows of the mask, rowBytes apart, one bit a pixel, most significant first,
    // 1 for black, bits past the width clear. False when there are more rows than the height or
    // the sink stopped.
    bool addRows(const char* rows, int count, int rowBytes);

private:
    bool finishCellRow();

    const int m_width = 0;
    const int m_height = 0;
    CoverageSink m_sink;
    // Mask rows still to come before the current row of cells is complete.
    int m_rowsLeft = 0;
    int m_maskRows = 0;
    // The rows are counted eight mask bytes at a time (the last eight padded with white), and
    // these hold the black pixels counted in the current row of cells for each eight bytes: the
    // left cells of each byte, then the right ones, a byte a cell with the first byte's cells in
    // the top bits.
    std::vector<quint64> m_wordCounts;
    // The coverage levels of the current row of cells.
    std::vector<char> m_levels;
};
