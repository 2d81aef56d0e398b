#include "plugins/djvu/foregroundcolours.h"

#include <algorithm>
#include <array>
#include <cstdlib>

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

} // namespace

ForegroundColours::ForegroundColours(int width, int height)
    : m_width(width)
    , m_height(height)
    , m_pixels(std::size_t(width) * std::size_t(height))
    // Left uninitialised: every coverage is written before it is read.
    , m_covered(new unsigned char[m_pixels])
{
    // Room for every pixel, so that the colours never move; only what is written of it is ever
    // touched.
    m_colours.reserve(m_pixels * 3);
}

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
        for (int x = 0; x < m_width; ++x) {
            if (covered[x] == 0)
                continue;
            const unsigned char* levels = table.forCoverage(covered[x]);
            const unsigned char* shown = row + std::ptrdiff_t(x) * 3;
            m_colours.insert(m_colours.end(),
                             {levels[shown[0]], levels[shown[1]], levels[shown[2]]});
        }
    }
    return true;
}

int ForegroundColours::nearestEntry(const unsigned char* colour, int covered, bool within) const
{
    int best = -1;
    int bestDistance = 0;
    for (std::size_t entry = 0; entry < m_palette.size(); ++entry) {
        int distance = 0;
        int largest = 0;
        for (std::size_t c = 0; c < 3; ++c) {
            const int difference = std::abs(int(colour[c]) - int(m_palette[entry][c]));
            distance += difference;
            largest = std::max(largest, difference);
        }
        if ((!within || largest <= tolerance(covered)) && (best < 0 || distance < bestDistance)) {
            best = int(entry);
            bestDistance = distance;
        }
    }
    return best;
}

bool ForegroundColours::seedPalette(int leastCovered)
{
    const unsigned char* next = m_colours.data();
    for (std::size_t pixel = 0; pixel < m_pixels; ++pixel) {
        const int covered = m_covered[pixel];
        if (covered == 0)
            continue;
        const unsigned char* colour = next;
        next += 3;
        if (covered < leastCovered || nearestEntry(colour, covered, true) >= 0)
            continue;
        if (int(m_palette.size()) == maximumPaletteSize)
            return false;
        m_palette.push_back({colour[0], colour[1], colour[2]});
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
    QByteArray out(qsizetype(rowBytes) * m_height, '\0');
    auto* target = reinterpret_cast<unsigned char*>(out.data());
    int last = 0;
    // Neighbouring pixels mostly show the same colour: its entry is looked up once.
    std::array<unsigned char, 3> lastColour {};
    bool seen = false;
    const unsigned char* colour = m_colours.data();
    for (int y = 0; y < m_height; ++y) {
        unsigned char* row = target + std::ptrdiff_t(y) * rowBytes;
        for (int x = 0; x < m_width; ++x) {
            const std::size_t pixel = std::size_t(y) * m_width + x;
            if (m_covered[pixel] != 0) {
                if (!(seen && std::equal(lastColour.cbegin(), lastColour.cend(), colour))) {
                    last = nearestEntry(colour, m_covered[pixel], false);
                    std::copy_n(colour, 3, lastColour.begin());
                    seen = true;
                }
                colour += 3;
            }
            const int bit = x * bits;
            row[bit / 8] |= static_cast<unsigned char>(last << (8 - bits - bit % 8));
        }
    }
    return out;
}

QByteArray ForegroundColours::colourImage() const
{
    QByteArray out(qsizetype(m_pixels * 3), Qt::Uninitialized);
    auto* target = reinterpret_cast<unsigned char*>(out.data());
    std::array<unsigned char, 3> last {0, 0, 0};
    const unsigned char* colour = m_colours.data();
    for (std::size_t pixel = 0; pixel < m_pixels; ++pixel) {
        if (m_covered[pixel] != 0) {
            std::copy_n(colour, 3, last.begin());
            colour += 3;
        }
        std::copy(last.begin(), last.end(), target + pixel * 3);
    }
    return out;
}
