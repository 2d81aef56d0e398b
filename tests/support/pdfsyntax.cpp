/*
 * Holds the table that test PDFs are assembled in and the helpers that spell its pieces as PDF
 * bytes. Object numbers are 1-based positions in bodies: reserve hands out the next number, set
 * writes at number - 1, and file emits the bodies in that order with the offsets its
 * cross-reference table needs.
 */
#include "tests/support/pdfsyntax.h"

namespace zelmora::Test {

// The new size is the new number, so the first object is 1; set needs a number handed out here.
int PdfObjectTable::reserve()
{
    bodies.append(QByteArray());
    return int(bodies.size());
}

int PdfObjectTable::add(const QByteArray& body)
{
    const int number = reserve();
    set(number, body);
    return number;
}

void PdfObjectTable::set(int number, const QByteArray& body)
{
    bodies[number - 1] = body;
}

namespace PdfSyntax {

QByteArray ref(int number)
{
    return QByteArray::number(number) + " 0 R";
}

// The dot stops the zero trimming, so integers keep their own zeros: 100 gives "100.000", then
// "100.", then "100"; 12.5 gives "12.5"; -0.0004 rounds to "-0.000" and ends as "0".
QByteArray number(qreal value)
{
    QByteArray text = QByteArray::number(value, 'f', 3);
    while (text.endsWith('0')) {
        text.chop(1);
    }
    if (text.endsWith('.')) {
        text.chop(1);
    }
    return text == "-0" ? QByteArray("0") : text;
}

QByteArray literalString(const QByteArray& bytes)
{
    QByteArray escaped;
    for (const char byte : bytes) {
        if (byte == '\\' || byte == '(' || byte == ')') {
            escaped.append('\\');
        }
        escaped.append(byte);
    }
    return '(' + escaped + ')';
}

// QString already holds characters beyond the Basic Multilingual Plane as surrogate pairs, so each
// unit is written as two bytes; "é" gives <FEFF00E9>.
QByteArray textString(const QString& text)
{
    bool ascii = true;
    for (const QChar character : text) {
        ascii = ascii && character.unicode() < 0x80;
    }
    if (ascii) {
        return literalString(text.toLatin1());
    }

    QByteArray utf16 {"\xFE\xFF"};
    for (const QChar character : text) {
        utf16.append(char(character.unicode() >> 8));
        utf16.append(char(character.unicode() & 0xFF));
    }
    return '<' + utf16.toHex() + '>';
}

QByteArray stream(const QByteArray& data, const QByteArray& dictionary)
{
    return "<< " + dictionary + (dictionary.isEmpty() ? "" : " ") + "/Length "
        + QByteArray::number(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

QByteArray rectangle(const QRectF& area, qreal pageHeight)
{
    return '[' + number(area.left()) + ' ' + number(pageHeight - area.bottom()) + ' '
        + number(area.right()) + ' ' + number(pageHeight - area.top()) + ']';
}

// Each offset is taken before its object is appended; entry 0 is the free list head, so /Size and
// the subsection count are the object count plus one.
QByteArray file(const PdfObjectTable& objects, int catalog, int info)
{
    QByteArray out {"%PDF-1.7\n%\xE2\xE3\xCF\xD3\n"};
    QList<qsizetype> offsets;
    for (qsizetype index = 0; index < objects.bodies.size(); ++index) {
        offsets.append(out.size());
        out += QByteArray::number(index + 1) + " 0 obj\n" + objects.bodies.at(index) + "\nendobj\n";
    }

    const qsizetype xref = out.size();
    out += "xref\n0 " + QByteArray::number(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets) {
        out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    }

    out += "trailer\n<< /Size " + QByteArray::number(offsets.size() + 1) + " /Root " + ref(catalog);
    if (info > 0) {
        out += " /Info " + ref(info);
    }
    out += " >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

} // namespace PdfSyntax

} // namespace zelmora::Test
