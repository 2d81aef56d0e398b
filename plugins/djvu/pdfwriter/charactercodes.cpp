/*
 * Maps Unicode code points to the two-byte codes of the invisible text and writes the ToUnicode
 * CMap that turns them back. code() passes BMP characters through unchanged and hands out
 * surrogate-range codes to characters beyond it, under m_lock, since converting threads call it at
 * the same time. toUnicodeMap() takes the same lock to read the assigned codes, so it covers those
 * handed out before it is called.
 */
#include "plugins/djvu/pdfwriter/charactercodes.h"

#include <QList>
#include <QString>

namespace {

constexpr quint16 firstSupplementaryCode = 0xD800;
constexpr quint16 lastSupplementaryCode = 0xDFFF;
constexpr quint16 replacementCharacter = 0xFFFD;

bool isSurrogate(char32_t character)
{
    return character >= 0xD800 && character <= 0xDFFF;
}

QByteArray hex(quint16 value)
{
    // Four upper-case hex digits, e.g. 0x41 as 0041.
    return QByteArray::number(value, 16).rightJustified(4, '0').toUpper();
}

QByteArray utf16Hex(char32_t character)
{
    const char32_t characters[] = {character};
    QByteArray out;
    for (const QChar unit : QString::fromUcs4(characters, 1))
        out += hex(unit.unicode());
    return out;
}

} // namespace

quint16 CharacterCodes::code(char32_t character)
{
    // NUL, lone surrogates and values past U+10FFFF all get code 0.
    if (character == 0 || isSurrogate(character) || character > 0x10FFFF)
        return 0;
    // BMP characters touch no shared state, so they need no lock.
    if (character < 0x10000)
        return quint16(character);
    const std::lock_guard<std::mutex> lock(m_lock);
    const auto known = m_supplementary.find(character);
    if (known != m_supplementary.end())
        return known->second;
    // Codes follow first meeting: the first new supplementary character gets 0xD800, the next
    // 0xD801; after 2,048 of them next reaches 0xE000, and each further new one gets 0xFFFD
    // without being stored.
    const std::size_t next = firstSupplementaryCode + m_supplementary.size();
    if (next > lastSupplementaryCode)
        return replacementCharacter;
    m_supplementary.emplace(character, quint16(next));
    return quint16(next);
}

QByteArray CharacterCodes::toUnicodeMap() const
{
    QByteArray map = "/CIDInit /ProcSet findresource begin\n"
                     "12 dict begin\nbegincmap\n"
                     "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                     "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                     "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    // One range for each high byte outside the surrogates, as a range may only vary its last
    // byte; at most 100 entries to a block.
    QList<QByteArray> ranges;
    // 248 ranges, each mapping a code to the same value, e.g. <4100> <41FF> <4100>; at 100 to a
    // block that makes blocks of 100, 100 and 48.
    for (int high = 0; high < 256; ++high) {
        if (high >= 0xD8 && high <= 0xDF)
            continue;
        const QByteArray first = hex(quint16(high << 8));
        ranges.append('<' + first + "> <" + hex(quint16(high << 8 | 0xFF)) + "> <" + first + ">\n");
    }
    for (qsizetype start = 0; start < ranges.size(); start += 100) {
        const qsizetype count = qMin<qsizetype>(100, ranges.size() - start);
        map += QByteArray::number(count) + " beginbfrange\n";
        for (qsizetype i = start; i < start + count; ++i)
            map += ranges[i];
        map += "endbfrange\n";
    }
    const std::lock_guard<std::mutex> lock(m_lock);
    auto entry = m_supplementary.begin();
    while (entry != m_supplementary.end()) {
        QByteArray block;
        int count = 0;
        for (; entry != m_supplementary.end() && count < 100; ++entry, ++count)
            block += '<' + hex(entry->second) + "> <" + utf16Hex(entry->first) + ">\n";
        map += QByteArray::number(count) + " beginbfchar\n" + block + "endbfchar\n";
    }
    map += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return map;
}
