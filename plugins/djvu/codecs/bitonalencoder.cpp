#include "plugins/djvu/codecs/bitonalencoder.h"

#include "plugins/djvu/codecs/bitwords.h"

#include <algorithm>
#include <cstdlib>

namespace {

struct Code
{
    unsigned bits;
    int length;
};

// The run-length codes of ITU-T T.4, which T.6 uses in its horizontal mode.
constexpr Code whiteTerminating[] = {
    {0x35, 8}, {0x7, 6},  {0x7, 4},  {0x8, 4},  {0xB, 4},  {0xC, 4},  {0xE, 4},  {0xF, 4},
    {0x13, 5}, {0x14, 5}, {0x7, 5},  {0x8, 5},  {0x8, 6},  {0x3, 6},  {0x34, 6}, {0x35, 6},
    {0x2A, 6}, {0x2B, 6}, {0x27, 7}, {0xC, 7},  {0x8, 7},  {0x17, 7}, {0x3, 7},  {0x4, 7},
    {0x28, 7}, {0x2B, 7}, {0x13, 7}, {0x24, 7}, {0x18, 7}, {0x2, 8},  {0x3, 8},  {0x1A, 8},
    {0x1B, 8}, {0x12, 8}, {0x13, 8}, {0x14, 8}, {0x15, 8}, {0x16, 8}, {0x17, 8}, {0x28, 8},
    {0x29, 8}, {0x2A, 8}, {0x2B, 8}, {0x2C, 8}, {0x2D, 8}, {0x4, 8},  {0x5, 8},  {0xA, 8},
    {0xB, 8},  {0x52, 8}, {0x53, 8}, {0x54, 8}, {0x55, 8}, {0x24, 8}, {0x25, 8}, {0x58, 8},
    {0x59, 8}, {0x5A, 8}, {0x5B, 8}, {0x4A, 8}, {0x4B, 8}, {0x32, 8}, {0x33, 8}, {0x34, 8},
};

constexpr Code blackTerminating[] = {
    {0x37, 10}, {0x2, 3},   {0x3, 2},   {0x2, 2},   {0x3, 3},   {0x3, 4},   {0x2, 4},   {0x3, 5},
    {0x5, 6},   {0x4, 6},   {0x4, 7},   {0x5, 7},   {0x7, 7},   {0x4, 8},   {0x7, 8},   {0x18, 9},
    {0x17, 10}, {0x18, 10}, {0x8, 10},  {0x67, 11}, {0x68, 11}, {0x6C, 11}, {0x37, 11}, {0x28, 11},
    {0x17, 11}, {0x18, 11}, {0xCA, 12}, {0xCB, 12}, {0xCC, 12}, {0xCD, 12}, {0x68, 12}, {0x69, 12},
    {0x6A, 12}, {0x6B, 12}, {0xD2, 12}, {0xD3, 12}, {0xD4, 12}, {0xD5, 12}, {0xD6, 12}, {0xD7, 12},
    {0x6C, 12}, {0x6D, 12}, {0xDA, 12}, {0xDB, 12}, {0x54, 12}, {0x55, 12}, {0x56, 12}, {0x57, 12},
    {0x64, 12}, {0x65, 12}, {0x52, 12}, {0x53, 12}, {0x24, 12}, {0x37, 12}, {0x38, 12}, {0x27, 12},
    {0x28, 12}, {0x58, 12}, {0x59, 12}, {0x2B, 12}, {0x2C, 12}, {0x5A, 12}, {0x66, 12}, {0x67, 12},
};

constexpr Code whiteMakeUp[] = {
    {0x1B, 5}, {0x12, 5}, {0x17, 6}, {0x37, 7}, {0x36, 8}, {0x37, 8}, {0x64, 8},
    {0x65, 8}, {0x68, 8}, {0x67, 8}, {0xCC, 9}, {0xCD, 9}, {0xD2, 9}, {0xD3, 9},
    {0xD4, 9}, {0xD5, 9}, {0xD6, 9}, {0xD7, 9}, {0xD8, 9}, {0xD9, 9}, {0xDA, 9},
    {0xDB, 9}, {0x98, 9}, {0x99, 9}, {0x9A, 9}, {0x18, 6}, {0x9B, 9},
};

constexpr Code blackMakeUp[] = {
    {0xF, 10},  {0xC8, 12}, {0xC9, 12}, {0x5B, 12}, {0x33, 12}, {0x34, 12}, {0x35, 12},
    {0x6C, 13}, {0x6D, 13}, {0x4A, 13}, {0x4B, 13}, {0x4C, 13}, {0x4D, 13}, {0x72, 13},
    {0x73, 13}, {0x74, 13}, {0x75, 13}, {0x76, 13}, {0x77, 13}, {0x52, 13}, {0x53, 13},
    {0x54, 13}, {0x55, 13}, {0x5A, 13}, {0x5B, 13}, {0x64, 13}, {0x65, 13},
};

constexpr Code sharedMakeUp[] = {
    {0x8, 11},  {0xC, 11},  {0xD, 11},  {0x12, 12}, {0x13, 12}, {0x14, 12}, {0x15, 12},
    {0x16, 12}, {0x17, 12}, {0x1C, 12}, {0x1D, 12}, {0x1E, 12}, {0x1F, 12},
};

constexpr Code passMode = {0x1, 4};
constexpr Code horizontalMode = {0x1, 3};
// Vertical modes for a1 - b1 from -3 to 3.
constexpr Code verticalModes[]
    = {{0x2, 7}, {0x2, 6}, {0x2, 3}, {0x1, 1}, {0x3, 3}, {0x3, 6}, {0x3, 7}};
constexpr Code endOfLine = {0x1, 12};
// Entries after the last change of a row, so that b1, b2 and a2 always exist.
constexpr int sentinels = 4;

} // namespace

