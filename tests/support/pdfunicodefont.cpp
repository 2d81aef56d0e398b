/*
 * Gives every code point a single-byte code, printable ASCII its own and any other the next free
 * one from 128 in m_codePoints order, and writes a Helvetica font whose /ToUnicode map sends those
 * codes back to their code points. encode assigns codes as it goes, so fontObject has to come
 * after the last encode for the map to cover all of them. textWidth is static and needs no
 * assignments, since every non-ASCII code point has the same width in both it and the /Widths
 * array.
 */
#include "tests/support/pdfunicodefont.h"

#include "tests/support/pdfbuilder.h"

#include <QtDebug>

namespace zelmora::Test {

namespace {

constexpr int firstAsciiCode = 32;
constexpr int lastAsciiCode = 126;
constexpr int firstOtherCode = 128;
constexpr int lastCode = 255;
// A block of bfchar entries may hold at most 100 of them.
constexpr qsizetype entriesPerBlock = 100;

bool isPrintableAscii(char32_t codePoint)
{
    return codePoint >= firstAsciiCode && codePoint <= lastAsciiCode;
}

QByteArray hexByte(int code)
{
    return QByteArray::number(code, 16).rightJustified(2, '0').toUpper();
}

// A code point beyond the Basic Multilingual Plane becomes a surrogate pair, two groups of four
// digits: U+1F600 gives "D83DDE00".
QByteArray utf16Hex(char32_t codePoint)
{
    QByteArray hex;
    for (const QChar unit : QString::fromUcs4(&codePoint, 1)) {
        hex += QByteArray::number(unit.unicode(), 16).rightJustified(4, '0').toUpper();
    }
    return hex;
}

// Code points are split into blocks of at most 100 while codes keep counting across them: 130
// entries make a block of 100 for codes 128 to 227 and one of 30 for 228 to 255.
QByteArray toUnicodeMap(const QList<char32_t>& codePoints)
{
    QByteArray map = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                     "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                     "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                     "1 begincodespacerange\n<00> <FF>\nendcodespacerange\n";
    for (qsizetype first = 0; first < codePoints.size(); first += entriesPerBlock) {
        const qsizetype count = qMin(entriesPerBlock, codePoints.size() - first);
        map += QByteArray::number(count) + " beginbfchar\n";
        for (qsizetype index = first; index < first + count; ++index) {
            map += '<' + hexByte(firstOtherCode + int(index)) + "> <"
                + utf16Hex(codePoints.at(index)) + ">\n";
        }
        map += "endbfchar\n";
    }
    return map + "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend";
}

} // namespace

QByteArray PdfUnicodeFont::encode(const QString& text)
{
    QByteArray hex = "<";
    for (const char32_t codePoint : text.toUcs4()) {
        hex += hexByte(code(codePoint));
    }
    return hex + '>';
}

// The limit allows sizes 0 to 127, codes 128 to 255; at 128 entries 128 + 128 exceeds 255, so the
// code point is written as '?'. Code 127 is never assigned.
int PdfUnicodeFont::code(char32_t codePoint)
{
    if (isPrintableAscii(codePoint)) {
        return int(codePoint);
    }
    const qsizetype known = m_codePoints.indexOf(codePoint);
    if (known >= 0) {
        return firstOtherCode + int(known);
    }
    if (firstOtherCode + m_codePoints.size() > lastCode) {
        qWarning("PdfUnicodeFont: no code left for U+%X", uint(codePoint));
        return '?';
    }
    m_codePoints.append(codePoint);
    return firstOtherCode + int(m_codePoints.size()) - 1;
}

// Widths run from 32 to 255 in thousandths: ASCII is measured at size 1000, every other code, 127
// and unused ones included, gets otherWidth. Each call adds another /ToUnicode stream to
// `objects`.
QByteArray PdfUnicodeFont::fontObject(PdfObjectTable& objects) const
{
    QByteArray widths;
    for (int code = firstAsciiCode; code <= lastCode; ++code) {
        widths += ' '
            + PdfSyntax::number(isPrintableAscii(char32_t(code))
                                    ? PdfBuilder::textWidth(QString(QChar(code)), 1000)
                                    : otherWidth);
    }
    const int toUnicode = objects.add(PdfSyntax::stream(toUnicodeMap(m_codePoints)));
    return "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding"
           " /FirstChar "
        + QByteArray::number(firstAsciiCode) + " /LastChar " + QByteArray::number(lastCode)
        + " /Widths [" + widths + " ] /ToUnicode " + PdfSyntax::ref(toUnicode) + " >>";
}

// Example: "a€" at size 10 is the width of "a" plus 556 × 10 / 1000 = 5.56.
qreal PdfUnicodeFont::textWidth(const QString& text, qreal fontSize)
{
    qreal width = 0;
    for (const char32_t codePoint : text.toUcs4()) {
        width += isPrintableAscii(codePoint)
            ? PdfBuilder::textWidth(QString::fromUcs4(&codePoint, 1), fontSize)
            : otherWidth * fontSize / 1000.0;
    }
    return width;
}

} // namespace zelmora::Test
