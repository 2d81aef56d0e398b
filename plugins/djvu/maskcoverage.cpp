#include "plugins/djvu/maskcoverage.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include <QtEndian>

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

// Black pixels in each half of a mask byte, the left half's in the high nibble: looked up, since
// a population count is a call where the processor's own instruction cannot be assumed.
constexpr std::array<unsigned char, 256> halfCountsByByte()
{
    std::array<unsigned char, 256> counts {};
    for (unsigned byte = 0; byte < 256; ++byte) {
        unsigned left = 0;
        unsigned right = 0;
        for (int k = 0; k < 4; ++k) {
            left += byte >> (4 + k) & 1U;
            right += byte >> k & 1U;
        }
        counts[byte] = static_cast<unsigned char>(left << 4 | right);
    }
    return counts;
}

constexpr std::array<unsigned char, 256> halfCounts = halfCountsByByte();

} // namespace

MaskCoverage::MaskCoverage(int width, int height, CoverageSink sink)
    : m_width(std::max(width, 0))
    , m_height(std::max(height, 0))
    , m_sink(std::move(sink))
    // The top row of cells takes what is left over of the height.
    , m_rowsLeft(m_height - (reduced(m_height) - 1) * reduction)
    , m_wordCounts(std::size_t((m_width + 7) / 8 / 8) * 2, 0)
    // Counts of two cells a mask byte, one more for a last half byte.
    , m_counts(std::size_t(reduced(m_width)) + 1, 0)
    , m_levels(std::size_t(reduced(m_width)))
{ }

bool MaskCoverage::addRows(const char* rows, int count, int rowBytes)
{
    if (m_maskRows + count > m_height)
        return false;
    const int bytes = (m_width + 7) / 8;
    const int words = bytes / 8;
    for (int i = 0; i < count; ++i, ++m_maskRows) {
        const auto* row
            = reinterpret_cast<const unsigned char*>(rows + std::ptrdiff_t(i) * rowBytes);
        for (int word = 0; word < words; ++word) {
            const quint64 bits = qFromBigEndian<quint64>(row + std::ptrdiff_t(word) * 8);
            // Mostly white: a cell gains nothing from a white word.
            if (bits == 0)
                continue;
            // The count of black pixels in each half byte, summed in place.
            quint64 halves = bits - (bits >> 1 & 0x5555555555555555ULL);
            halves = (halves & 0x3333333333333333ULL) + (halves >> 2 & 0x3333333333333333ULL);
            m_wordCounts[std::size_t(2 * word)] += halves >> 4 & 0x0F0F0F0F0F0F0F0FULL;
            m_wordCounts[std::size_t(2 * word + 1)] += halves & 0x0F0F0F0F0F0F0F0FULL;
        }
        for (int byte = words * 8; byte < bytes; ++byte) {
            if (row[byte] == 0)
                continue;
            const unsigned counts = halfCounts[row[byte]];
            m_counts[std::size_t(2 * byte)] += static_cast<unsigned char>(counts >> 4);
            m_counts[std::size_t(2 * byte + 1)] += static_cast<unsigned char>(counts & 0xFU);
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
    // The cells of the bytes past the last whole eight, and a last half byte's beyond them.
    const std::size_t wordCells = 8 * m_wordCounts.size();
    for (std::size_t cell = wordCells; cell < m_levels.size(); ++cell)
        m_levels[cell] = static_cast<char>(levels[m_counts[cell]]);
    std::fill(m_counts.begin() + std::ptrdiff_t(wordCells), m_counts.end(), 0);
    return m_sink(m_levels.data(), 1, int(m_levels.size()));
}
