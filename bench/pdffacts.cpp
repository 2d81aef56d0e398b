/*
 * Reads a PDF's facts by running Poppler's pdfinfo and pdftotext through runTool and parsing what
 * they print. read first checks that the path is a file, then takes the size from the file system
 * and asks each tool in turn. Each helper returns -1 for a failed run or unparsable output, so one
 * failure leaves the other figures intact.
 */
#include "bench/pdffacts.h"

#include "bench/toolrun.h"

#include <cstdio>

#include <QFileInfo>
#include <QRegularExpression>

namespace zelmora::Bench {

namespace {

int pageCount(const QString& pdfPath)
{
    const ToolRun info
        = runTool(QStringLiteral("pdfinfo"), {pdfPath}, describingToolTimeoutSeconds);
    // MultilineOption lets ^ and $ match at every line, so only a line holding just "Pages:",
    // spaces and digits counts.
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)$"),
                                                             QRegularExpression::MultilineOption)
                                              .match(QString::fromUtf8(info.output));
    return info.succeeded && match.hasMatch() ? match.captured(1).toInt() : -1;
}

int wordsOnPageTwo(const QString& pdfPath)
{
    // -f 2 -l 2 limits extraction to page 2, and "-" sends the text to standard output.
    const ToolRun text = runTool(QStringLiteral("pdftotext"),
                                 {QStringLiteral("-f"), QStringLiteral("2"), QStringLiteral("-l"),
                                  QStringLiteral("2"), pdfPath, QStringLiteral("-")},
                                 describingToolTimeoutSeconds);
    if (!text.succeeded) {
        return -1;
    }
    // Words are runs of non-whitespace, so "a  b\n" counts as two.
    return int(QString::fromUtf8(text.output)
                   .split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)
                   .size());
}

} // namespace

PdfFacts PdfFacts::read(const QString& pdfPath)
{
    PdfFacts facts;
    const QFileInfo file(pdfPath);
    if (!file.isFile()) {
        std::fprintf(stderr, "%s is missing\n", qPrintable(pdfPath));
        return facts;
    }
    facts.bytes = file.size();
    facts.pages = pageCount(pdfPath);
    facts.pageTwoWords = wordsOnPageTwo(pdfPath);
    return facts;
}

} // namespace zelmora::Bench
