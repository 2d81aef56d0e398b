#pragma once

#include <QString>

namespace zelmora::Bench {

// Writes a Letter-sized PDF whose every page mixes what a scanned colour magazine page holds: a
// photograph-like picture, tinted panels, coloured headings and several paragraphs of real text
// in dark ink. Converted to DjVu without --monochrome, such pages become compound pages (a JB2
// mask of the text, IW44 foreground colours and an IW44 background) that keep the text as a
// hidden text layer. The content depends only on the page number, so that every run makes the
// same file.
//
// Needs a QGuiApplication (fonts). Main thread only.
class ColourPdfWriter
{
public:
    // False, with a message on standard error, when the file cannot be written.
    static bool write(const QString& filePath, int pageCount);
};

} // namespace zelmora::Bench
