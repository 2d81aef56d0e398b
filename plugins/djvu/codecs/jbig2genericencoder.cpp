#include "plugins/djvu/codecs/jbig2genericencoder.h"

#include "plugins/djvu/codecs/bitwords.h"

#include <algorithm>
#include <cstring>

#include <QtEndian>

namespace {

// Template 0 has a context of 16 pixels.
constexpr int contexts = 1 << 16;
// The context in which typical prediction codes whether a row repeats the one above.
constexpr unsigned typicalRowContext = 0x9B25;
// White bytes kept before each row (one) and after it, so that the eight bytes around any byte
// of a row can be read at once.
constexpr int rowMargin = 8;
// Bytes of busy pixels found from each eight bytes read.
constexpr int busyChunk = 6;

enum SegmentType : unsigned char {
    immediateLosslessGenericRegion = 39,
    pageInformation = 48,
};

// A segment header that refers to no other segment and belongs to page 1.
void appendSegment(QByteArray& out, quint32 number, SegmentType type, const QByteArray& data)
{
    BitWords::appendBigEndian32(out, number);
    out.append(char(type));
    out.append('\0');
    out.append('\1');
    BitWords::appendBigEndian32(out, quint32(data.size()));
    out.append(data);
}

// Both a page and a region begin with their size and two numbers that are 0 here: a page's
// resolution (unknown: the PDF places the image), a region's place on its page.
QByteArray sizedFields(int width, int height)
{
    QByteArray data;
    BitWords::appendBigEndian32(data, quint32(width));
    BitWords::appendBigEndian32(data, quint32(height));
    BitWords::appendBigEndian32(data, 0);
    BitWords::appendBigEndian32(data, 0);
    return data;
}

QByteArray pageInformationData(int width, int height)
{
    QByteArray data = sizedFields(width, height);
    // Eventually lossless, white by default, regions combined by OR.
    data.append('\1');
    // Not striped.
    data.append('\0');
    data.append('\0');
    return data;
}

QByteArray regionHeader(int width, int height)
{
    QByteArray data = sizedFields(width, height);
    // Combined with the page by OR.
    data.append('\0');
    // Arithmetic coding, template 0, typical prediction on.
    data.append('\x08');
    // The adaptive pixels at their usual places: (3, -1), (-3, -1), (2, -2), (-2, -2).
    for (const signed char offset : {3, -1, -3, -1, 2, -2, -2, -2})
        data.append(char(offset));
    return data;
}

} // namespace

Jbig2GenericEncoder::Jbig2GenericEncoder(int width, int height)
    : m_width(std::max(width, 0))
    , m_height(std::max(height, 0))
    , m_bytes((m_width + 7) / 8)
    , m_stride(m_bytes + rowMargin)
    , m_rows(std::size_t(m_stride) * 3, 0)
    , m_busy(std::size_t(m_bytes) + rowMargin, 0)
    , m_coder(contexts)
{ }

bool Jbig2GenericEncoder::writeRows(char* rows, int count, int rowBytes)
{
    if (m_row + count > m_height)
        return false;
    const auto lastByteMask = static_cast<unsigned char>(0xFF << ((8 - m_width % 8) % 8));
    for (int i = 0; i < count; ++i, ++m_row) {
        // The oldest row becomes the current one.
        std::swap(m_twoAbove, m_above);
        std::swap(m_above, m_current);
        unsigned char* current = row(m_current);
        std::memcpy(current, rows + std::ptrdiff_t(i) * rowBytes, std::size_t(m_bytes));
        if (m_bytes > 0)
            current[m_bytes - 1] &= lastByteMask;
        encodeRow();
    }
    return true;
}

unsigned char* Jbig2GenericEncoder::row(int slot)
{
    return m_rows.data() + std::ptrdiff_t(slot) * m_stride + 1;
}

