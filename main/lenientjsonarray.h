#pragma once

#include <QByteArray>
#include <QJsonArray>

// Reads the elements of a JSON array from bytes that may be damaged, keeping every element that
// can be read: UTF-8 or, after a byte-order mark, UTF-16 or UTF-32; bytes that are not valid in
// the encoding are replaced; a cut-off array keeps its complete elements; an element that is not
// JSON is skipped; what follows the closing bracket is ignored. Any thread.
struct LenientJsonArray
{
    QJsonArray elements;
    // False when the bytes did not hold one clean array: something was replaced, skipped or
    // ignored, or there was no array at all.
    bool whole = false;

    static LenientJsonArray read(const QByteArray& bytes);
};
