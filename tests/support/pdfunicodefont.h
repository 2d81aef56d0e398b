#pragma once

#include "tests/support/pdfsyntax.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace zelmora::Test {

// A Helvetica font whose single-byte codes a /ToUnicode map turns into arbitrary code points, so
// that text extracts as any Unicode, characters beyond the Basic Multilingual Plane included.
//
// Printable ASCII keeps its own code, glyph and width. Every other code point is given the next
// free code from 128 on the first time it is written, and draws whatever glyph WinAnsiEncoding
// has for that code, `otherWidth` thousandths of the size wide. There are 128 such codes per
// file; code points beyond them are written as "?".
class PdfUnicodeFont
{
public:
    static constexpr int otherWidth = 556;

    // The codes of `text`, one per code point, as a PDF hex string.
    QByteArray encode(const QString& text);

    // The font dictionary; its /ToUnicode stream is added to `objects`.
    QByteArray fontObject(PdfObjectTable& objects) const;

    // Advance width of `text` in points, as Poppler measures it in this font.
    static qreal textWidth(const QString& text, qreal fontSize);

private:
    int code(char32_t codePoint);

    // The code point of code 128 + index.
    QList<char32_t> m_codePoints;
};

} // namespace zelmora::Test