// A pixel whose sixteen neighbours and itself are white is coded in context 0 as white: such
// pixels are marked 0 in m_busy, eight a byte like the rows, so that their runs can be coded at
// once. The neighbours of a byte's pixels lie within the byte before and after it on each row.
void Jbig2GenericEncoder::markBusyPixels(const unsigned char* twoAbove, const unsigned char* above,
                                         const unsigned char* current)
{
    for (int byte = 0; byte < m_bytes; byte += busyChunk) {
        // Bytes byte - 1 to byte + 6 of each row, byte - 1 in the top eight bits.
        const quint64 far = qFromBigEndian<quint64>(twoAbove + byte - 1);
        const quint64 near = qFromBigEndian<quint64>(above + byte - 1);
        const quint64 here = qFromBigEndian<quint64>(current + byte - 1);
        quint64 busy = 0;
        if ((far | near | here) != 0) {
            // A pixel is busy when a pixel up to two columns either side of it two rows above, up
            // to three either side one row above, or one up to four left of it or itself on its
            // own row is black. Left lies towards the top bit.
            busy = far | far << 1 | far << 2 | far >> 1 | far >> 2;
            busy |= near | near << 1 | near << 2 | near << 3 | near >> 1 | near >> 2 | near >> 3;
            busy |= here | here >> 1 | here >> 2 | here >> 3 | here >> 4;
        }
        // Bytes byte to byte + 5, whose neighbours all lie within the bytes read, in one store
        // (the two bytes after them are stored again from the next bytes read, or are padding):
        // a store a byte would keep nextMarked()'s reads of the row waiting for each of them.
        qToBigEndian(busy << 8, m_busy.data() + byte);
    }
}

// The first pixel from x on whose mark in m_busy equals busy, or the width.
int Jbig2GenericEncoder::nextMarked(int x, bool busy) const
{
    const quint64 flip = busy ? 0 : ~quint64(0);
    while (x < m_width) {
        const int byte = x >> 3;
        // The bits shifted in at the bottom belong to the next eight bytes, read next time.
        const quint64 word = (qFromBigEndian<quint64>(m_busy.data() + byte) ^ flip) << (x & 7);
        if (word != 0)
            return std::min(m_width, x + __builtin_clzll(word));
        x = (byte + 8) << 3;
    }
    return m_width;
}

void Jbig2GenericEncoder::encodeRow()
{
    const unsigned char* twoAbove = row(m_twoAbove);
    const unsigned char* above = row(m_above);
    const unsigned char* current = row(m_current);
    // Above the first row lie white rows, which the buffers start with.
    const bool typical = std::memcmp(current, above, std::size_t(m_bytes)) == 0;
    m_coder.encode(typicalRowContext, typical != m_previousTypical ? 1U : 0U);
    m_previousTypical = typical;
    if (typical)
        return;
    markBusyPixels(twoAbove, above, current);
    for (int x = 0; x < m_width;) {
        const int busy = nextMarked(x, true);
        m_coder.encodeRun(0, 0, busy - x);
        if (busy == m_width)
            break;
        x = nextMarked(busy, false);
        encodeBusy(twoAbove, above, current, busy, x);
    }
}

// Each row's pixels from the byte before x's on are read into a word, and the context slides
// along them: the pixels that enter it after x come off the top of the words as they shift left a
// pixel at a time. The words are read again from the rows every 32 pixels.
void Jbig2GenericEncoder::encodeBusy(const unsigned char* twoAbove, const unsigned char* above,
                                     const unsigned char* current, int x, int end)
{
    // Pixel 8 * (x / 8) - 8 + j at bit 63 - j, shifted left by x % 8 + shift.
    const auto read = [&x](const unsigned char* row, int shift) {
        return qFromBigEndian<quint64>(row + (x >> 3) - 1) << ((x & 7) + shift);
    };
    // From the top: pixels x - 2 to x + 2 two rows above, x - 3 to x + 3 one above (the adaptive
    // pixels among them), x - 4 to x - 1 of this row.
    unsigned context = unsigned(read(twoAbove, 6) >> 59) << 11 | unsigned(read(above, 5) >> 57) << 4
        | unsigned(read(current, 4) >> 60);
    // At their top bits: x + 3 two rows above, x + 4 one row above and x itself.
    quint64 far = read(twoAbove, 11);
    quint64 near = read(above, 12);
    quint64 here = read(current, 8);
    m_coder.encodeEach(end - x, [&] {
        if ((x & 31) == 0) {
            far = read(twoAbove, 11);
            near = read(above, 12);
            here = read(current, 8);
        }
        const MqEncoder::Decision decision {context, unsigned(here >> 63)};
        context = (context << 1 & 0xF7EEU) | unsigned(far >> 63) << 11 | unsigned(near >> 63) << 4
            | decision.bit;
        far <<= 1;
        near <<= 1;
        here <<= 1;
        ++x;
        return decision;
    });
}

QByteArray Jbig2GenericEncoder::finish()
{
    if (m_row != m_height || m_width == 0 || m_height == 0)
        return {};
    QByteArray out;
    appendSegment(out, 0, pageInformation, pageInformationData(m_width, m_height));
    appendSegment(out, 1, immediateLosslessGenericRegion,
                  regionHeader(m_width, m_height) + m_coder.finish());
    return out;
}
