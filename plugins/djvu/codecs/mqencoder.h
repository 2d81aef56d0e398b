#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include <QByteArray>

// The adaptive binary arithmetic coder of JBIG2 (the MQ coder JPEG 2000 shares): each decision
// is coded against the probability state of its context, which learns as it goes.
//
// The coding is inline: a page mask codes millions of decisions, and a call for each would cost
// as much as the coding. encodeEach() keeps the coder's registers in local variables across a
// whole stretch of decisions, which the compiler cannot do for members while bytes may go out
// through a call. One object codes one stream on one thread.
class MqEncoder
{
public:
    // One binary decision: bit (0 or 1) in context, which is below the count given to the
    // constructor.
    struct Decision
    {
        unsigned context;
        unsigned bit;
    };

    explicit MqEncoder(int contexts);

    void encode(unsigned context, unsigned bit)
    {
        encodeEach(1, [context, bit] { return Decision {context, bit}; });
    }

    // Codes bit count times in context. Where the interval needs no renormalising, coding the
    // more probable symbol only narrows it by the same amount each time, so a white stretch of a
    // page costs a division rather than a decision a pixel.
    void encodeRun(unsigned context, unsigned bit, int count)
    {
        while (count > 0) {
            const unsigned state = unsigned(m_states[context]);
            if (bit == (state & 1U)) {
                const std::uint32_t lps = transitions[state].lps;
                const std::uint32_t room = m_interval - 0x8000U;
                // Mostly the whole run fits, which a product shows faster than a quotient.
                const std::uint32_t quiet
                    = std::uint64_t(count) * lps <= room ? std::uint32_t(count) : room / lps;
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

    // Codes count decisions, each the one next() returns when called in turn.
    template<typename Next>
    void encodeEach(int count, Next next)
    {
        std::uint32_t low = m_low;
        std::uint32_t interval = m_interval;
        int bitsLeft = m_count;
        State* const states = m_states.data();
        for (; count > 0; --count) {
            const Decision decision = next();
            State& state = states[decision.context];
            const Transition transition = transitions[unsigned(state)];
            const std::uint32_t lps = transition.lps;
            interval -= lps;
            // The more probable symbol takes the upper part of the interval and the less
            // probable one the lower, unless the upper part has become the smaller one.
            const bool smaller = interval < lps;
            if (decision.bit == (unsigned(state) & 1U)) {
                if ((interval & 0x8000U) != 0) {
                    low += lps;
                    continue;
                }
                low += smaller ? 0 : lps;
                interval = smaller ? lps : interval;
                state = transition.more;
            } else {
                low += smaller ? lps : 0;
                interval = smaller ? interval : lps;
                state = transition.less;
            }
            // Doubling the interval until it reaches 0x8000 again, all at once; a byte goes out
            // whenever the bits of the one before have all been shifted in.
            int shift = __builtin_clz(interval) - 16;
            while (shift >= bitsLeft) {
                interval <<= bitsLeft;
                shift -= bitsLeft;
                const Flushed flushed = byteOut(low << bitsLeft);
                low = flushed.low;
                bitsLeft = flushed.bitsLeft;
            }
            interval <<= shift;
            low <<= shift;
            bitsLeft -= shift;
        }
        m_low = low;
        m_interval = interval;
        m_count = bitsLeft;
    }

    // The coded bytes, ended by the 0xFF 0xAC marker; the coder is spent afterwards.
    QByteArray finish();

private:
    // Per context: the probability state's index above the bit of the more probable symbol. A
    // type of its own rather than a byte, which the compiler would have to assume overwrites the
    // coder's registers at every decision.
    enum class State : std::uint8_t {};

    // What a state leads to: the probability of the less probable symbol and the state after
    // each symbol, with the more probable symbol's bit already switched where it changes.
    struct Transition
    {
        std::uint16_t lps;
        State more;
        State less;
    };
    static const std::array<Transition, 94> transitions;

    struct Flushed
    {
        std::uint32_t low;
        int bitsLeft;
    };
    // Moves the top byte of low, shifted into place, to the output.
    Flushed byteOut(std::uint32_t low);

    std::vector<State> m_states;
    std::uint32_t m_low = 0;
    std::uint32_t m_interval = 0x8000;
    int m_count = 12;
    // The bytes out so far; the last one may still take a carry. The first is a placeholder
    // before the stream, which no carry reaches.
    std::vector<unsigned char> m_output;
};
