#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include <QByteArray>

// The adaptive binary arithmetic coder of JBIG2 (the MQ coder JPEG 2000 shares): each decision
// is coded against the probability state of its context, which learns as it goes.
//
// encode() is inline: a page mask codes millions of decisions, and a call for each would cost as
// much as the coding. One object codes one stream on one thread.
class MqEncoder
{
public:
    explicit MqEncoder(int contexts);

    // Codes bit (0 or 1) in context, which is below the count given to the constructor.
    void encode(unsigned context, unsigned bit)
    {
        State& state = m_states[context];
        const Probability& probability = probabilities[unsigned(state) >> 1];
        m_interval -= probability.lps;
        if (bit == (unsigned(state) & 1U)) {
            if (m_interval & 0x8000U) {
                m_low += probability.lps;
                return;
            }
            if (m_interval < probability.lps)
                m_interval = probability.lps;
            else
                m_low += probability.lps;
            state = State(probability.nextMore << 1 | (unsigned(state) & 1U));
        } else {
            if (m_interval < probability.lps)
                m_low += probability.lps;
            else
                m_interval = probability.lps;
            state = State(probability.nextLess << 1
                          | ((unsigned(state) & 1U) ^ probability.switchMore));
        }
        renormalise();
    }

    // Codes bit count times in context. Where the interval needs no renormalising, coding the
    // more probable symbol only narrows it by the same amount each time, so a white stretch of a
    // page costs a division rather than a decision a pixel.
    void encodeRun(unsigned context, unsigned bit, int count)
    {
        while (count > 0) {
            const unsigned state = unsigned(m_states[context]);
            if (bit == (state & 1U)) {
                const std::uint32_t lps = probabilities[state >> 1].lps;
                const std::uint32_t quiet
                    = std::min<std::uint32_t>((m_interval - 0x8000U) / lps, std::uint32_t(count));
                m_interval -= quiet * lps;
                m_low += quiet * lps;
                count -= int(quiet);
                if (count == 0)
                    return;
            }
            encode(context, bit);
            --count;
        }
    }

    // The coded bytes, ended by the 0xFF 0xAC marker; the coder is spent afterwards.
    QByteArray finish();

private:
    struct Probability
    {
        std::uint16_t lps;
        std::uint8_t nextMore;
        std::uint8_t nextLess;
        std::uint8_t switchMore;
    };
    static const Probability probabilities[47];

    void renormalise()
    {
        do {
            m_interval <<= 1;
            m_low <<= 1;
            if (--m_count == 0)
                byteOut();
        } while ((m_interval & 0x8000U) == 0);
    }
    void byteOut();

    // Per context: the probability state's index above the bit of the more probable symbol. A
    // type of its own rather than a byte, which the compiler would have to assume overwrites the
    // coder's registers at every decision.
    enum class State : std::uint8_t {};
    std::vector<State> m_states;
    std::uint32_t m_low = 0;
    std::uint32_t m_interval = 0x8000;
    int m_count = 12;
    // The bytes out so far; the last one may still take a carry. The first is a placeholder
    // before the stream, which no carry reaches.
    QByteArray m_output;
};
