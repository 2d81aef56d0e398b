#include "plugins/djvu/codecs/maskcoverage.h"

#include "plugins/djvu/codecs/bitwords.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

constexpr int cellPixels = MaskCoverage::reduction * MaskCoverage::reduction;

int reduced(int pixels)
{
    return (pixels + MaskCoverage::reduction - 1) / MaskCoverage::reduction;
}

// The level shown for each count of black pixels in a cell, as the library rounds it.
constexpr std::array<unsigned char, cellPixels + 1> levelsByCount()
{
    std::array<unsigned char, cellPixels + 1> levels {};
    for (int count = 0; count <= cellPixels; ++count)
        levels[std::size_t(count)]
            = static_cast<unsigned char>(255 - (count * 255 + cellPixels / 2) / cellPixels);
    return levels;
}

constexpr std::array<unsigned char, cellPixels + 1> levels = levelsByCount();

} // namespace

MaskCoverage::MaskCoverage(int width, int height, CoverageSink sink)
    : m_width(std::max(width, 0))
    , m_height(std::max(height, 0))
    , m_sink(std::move(sink))
    // The top row of cells takes what is left over of the height.
    , m_rowsLeft(m_height - (reduced(m_height) - 1) * reduction)
    , m_wordCounts(std::size_t((m_width + 63) / 64) * 2, 0)
    // Sixteen cells for each eight mask bytes, those past the width unused.
    , m_levels(m_wordCounts.size() * 8)
{ }

bool MaskCoverage::addRows(const char* rows, int count, int rowBytes)
{
    if (m_maskRows + count > m_height)
        return false;
    const int bytes = (m_width + 7) / 8;
    for (int i = 0; i < count; ++i, ++m_maskRows) {
        const auto* row
            = reinterpret_cast<const unsigned char*>(rows + std::ptrdiff_t(i) * rowBytes);
        for (std::size_t word = 0; 2 * word < m_wordCounts.size(); ++word) {
            const quint64 bits = BitWords::rowWord(row, bytes, int(8 * word));
            // Mostly white: a cell gains nothing from a white word.
            if (bits == 0)
                continue;
            // The count of black pixels in each half byte, summed in place.
            quint64 halves = bits - (bits >> 1 & 0x5555555555555555ULL);
            halves = (halves & 0x3333333333333333ULL) + (halves >> 2 & 0x3333333333333333ULL);
            m_wordCounts[2 * word] += halves >> 4 & 0x0F0F0F0F0F0F0F0FULL;
            m_wordCounts[2 * word + 1] += halves & 0x0F0F0F0F0F0F0F0FULL;
        }
        if (--m_rowsLeft == 0 && !finishCellRow())
            return false;
    }
    return true;
}

bool MaskCoverage::finishCellRow()
{
    m_rowsLeft = reduction;
    for (std::size_t word = 0; 2 * word < m_wordCounts.size(); ++word) {
        const quint64 left = std::exchange(m_wordCounts[2 * word], 0);
        const quint64 right = std::exchange(m_wordCounts[2 * word + 1], 0);
        const auto cells = m_levels.begin() + std::ptrdiff_t(16 * word);
        if ((left | right) == 0) {
            std::fill_n(cells, 16, char(levels[0]));
            continue;
        }
        for (int k = 0; k < 8; ++k) {
            cells[2 * k] = static_cast<char>(levels[left >> (56 - 8 * k) & 0xFFU]);
            cells[2 * k + 1] = static_cast<char>(levels[right >> (56 - 8 * k) & 0xFFU]);
        }
    }
    return m_sink(m_levels.data(), 1, reduced(m_width));
}
