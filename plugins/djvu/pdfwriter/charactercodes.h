#pragma once

#include <map>
#include <mutex>

#include <QByteArray>

// The character codes of the invisible text: two bytes each (Identity-H), so that the PDF's
// ToUnicode map gives back every character of the hidden text.
//
// A character of the Basic Multilingual Plane is its own code. The codes of the surrogate range
// stand for no character of their own, so characters beyond that plane are given codes from it
// in the order they are first met (2,048 of them; further ones read as U+FFFD). Thread-safe: the
// converting threads share one map for the document.
class CharacterCodes
{
public:
    // The code for one Unicode code point; 0 for characters the text cannot carry.
    quint16 code(char32_t character);
    // The ToUnicode CMap stream's contents for every code handed out so far.
    QByteArray toUnicodeMap() const;

private:
    mutable std::mutex m_lock;
    std::map<char32_t, quint16> m_supplementary;
};
