#include "plugins/djvu/codecs/mqencoder.h"

namespace {

struct Probability
{
    std::uint16_t lps;
    std::uint8_t nextMore;
    std::uint8_t nextLess;
    std::uint8_t switchMore;
};

constexpr Probability probabilities[47] = {
    {0x5601, 1, 1, 1},   {0x3401, 2, 6, 0},   {0x1801, 3, 9, 0},   {0x0AC1, 4, 12, 0},
    {0x0521, 5, 29, 0},  {0x0221, 38, 33, 0}, {0x5601, 7, 6, 1},   {0x5401, 8, 14, 0},
    {0x4801, 9, 14, 0},  {0x3801, 10, 14, 0}, {0x3001, 11, 17, 0}, {0x2401, 12, 18, 0},
    {0x1C01, 13, 20, 0}, {0x1601, 29, 21, 0}, {0x5601, 15, 14, 1}, {0x5401, 16, 14, 0},
    {0x5101, 17, 15, 0}, {0x4801, 18, 16, 0}, {0x3801, 19, 17, 0}, {0x3401, 20, 18, 0},
    {0x3001, 21, 19, 0}, {0x2801, 22, 19, 0}, {0x2401, 23, 20, 0}, {0x2201, 24, 21, 0},
    {0x1C01, 25, 22, 0}, {0x1801, 26, 23, 0}, {0x1601, 27, 24, 0}, {0x1401, 28, 25, 0},
    {0x1201, 29, 26, 0}, {0x1101, 30, 27, 0}, {0x0AC1, 31, 28, 0}, {0x09C1, 32, 29, 0},
    {0x08A1, 33, 30, 0}, {0x0521, 34, 31, 0}, {0x0441, 35, 32, 0}, {0x02A1, 36, 33, 0},
    {0x0221, 37, 34, 0}, {0x0141, 38, 35, 0}, {0x0111, 39, 36, 0}, {0x0085, 40, 37, 0},
    {0x0049, 41, 38, 0}, {0x0025, 42, 39, 0}, {0x0015, 43, 40, 0}, {0x0009, 44, 41, 0},
    {0x0005, 45, 42, 0}, {0x0001, 45, 43, 0}, {0x5601, 46, 46, 0},
};

} // namespace

// State 2i + m is probability i with m the more probable symbol.
const std::array<MqEncoder::Transition, 94> MqEncoder::transitions = [] {
    std::array<Transition, 94> table {};
    for (unsigned state = 0; state < table.size(); ++state) {
        const Probability& probability = probabilities[state >> 1];
        const unsigned more = state & 1U;
        table[state] = {probability.lps, State(probability.nextMore << 1 | more),
                        State(probability.nextLess << 1 | (more ^ probability.switchMore))};
    }
    return table;
}();

MqEncoder::MqEncoder(int contexts)
    : m_states(std::size_t(contexts), State {})
    , m_output(1, 0)
{ }

// A byte after 0xFF carries only seven bits, so that no marker code can appear in the data.
MqEncoder::Flushed MqEncoder::byteOut(std::uint32_t low)
{
    unsigned char& last = m_output.back();
    if (last != 0xFF && low >= 0x8000000U) {
        ++last;
        low &= 0x7FFFFFFU;
    }
    if (last == 0xFF) {
        m_output.push_back(static_cast<unsigned char>(low >> 20));
        return {low & 0xFFFFFU, 7};
    }
    m_output.push_back(static_cast<unsigned char>(low >> 19));
    return {low & 0x7FFFFU, 8};
}

QByteArray MqEncoder::finish()
{
    // The value within the final interval with the most trailing one bits, which a decoder that
    // reads 0xFF past the end takes for the same.
    const std::uint32_t top = m_low + m_interval;
    m_low |= 0xFFFFU;
    if (m_low >= top)
        m_low -= 0x8000U;
    for (int i = 0; i < 2; ++i) {
        const Flushed flushed = byteOut(m_low << m_count);
        m_low = flushed.low;
        m_count = flushed.bitsLeft;
    }
    if (m_output.back() != 0xFF)
        m_output.push_back(0xFF);
    m_output.push_back(0xAC);
    return QByteArray(reinterpret_cast<const char*>(m_output.data()) + 1, int(m_output.size()) - 1);
}