BitonalEncoder::BitonalEncoder(int width, int height)
    : m_width(std::max(width, 0))
    , m_height(std::max(height, 0))
    // Room for a change at every pixel and the sentinels after them.
    , m_reference(std::size_t(m_width) + sentinels + 1, m_width)
    , m_current(m_reference.size(), m_width)
{
    m_output.reserve(m_width / 8 * m_height / 16);
}

bool BitonalEncoder::writeRows(char* rows, int count, int rowBytes)
{
    if (m_row + count > m_height)
        return false;
    for (int i = 0; i < count; ++i, ++m_row)
        encodeRow(reinterpret_cast<const unsigned char*>(rows) + std::ptrdiff_t(i) * rowBytes);
    return true;
}

QByteArray BitonalEncoder::finish()
{
    if (m_row != m_height || m_width == 0)
        return {};
    put(endOfLine.bits, endOfLine.length);
    put(endOfLine.bits, endOfLine.length);
    for (; m_bitCount >= 8; m_bitCount -= 8)
        m_output.append(char(m_bits >> (m_bitCount - 8) & 0xFF));
    if (m_bitCount > 0)
        m_output.append(char(m_bits << (8 - m_bitCount) & 0xFF));
    m_bitCount = 0;
    return m_output;
}

// A machine word of the row at a time: its pixels that differ from the one before them (white
// before the first) are its changes, taken from the left with count-leading-zeros.
void BitonalEncoder::findChanges(const unsigned char* row, std::vector<int>& changes) const
{
    const int rowBytes = (m_width + 7) / 8;
    int* next = changes.data();
    unsigned long long before = 0;
    for (int byte = 0; byte < rowBytes; byte += 8) {
        const unsigned long long word = BitWords::rowWord(row, rowBytes, byte);
        unsigned long long changed = word ^ (word >> 1 | before << 63);
        before = word & 1U;
        while (changed != 0) {
            const int bit = __builtin_clzll(changed);
            const int position = byte * 8 + bit;
            // Bits past the width are no pixels.
            if (position >= m_width) {
                byte = rowBytes;
                break;
            }
            *next++ = position;
            changed &= ~(1ULL << (63 - bit));
        }
    }
    std::fill_n(next, sentinels, m_width);
}

// The two-dimensional coding of T.6: a0 is the last coded position, a1 and a2 the next changes
// on this row, b1 the next change on the previous row to the colour a1 changes to, b2 the one
// after it. Element i of a change list changes to black when i is even.
void BitonalEncoder::encodeRow(const unsigned char* row)
{
    findChanges(row, m_current);
    int a0 = -1;
    bool black = false;
    std::size_t a1Index = 0;
    std::size_t referenceIndex = 0;
    while (a0 < m_width) {
        while (m_current[a1Index] <= a0)
            ++a1Index;
        while (m_reference[referenceIndex] <= a0)
            ++referenceIndex;
        const std::size_t b1Index = referenceIndex + ((referenceIndex & 1) != (black ? 1U : 0U));
        const int a1 = m_current[a1Index];
        const int b1 = m_reference[b1Index];
        const int b2 = m_reference[b1Index + 1];
        if (b2 < a1) {
            put(passMode.bits, passMode.length);
            a0 = b2;
        } else if (std::abs(a1 - b1) <= 3) {
            const Code& code = verticalModes[a1 - b1 + 3];
            put(code.bits, code.length);
            a0 = a1;
            black = !black;
        } else {
            const int a2 = m_current[a1Index + 1];
            put(horizontalMode.bits, horizontalMode.length);
            putRun(a1 - std::max(a0, 0), black);
            putRun(a2 - a1, !black);
            a0 = a2;
        }
    }
    std::swap(m_reference, m_current);
}

void BitonalEncoder::putRun(int run, bool black)
{
    const Code* terminating = black ? blackTerminating : whiteTerminating;
    const Code* makeUp = black ? blackMakeUp : whiteMakeUp;
    for (; run >= 2560; run -= 2560)
        put(sharedMakeUp[12].bits, sharedMakeUp[12].length);
    if (run >= 64) {
        const int sixtyFours = run / 64;
        const Code& code
            = sixtyFours <= 27 ? makeUp[sixtyFours - 1] : sharedMakeUp[sixtyFours - 28];
        put(code.bits, code.length);
    }
    put(terminating[run % 64].bits, terminating[run % 64].length);
}

// Bits go out four bytes at a time: codes are at most 13 bits long, so that fewer than 45 are
// ever held.
void BitonalEncoder::put(unsigned code, int length)
{
    m_bits = m_bits << length | code;
    m_bitCount += length;
    if (m_bitCount >= 32) {
        m_bitCount -= 32;
        BitWords::appendBigEndian32(m_output, quint32(m_bits >> m_bitCount));
    }
}
