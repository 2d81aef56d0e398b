#include "plugins/djvu/codecs/foregroundcolours.h"

#include "plugins/djvu/codecs/bitwords.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <QtEndian>

namespace {

// The rendering rounds both the blend and the coverage to whole steps of 1/255: the colour found
// again is off by up to about 255 / covered steps.
int tolerance(int covered)
{
    return 8 + 2 * 255 / covered;
}

// Pixels covered at least this much set the palette; less covered ones only take from it.
constexpr int wellCovered = 192;

// The level of a colour channel found again under a coverage (1 to 255), by the level shown:
// looked up rather than divided for every channel of every covered pixel.
class UnblendTable
{
public:
    UnblendTable()
    {
        for (int covered = 1; covered < 256; ++covered) {
            for (int shown = 0; shown < 256; ++shown) {
                m_levels[std::size_t(covered * 256 + shown)] = static_cast<unsigned char>(
                    std::clamp(255 - (255 - shown) * 255 / covered, 0, 255));
            }
        }
    }
    const unsigned char* forCoverage(int covered) const
    {
        return m_levels.data() + std::size_t(covered) * 256;
    }

private:
    std::array<unsigned char, 256 * 256> m_levels {};
};

const UnblendTable& unblendTable()
{
    static const UnblendTable table;
    return table;
}

// Pixels from x on that the mask does not reach, eight at a time; most of a page is such.
template<typename Index>
Index uncoveredRun(const unsigned char* covered, Index x, Index end)
{
    const Index start = x;
    while (x + 8 <= end && qFromUnaligned<quint64>(covered + x) == 0)
        x += 8;
    return x - start;
}

// The largest difference of one channel between two colours.
int largestDifference(const unsigned char* colour, const std::array<unsigned char, 3>& other)
{
    int largest = 0;
    for (std::size_t c = 0; c < 3; ++c)
        largest = std::max(largest, std::abs(int(colour[c]) - int(other[c])));
    return largest;
}

// Packs one index a byte into bits a pixel, most significant first.
template<int bits>
void packIndices(const unsigned char* indices, int width, unsigned char* row)
{
    constexpr int perByte = 8 / bits;
    int x = 0;
    if constexpr (bits == 1) {
        // Indices of 0 or 1, eight at a time.
        for (; x + 8 <= width; x += 8)
            *row++ = BitWords::gatherLowBits(qFromLittleEndian<quint64>(indices + x));
    }
    for (; x + perByte <= width; x += perByte) {
        unsigned byte = 0;
        for (int k = 0; k < perByte; ++k)
            byte = byte << bits | indices[x + k];
        *row++ = static_cast<unsigned char>(byte);
    }
    if (x < width) {
        unsigned byte = 0;
        for (int k = 0; k < perByte; ++k)
            byte = byte << bits | (x + k < width ? indices[x + k] : 0U);
        *row = static_cast<unsigned char>(byte);
    }
}

} // namespace

ForegroundColours::ForegroundColours(int width, int height)
    : m_width(width)
    , m_height(height)
    , m_pixels(std::size_t(width) * std::size_t(height))
    // Left uninitialised: every coverage is written before it is read.
    , m_covered(new unsigned char[m_pixels])
    , m_colours(new unsigned char[m_pixels * 3])
{ }

bool ForegroundColours::addCoverage(const char* rows, int count, int rowBytes)
{
    if (m_coverageRows + count > m_height)
        return false;
    for (int i = 0; i < count; ++i, ++m_coverageRows) {
        const auto* row
            = reinterpret_cast<const unsigned char*>(rows + std::ptrdiff_t(i) * rowBytes);
        unsigned char* covered = m_covered.get() + std::size_t(m_coverageRows) * m_width;
        for (int x = 0; x < m_width; ++x)
            covered[x] = 255 - row[x];
    }
    return true;
}

bool ForegroundColours::addColours(const char* rows, int count, int rowBytes)
{
    if (m_coverageRows != m_height || m_colourRows + count > m_height)
        return false;
    const UnblendTable& table = unblendTable();
    for (int i = 0; i < count; ++i, ++m_colourRows) {
        const auto* row
            = reinterpret_cast<const unsigned char*>(rows + std::ptrdiff_t(i) * rowBytes);
        const unsigned char* covered = m_covered.get() + std::size_t(m_colourRows) * m_width;
        unsigned char* colour = m_colours.get() + m_colourBytes;
        for (int x = 0; x < m_width; ++x) {
            x += uncoveredRun(covered, x, m_width);
            if (x == m_width)
                break;
            if (covered[x] == 0)
                continue;
            const unsigned char* levels = table.forCoverage(covered[x]);
            const unsigned char* shown = row + std::ptrdiff_t(x) * 3;
            *colour++ = levels[shown[0]];
            *colour++ = levels[shown[1]];
            *colour++ = levels[shown[2]];
        }
        m_colourBytes = std::size_t(colour - m_colours.get());
    }
    return true;
}

