/*
 * Appends PDF objects to a device while counting the bytes written, so that each object's starting
 * offset is known when it starts. Numbers are handed out by newObject() and filled in by
 * writeObject() or writeStream() in any order. finish() then turns the recorded offsets into the
 * cross-reference table. Any failure sets m_failed, which silences every later write and makes
 * finish() return false.
 */
#include "plugins/djvu/pdfwriter/pdfobjectwriter.h"

#include <QIODevice>

PdfObjectWriter::PdfObjectWriter(QIODevice& device)
    : m_device(device)
{ }

void PdfObjectWriter::begin()
{
    // The comment of bytes above 127 marks the file as binary to programs that guess.
    write(QByteArrayLiteral("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n"));
}

int PdfObjectWriter::newObject()
{
    // Slot 0 is the free entry of the table, so the first number handed out is 1.
    m_offsets.push_back(-1);
    return int(m_offsets.size()) - 1;
}

void PdfObjectWriter::startObject(int number)
{
    // Number 0, a number never handed out, or one already written fails the file; nothing is
    // written after that.
    if (number <= 0 || std::size_t(number) >= m_offsets.size()
        || m_offsets[std::size_t(number)] >= 0) {
        m_failed = true;
        return;
    }
    m_offsets[std::size_t(number)] = m_offset;
    write(QByteArray::number(number) + " 0 obj\n");
}

void PdfObjectWriter::writeObject(int number, const QByteArray& body)
{
    startObject(number);
    write(body);
    write(QByteArrayLiteral("\nendobj\n"));
}

void PdfObjectWriter::writeStream(int number, const QByteArray& entries, const QByteArray& data)
{
    // The whole array is handed over as one piece.
    writeStream(number, entries, data.size(), [&data](const auto& sink) {
        sink(data.constData(), data.size());
        return true;
    });
}

void PdfObjectWriter::writeStream(int number, const QByteArray& entries, qint64 length,
                                  const Feed& feed)
{
    startObject(number);
    write("<< /Length " + QByteArray::number(length) + ' ' + entries + " >>\nstream\n");
    qint64 written = 0;
    const bool fed = feed([this, &written](const char* data, qint64 size) {
        write(data, size);
        written += size;
    });
    // /Length was written before the data, so the data must match it exactly. For example, a feed
    // that gives 99 of 100 declared bytes fails the file.
    if (!fed || written != length)
        m_failed = true;
    write(QByteArrayLiteral("\nendstream\nendobj\n"));
}

bool PdfObjectWriter::finish(int root)
{
    // startxref has to point at the "xref" line, which starts at the current offset.
    const qint64 table = m_offset;
    QByteArray text
        = "xref\n0 " + QByteArray::number(qsizetype(m_offsets.size())) + "\n0000000000 65535 f \n";
    for (std::size_t i = 1; i < m_offsets.size(); ++i) {
        // A number handed out but never written leaves no offset for the table, so the whole file
        // fails.
        if (m_offsets[i] < 0)
            return false;
        // Offsets are padded to ten digits; for example, 1234 becomes 0000001234.
        text += QByteArray::number(m_offsets[i]).rightJustified(10, '0') + " 00000 n \n";
    }
    text += "trailer\n<< /Size " + QByteArray::number(qsizetype(m_offsets.size())) + " /Root "
        + reference(root) + " >>\nstartxref\n" + QByteArray::number(table) + "\n%%EOF\n";
    write(text);
    return !m_failed;
}

void PdfObjectWriter::write(const QByteArray& bytes)
{
    write(bytes.constData(), bytes.size());
}

void PdfObjectWriter::write(const char* data, qint64 size)
{
    if (m_failed)
        return;
    if (m_device.write(data, size) != size)
        m_failed = true;
    m_offset += size;
}

QByteArray PdfObjectWriter::reference(int number)
{
    return QByteArray::number(number) + " 0 R";
}

QByteArray PdfObjectWriter::real(double value, int decimals)
{
    QByteArray text = QByteArray::number(value, 'f', decimals);
    // Zeros are stripped only after a decimal point, so 100 stays 100. For example, real(12.5, 4)
    // gives "12.5000" and then "12.5", and real(-0.001, 2) gives "-0.00", then "-0", then "0".
    if (text.contains('.')) {
        while (text.endsWith('0'))
            text.chop(1);
        if (text.endsWith('.'))
            text.chop(1);
    }
    return text == "-0" ? QByteArray("0") : text;
}

QByteArray PdfObjectWriter::literalString(const QByteArray& bytes)
{
    QByteArray text = "(";
    for (const char byte : bytes) {
        // Parentheses and backslashes are escaped so they cannot end the string. Line ends are
        // written as escapes because a reader turns a raw line end inside a string into a plain
        // newline.
        if (byte == '(' || byte == ')' || byte == '\\')
            text += '\\';
        if (byte == '\r')
            text += "\\r";
        else if (byte == '\n')
            text += "\\n";
        else
            text += byte;
    }
    return text + ')';
}

QByteArray PdfObjectWriter::hexString(const QByteArray& bytes)
{
    return '<' + bytes.toHex() + '>';
}

QByteArray PdfObjectWriter::textString(const QString& text)
{
    // The byte order mark comes first, then each UTF-16 unit with its high byte first; a surrogate
    // pair passes through as its two units.
    QByteArray bytes("\xfe\xff", 2);
    for (const QChar unit : text) {
        bytes += char(unit.unicode() >> 8);
        bytes += char(unit.unicode() & 0xff);
    }
    return hexString(bytes);
}
