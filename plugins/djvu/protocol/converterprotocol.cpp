/*
 * Turns messages into single lines and back: space-separated fields, the text percent-encoded so
 * it holds no space or newline, and decode checks the kind letter.
 */
#include "plugins/djvu/protocol/converterprotocol.h"

#include <QList>

namespace ConverterProtocol {

QByteArray encode(const Message& message)
{
    return QByteArray(1, char(message.kind)) + ' ' + QByteArray::number(message.number) + ' '
        + QByteArray::number(message.total) + ' ' + message.text.toUtf8().toPercentEncoding()
        + '\n';
}

bool decode(QByteArray line, Message* message)
{
    line = line.trimmed();
    const QList<QByteArray> fields = line.split(' ');
    // Three fields is an empty text: its trailing space is removed by trimming. Percent-encoding
    // never yields a space, so text never adds fields.
    if (fields.size() < 3 || fields.size() > 4 || fields.at(0).size() != 1)
        return false;
    const char kind = fields.at(0).at(0);
    switch (Kind(kind)) {
    case Kind::Started:
    case Kind::PageDone:
    case Kind::PageDamaged:
    case Kind::ImageWritten:
    case Kind::Finished:
    case Kind::Failed:
        break;
    default:
        return false;
    }
    bool numberRead = false;
    bool totalRead = false;
    // Message is filled even when a number fails to parse; only the result tells.
    message->kind = Kind(kind);
    message->number = fields.at(1).toInt(&numberRead);
    message->total = fields.at(2).toInt(&totalRead);
    message->text = fields.size() == 4
        ? QString::fromUtf8(QByteArray::fromPercentEncoding(fields.at(3)))
        : QString();
    return numberRead && totalRead;
}

} // namespace ConverterProtocol