int ForegroundColours::nearestEntry(const unsigned char* colour) const
{
    int best = -1;
    int bestDistance = 0;
    for (std::size_t entry = 0; entry < m_palette.size(); ++entry) {
        int distance = 0;
        for (std::size_t c = 0; c < 3; ++c)
            distance += std::abs(int(colour[c]) - int(m_palette[entry][c]));
        if (best < 0 || distance < bestDistance) {
            best = int(entry);
            bestDistance = distance;
        }
    }
    return best;
}

bool ForegroundColours::seedPalette(int leastCovered)
{
    const unsigned char* next = m_colours.get();
    // Neighbouring pixels mostly show the same colour: how far it lies from the palette, the
    // least over the entries of the largest difference of a channel, is found once while the
    // palette stays as it is.
    std::array<unsigned char, 3> lastColour {};
    int lastDistance = -1;
    for (std::size_t pixel = 0; pixel < m_pixels; ++pixel) {
        pixel += uncoveredRun(m_covered.get(), pixel, m_pixels);
        if (pixel == m_pixels)
            break;
        const int covered = m_covered[pixel];
        if (covered == 0)
            continue;
        const unsigned char* colour = next;
        next += 3;
        if (covered < leastCovered)
            continue;
        if (lastDistance < 0 || !std::equal(lastColour.cbegin(), lastColour.cend(), colour)) {
            lastDistance = INT_MAX;
            for (const std::array<unsigned char, 3>& entry : m_palette)
                lastDistance = std::min(lastDistance, largestDifference(colour, entry));
            std::copy_n(colour, 3, lastColour.begin());
        }
        if (lastDistance <= tolerance(covered))
            continue;
        if (int(m_palette.size()) == maximumPaletteSize)
            return false;
        m_palette.push_back({colour[0], colour[1], colour[2]});
        lastDistance = 0;
    }
    return true;
}

void ForegroundColours::finish()
{
    m_palette.clear();
    // Thin lines may cover no pixel well at this resolution; then every covered pixel counts.
    if (!seedPalette(wellCovered) || (m_palette.empty() && !seedPalette(1)))
        m_palette.clear();
    else if (m_palette.empty())
        m_palette.push_back({0, 0, 0});
}

int ForegroundColours::bitsPerIndex() const
{
    if (m_palette.empty())
        return 8;
    return m_palette.size() <= 2 ? 1 : m_palette.size() <= 4 ? 2 : 4;
}

QByteArray ForegroundColours::image() const
{
    return m_palette.empty() ? colourImage() : indexImage();
}

QByteArray ForegroundColours::indexImage() const
{
    const int bits = bitsPerIndex();
    const int rowBytes = (m_width * bits + 7) / 8;
    QByteArray out(qsizetype(rowBytes) * m_height, Qt::Uninitialized);
    auto* target = reinterpret_cast<unsigned char*>(out.data());
    std::vector<unsigned char> indices(static_cast<std::size_t>(m_width));
    unsigned char last = 0;
    // Neighbouring pixels mostly show the same colour: its entry is looked up once.
    std::array<unsigned char, 3> lastColour {};
    bool seen = false;
    const unsigned char* colour = m_colours.get();
    for (int y = 0; y < m_height; ++y) {
        const unsigned char* covered = m_covered.get() + std::size_t(y) * m_width;
        for (int x = 0; x < m_width; ++x) {
            const int uncovered = uncoveredRun(covered, x, m_width);
            std::memset(indices.data() + x, last, std::size_t(uncovered));
            x += uncovered;
            if (x == m_width)
                break;
            if (covered[x] != 0) {
                if (!(seen && std::equal(lastColour.cbegin(), lastColour.cend(), colour))) {
                    last = static_cast<unsigned char>(nearestEntry(colour));
                    std::copy_n(colour, 3, lastColour.begin());
                    seen = true;
                }
                colour += 3;
            }
            indices[std::size_t(x)] = last;
        }
        unsigned char* row = target + std::ptrdiff_t(y) * rowBytes;
        switch (bits) {
        case 1:
            packIndices<1>(indices.data(), m_width, row);
            break;
        case 2:
            packIndices<2>(indices.data(), m_width, row);
            break;
        default:
            packIndices<4>(indices.data(), m_width, row);
            break;
        }
    }
    return out;
}

QByteArray ForegroundColours::colourImage() const
{
    QByteArray out(qsizetype(m_pixels * 3), Qt::Uninitialized);
    auto* target = reinterpret_cast<unsigned char*>(out.data());
    std::array<unsigned char, 3> last {0, 0, 0};
    const unsigned char* colour = m_colours.get();
    for (std::size_t pixel = 0; pixel < m_pixels; ++pixel) {
        if (m_covered[pixel] != 0) {
            std::copy_n(colour, 3, last.begin());
            colour += 3;
        }
        std::copy(last.begin(), last.end(), target + pixel * 3);
    }
    return out;
}
