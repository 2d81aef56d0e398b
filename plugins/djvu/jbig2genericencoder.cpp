#include "plugins/djvu/jbig2genericencoder.h"

#include <algorithm>
#include <cstring>

#include <QtEndian>

namespace {

// Template 0 has a context of 16 pixels.
constexpr int contexts = 1 << 16;
// The context in which typical prediction codes whether a row repeats the one above.
constexpr unsigned typicalRowContext = 0x9B25;

enum SegmentType : unsigned char {
    immediateLosslessGenericRegion = 39,
    pageInformation = 48,
};

void appendNumber(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    out.append(bytes, 4);
}

// A segment header that refers to no other segment and belongs to page 1.
void appendSegment(QByteArray& out, quint32 number, SegmentType type, const QByteArray& data)
{
    appendNumber(out, number);
    out.append(char(type));
    out.append('\0');
    out.append('\1');
    appendNumber(out, quint32(data.size()));
    out.append(data);
}

// Both a page and a region begin with their size and two numbers that are 0 here: a page's
// resolution (unknown: the PDF places the image), a region's place on its page.
QByteArray sizedFields(int width, int height)
{
    QByteArray data;
    appendNumber(data, quint32(width));
    appendNumber(data, quint32(height));
    appendNumber(data, 0);
    appendNumber(data, 0);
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
    , m_stride((m_width + 7) / 8 + 3)
    , m_rows(std::size_t(m_stride) * 3, 0)
    , m_coder(contexts)
{ }

bool Jbig2GenericEncoder::writeRows(char* rows, int count, int rowBytes)
{
    if (m_row + count > m_height)
        return false;
    const int bytes = (m_width + 7) / 8;
    const auto lastByteMask = static_cast<unsigned char>(0xFF << ((8 - m_width % 8) % 8));
    for (int i = 0; i < count; ++i, ++m_row) {
        // The oldest row becomes the current one.
        std::rotate(m_rows.begin(), m_rows.begin() + m_stride, m_rows.end());
        unsigned char* current = m_rows.data() + 2 * m_stride;
        std::memcpy(current + 1, rows + std::ptrdiff_t(i) * rowBytes, std::size_t(bytes));
        if (bytes > 0)
            current[bytes] &= lastByteMask;
        encodeRow();
    }
    return true;
}

void Jbig2GenericEncoder::encodeRow()
{
    const unsigned char* twoAbove = m_rows.data() + 1;
    const unsigned char* above = twoAbove + m_stride;
    const unsigned char* current = above + m_stride;
    // Above the first row lies a white row, which the buffers start with.
    const bool typical = std::memcmp(current, above, std::size_t(m_stride - 3)) == 0;
    m_coder.encode(typicalRowContext, typical != m_previousTypical ? 1U : 0U);
    m_previousTypical = typical;
    if (typical)
        return;
    // Whether the pixels of byte and all their neighbours are white, bar those of this row left
    // of the byte, which history holds.
    const auto isQuiet = [&](int byte) {
        return (twoAbove[byte - 1] | twoAbove[byte] | twoAbove[byte + 1] | above[byte - 1]
                | above[byte] | above[byte + 1] | current[byte])
            == 0;
    };
    unsigned history = 0;
    const int bytes = (m_width + 7) / 8;
    for (int byte = 0; byte < bytes;) {
        if (history == 0 && isQuiet(byte)) {
            int end = byte + 1;
            while (end < bytes && isQuiet(end))
                ++end;
            m_coder.encodeRun(0, 0, std::min(end * 8, m_width) - byte * 8);
            byte = end;
            continue;
        }
        // Three bytes of each row above around this one: pixel 8 * byte + j (j from -8 to 15)
        // at bit 15 - j.
        const unsigned farRow = unsigned(twoAbove[byte - 1]) << 16 | unsigned(twoAbove[byte]) << 8
            | twoAbove[byte + 1];
        const unsigned nearRow
            = unsigned(above[byte - 1]) << 16 | unsigned(above[byte]) << 8 | above[byte + 1];
        const unsigned pixels = current[byte];
        const int last = std::min(8, m_width - byte * 8);
        for (int i = 0; i < last; ++i) {
            // From the top: pixels x - 2 to x + 2 two rows above, x - 3 to x + 3 one above
            // (the adaptive pixels among them), x - 4 to x - 1 of this row.
            const unsigned context = (farRow >> (13 - i) & 0x1FU) << 11
                | (nearRow >> (12 - i) & 0x7FU) << 4 | (history & 0xFU);
            const unsigned bit = pixels >> (7 - i) & 1U;
            m_coder.encode(context, bit);
            history = (history << 1 | bit) & 0xFU;
        }
        ++byte;
    }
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
