#pragma once

#include <QString>

namespace zelmora::Bench {

// What a converted PDF file holds, as Poppler's command-line tools read it: its size, its pages
// and the words that pdftotext finds on page 2, the measure of whether a hidden text layer
// survived the conversion (an image-only PDF has none).
struct PdfFacts
{
    qint64 bytes = -1;
    int pages = -1;
    int pageTwoWords = -1;

    // Negative figures, with a message on standard error, for what cannot be read.
    static PdfFacts read(const QString& pdfPath);
};

} // namespace zelmora::Bench
