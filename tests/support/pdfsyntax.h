#pragma once

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QString>

namespace zelmora::Test {

// Objects numbered from 1 in the order reserved; bodies may be filled in later, so that objects
// can refer to each other before all of them are written.
struct PdfObjectTable
{
    int reserve();
    int add(const QByteArray& body);
    void set(int number, const QByteArray& body);

    QList<QByteArray> bodies;
};

// The pieces of PDF syntax that PdfBuilder writes with.
namespace PdfSyntax {

QByteArray ref(int number);

// At most three decimals, without trailing zeros.
QByteArray number(qreal value);

QByteArray literalString(const QByteArray& bytes);

// ASCII as a literal string, anything else as UTF-16BE with a byte-order mark.
QByteArray textString(const QString& text);

// A stream object; `dictionary` holds extra entries besides /Length.
QByteArray stream(const QByteArray& data, const QByteArray& dictionary = {});

// A PDF rectangle [left bottom right top] for an area measured from the top of a page.
QByteArray rectangle(const QRectF& area, qreal pageHeight);

// A whole file of the objects, with its cross-reference table; `info` 0 writes no /Info.
QByteArray file(const PdfObjectTable& objects, int catalog, int info = 0);

} // namespace PdfSyntax

} // namespace zelmora::Test
