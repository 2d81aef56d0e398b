/*
 * Builds a PNG file from one-bit rows. writeRows puts a zero filter byte before each row and
 * collects the rows in m_data. finish pads any rows never given with zero bytes, then writes the
 * signature and the IHDR, PLTE, pHYs, IDAT and IEND chunks, with m_data compressed by flate as the
 * IDAT data. Each chunk is framed by appendChunk with its length and CRC. The same 64-bit size
 * test in the constructor, writeRows and finish refuses pages too large to hold.
 */
#include "plugins/djvu/codecs/bitonalpng.h"

#include "plugins/djvu/codecs/bitwords.h"
#include "plugins/djvu/codecs/flate.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

// The most image data held for one page, before compression.
constexpr qint64 largestData = std::numeric_limits<int>::max();

// Each entry is its index run through eight shift-and-xor steps, worked out at compile time so
// that crc32 only looks bytes up.
constexpr std::array<quint32, 256> crcTable()
{
    std::array<quint32, 256> table {};
    for (quint32 n = 0; n < 256; ++n) {
        quint32 value = n;
        for (int k = 0; k < 8; ++k)
            value = (value & 1U) != 0 ? 0xEDB88320U ^ (value >> 1) : value >> 1;
        table[n] = value;
    }
    return table;
}

constexpr std::array<quint32, 256> crcs = crcTable();

// The CRC-32 that PNG keeps after each chunk, over its type and data.
quint32 crc32(const QByteArray& bytes)
{
    // The register starts with every bit set and is inverted at the end, as PNG's CRC requires.
    quint32 value = 0xFFFFFFFFU;
    for (const char byte : bytes)
        value = crcs[(value ^ static_cast<unsigned char>(byte)) & 0xFFU] ^ (value >> 8);
    return value ^ 0xFFFFFFFFU;
}

// The length counts the data alone, not the type, while the CRC covers type and data; type must
// point to four bytes.
void appendChunk(QByteArray& out, const char* type, const QByteArray& data)
{
    BitWords::appendBigEndian32(out, quint32(data.size()));
    const QByteArray typed = QByteArray(type, 4) + data;
    out.append(typed);
    BitWords::appendBigEndian32(out, crc32(typed));
}

} // namespace

BitonalPng::BitonalPng(int width, int height, int dotsPerInch)
    : m_width(std::max(width, 0))
    , m_height(std::max(height, 0))
    , m_dotsPerInch(std::max(dotsPerInch, 1))
    , m_rowBytes((m_width + 7) / 8)
{
    // Multiplied in 64 bits so that a huge page cannot overflow int: for example, width 10 gives
    // rowBytes 2 and three bytes a row with the filter byte.
    if (qint64(m_rowBytes + 1) * m_height <= largestData)
        m_data.reserve(qsizetype(m_rowBytes + 1) * m_height);
}

bool BitonalPng::writeRows(const char* rows, int count, int rowBytes)
{
    // The size test is repeated so that rows of an image too large are refused rather than
    // appended.
    if (m_rows + count > m_height || qint64(m_rowBytes + 1) * m_height > largestData)
        return false;
    for (int i = 0; i < count; ++i, ++m_rows) {
        m_data.append('\0');
        // Only m_rowBytes bytes of each row are taken, so a caller's stride may be wider than the
        // row.
        m_data.append(rows + std::ptrdiff_t(i) * rowBytes, m_rowBytes);
    }
    return true;
}

QByteArray BitonalPng::finish()
{
    if (m_width == 0 || m_height == 0 || qint64(m_rowBytes + 1) * m_height > largestData)
        return {};
    // Rows never given: white, which is index 0.
    m_data.append(QByteArray(qsizetype(m_rowBytes + 1) * (m_height - m_rows), '\0'));
    // With m_rows at the height, a repeated finish adds no more padding.
    m_rows = m_height;

    QByteArray header;
    BitWords::appendBigEndian32(header, quint32(m_width));
    BitWords::appendBigEndian32(header, quint32(m_height));
    // One bit a pixel, indices into a palette, the usual compression and filtering, no interlace.
    header.append("\x01\x03\x00\x00\x00", 5);
    QByteArray resolution;
    // For example, 300 dots per inch gives 300 / 0.0254 = 11811.02, rounded to 11811 dots a metre,
    // written for both axes.
    const auto dotsPerMetre = quint32(std::lround(m_dotsPerInch / 0.0254));
    BitWords::appendBigEndian32(resolution, dotsPerMetre);
    BitWords::appendBigEndian32(resolution, dotsPerMetre);
    // Unit 1: the numbers above are per metre.
    resolution.append('\x01');

    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    appendChunk(out, "IHDR", header);
    appendChunk(out, "PLTE", QByteArray("\xff\xff\xff\x00\x00\x00", 6));
    appendChunk(out, "pHYs", resolution);
    appendChunk(out, "IDAT", flate(m_data, 6));
    appendChunk(out, "IEND", QByteArray());
    return out;
}
