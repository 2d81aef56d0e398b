#include "plugins/djvu/pdfwriter/glyphlessfont.h"

#include <algorithm>
#include <vector>

#include <QString>
#include <QtEndian>

namespace GlyphlessFont {

namespace {

constexpr int glyphCount = 2;
constexpr quint32 version1 = 0x00010000;

// Every number in a TrueType file is big-endian.
void appendUInt16(QByteArray& out, int value)
{
    out.append(char((value >> 8) & 0xFF));
    out.append(char(value & 0xFF));
}

void appendUInt32(QByteArray& out, quint32 value)
{
    appendUInt16(out, int(value >> 16));
    appendUInt16(out, int(value & 0xFFFF));
}

void appendZeros(QByteArray& out, int count)
{
    out.append(count, '\0');
}

// The sum of the data's 32-bit words, the last one padded with zeros.
quint32 checksum(const QByteArray& data)
{
    quint32 sum = 0;
    for (qsizetype i = 0; i < data.size(); i += 4) {
        quint32 word = 0;
        for (qsizetype k = i; k < i + 4; ++k) {
            word = (word << 8) | (k < data.size() ? quint8(data.at(k)) : 0u);
        }
        sum += word;
    }
    return sum;
}

// The binary-search hints of the table directory and of a format 4 cmap, for `count` entries of
// `entrySize` bytes: the largest power of two not above count, times the entry size; its log2;
// and the bytes that remain.
void appendSearchHints(QByteArray& out, int count, int entrySize)
{
    int power = 1;
    int log2 = 0;
    while (power * 2 <= count) {
        power *= 2;
        ++log2;
    }
    appendUInt16(out, power * entrySize);
    appendUInt16(out, log2);
    appendUInt16(out, (count - power) * entrySize);
}

// No glyph has an outline, so the bounding box of all glyphs is empty. The dates are fixed so
// that the bytes are the same on every build.
QByteArray headTable()
{
    QByteArray table;
    appendUInt32(table, version1);
    appendUInt32(table, version1); // font revision
    appendUInt32(table, 0); // checksum adjustment, set once the whole file is known
    appendUInt32(table, 0x5F0F3CF5); // magic number
    appendUInt16(table, 0x0003); // baseline at y 0, left side bearing at x 0
    appendUInt16(table, unitsPerEm);
    appendZeros(table, 16); // created and modified
    appendZeros(table, 8); // xMin, yMin, xMax, yMax
    appendUInt16(table, 0); // mac style
    appendUInt16(table, 8); // lowest readable size in pixels
    appendUInt16(table, 2); // font direction hint: left to right, with neutrals
    appendUInt16(table, 0); // short loca offsets
    appendUInt16(table, 0); // glyph data format
    return table;
}

QByteArray hheaTable()
{
    QByteArray table;
    appendUInt32(table, version1);
    appendUInt16(table, ascent);
    appendUInt16(table, descent);
    appendUInt16(table, 0); // line gap
    appendUInt16(table, advanceWidth); // widest advance
    appendZeros(table, 6); // side bearings and extent of glyphs without outlines
    appendUInt16(table, 1); // caret slope rise: an upright caret
    appendZeros(table, 2 + 2 + 8 + 2); // caret slope run, caret offset, reserved, data format
    appendUInt16(table, glyphCount); // every glyph has its own metrics
    return table;
}

QByteArray maxpTable()
{
    QByteArray table;
    appendUInt32(table, version1);
    appendUInt16(table, glyphCount);
    appendZeros(table, 4 * 2); // points and contours, simple and composite
    appendUInt16(table, 2); // zones
    appendZeros(table, 8 * 2); // no instructions, no components
    return table;
}

QByteArray hmtxTable()
{
    QByteArray table;
    for (int glyph = 0; glyph < glyphCount; ++glyph) {
        appendUInt16(table, advanceWidth);
        appendUInt16(table, 0); // left side bearing
    }
    return table;
}

// Every glyph starts and ends at offset 0 of an empty glyf table: none has an outline.
QByteArray locaTable()
{
    QByteArray table;
    appendZeros(table, (glyphCount + 1) * 2);
    return table;
}

// One Windows Unicode subtable of format 4 with only the closing segment, which every format 4
// subtable must end with: no character maps to a glyph, because the PDF selects glyph 1 through
// its CIDToGIDMap.
QByteArray cmapTable()
{
    constexpr int segmentCount = 1;
    QByteArray subtable;
    appendUInt16(subtable, 4); // format
    appendUInt16(subtable, 16 + 8 * segmentCount); // length
    appendUInt16(subtable, 0); // language
    appendUInt16(subtable, segmentCount * 2);
    appendSearchHints(subtable, segmentCount, 2);
    appendUInt16(subtable, 0xFFFF); // end code
    appendUInt16(subtable, 0); // reserved
    appendUInt16(subtable, 0xFFFF); // start code
    appendUInt16(subtable, 1); // delta: 0xFFFF maps to glyph 0
    appendUInt16(subtable, 0); // range offset

    QByteArray table;
    appendUInt16(table, 0); // version
    appendUInt16(table, 1); // subtables
    appendUInt16(table, 3); // Windows
    appendUInt16(table, 1); // Unicode BMP
    appendUInt32(table, 12); // offset of the subtable
    return table + subtable;
}

// Family, style, full name and PostScript name, as Windows Unicode strings in US English.
QByteArray nameTable()
{
    const QString family = QStringLiteral("GlyphLess");
    const std::vector<std::pair<int, QString>> names {
        {1, family}, {2, QStringLiteral("Regular")}, {4, family}, {6, family}};

    QByteArray records;
    QByteArray strings;
    for (const auto& [nameId, text] : names) {
        QByteArray utf16;
        for (const QChar character : text) {
            appendUInt16(utf16, character.unicode());
        }
        appendUInt16(records, 3); // Windows
        appendUInt16(records, 1); // Unicode BMP
        appendUInt16(records, 0x0409); // US English
        appendUInt16(records, nameId);
        appendUInt16(records, int(utf16.size()));
        appendUInt16(records, int(strings.size()));
        strings += utf16;
    }

    QByteArray table;
    appendUInt16(table, 0); // format
    appendUInt16(table, int(names.size()));
    appendUInt16(table, 6 + int(records.size())); // offset of the strings
    return table + records + strings;
}

// Version 3.0: no glyph names.
QByteArray postTable()
{
    QByteArray table;
    appendUInt32(table, 0x00030000);
    appendUInt32(table, 0); // italic angle
    appendUInt16(table, -100); // underline position
    appendUInt16(table, 50); // underline thickness
    appendUInt32(table, 1); // fixed pitch
    appendZeros(table, 4 * 4); // memory hints
    return table;
}

// Version 4, with the same vertical metrics as hhea, marked to be used as they are.
QByteArray os2Table()
{
    QByteArray table;
    appendUInt16(table, 4); // version
    appendUInt16(table, advanceWidth); // average width
    appendUInt16(table, 400); // weight: regular
    appendUInt16(table, 5); // width: medium
    appendUInt16(table, 0); // embedding: installable
    appendZeros(table, 10 * 2); // sub- and superscript sizes and offsets, strikeout
    appendZeros(table, 2 + 10); // family class, PANOSE
    appendZeros(table, 4 * 4); // Unicode ranges
    table.append("NONE", 4); // vendor
    appendUInt16(table, 0x00C0); // regular, use typographic metrics
    appendUInt16(table, 0xFFFF); // first character
    appendUInt16(table, 0xFFFF); // last character
    appendUInt16(table, ascent);
    appendUInt16(table, descent);
    appendUInt16(table, 0); // line gap
    appendUInt16(table, ascent); // Windows ascent
    appendUInt16(table, -descent); // Windows descent, positive downwards
    appendUInt32(table, 1); // code pages: Latin 1
    appendUInt32(table, 0);
    appendZeros(table, 2 * 2); // x-height, cap height
    appendUInt16(table, 0); // default character
    appendUInt16(table, 0x20); // break character
    appendUInt16(table, 0); // context
    return table;
}

struct Table
{
    QByteArray tag;
    QByteArray data;
};

QByteArray buildFont()
{
    std::vector<Table> tables {{"OS/2", os2Table()},  {"cmap", cmapTable()}, {"glyf", {}},
                               {"head", headTable()}, {"hhea", hheaTable()}, {"hmtx", hmtxTable()},
                               {"loca", locaTable()}, {"maxp", maxpTable()}, {"name", nameTable()},
                               {"post", postTable()}};
    std::sort(tables.begin(), tables.end(),
              [](const Table& a, const Table& b) { return a.tag < b.tag; });

    const int count = int(tables.size());
    QByteArray directory;
    appendUInt32(directory, version1);
    appendUInt16(directory, count);
    appendSearchHints(directory, count, 16);

    QByteArray body;
    qsizetype headOffset = 0;
    const qsizetype bodyOffset = directory.size() + 16 * count;
    for (const Table& table : tables) {
        const qsizetype offset = bodyOffset + body.size();
        if (table.tag == "head") {
            headOffset = offset;
        }
        directory += table.tag;
        appendUInt32(directory, checksum(table.data));
        appendUInt32(directory, quint32(offset));
        appendUInt32(directory, quint32(table.data.size()));
        body += table.data;
        appendZeros(body, int((4 - body.size() % 4) % 4));
    }

    QByteArray font = directory + body;
    qToBigEndian<quint32>(0xB1B0AFBA - checksum(font), font.data() + headOffset + 8);
    return font;
}

} // namespace

QByteArray trueTypeData()
{
    static const QByteArray font = buildFont();
    return font;
}

} // namespace GlyphlessFont
