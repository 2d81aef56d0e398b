#include "tests/support/pdfsyntax.h"

namespace zelmora::Test {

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

} // namespace PdfSyntax

} // namespace zelmora::Test
