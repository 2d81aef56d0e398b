#pragma once

#include <optional>
#include <vector>

#include <QSize>
#include <QString>

namespace zelmora::Bench {

// One document that the opening is timed on.
struct DocumentLength
{
    QString filePath;
    int pageCount = 0;
};

// The file cut to its first `pages` pages by qpdf into `directory`. qpdf keeps the document
// catalog (outline, page labels) of the file. Empty, with a message on standard error, when qpdf
// cannot be run or fails.
std::optional<DocumentLength> cutDocument(const QString& filePath, int pages,
                                          const QString& directory);

// The file cut to each of `cuts` pages below its page count, in full, and repeated twice, each
// written by cutDocument so that all of them pass through the same writer. Empty when one of
// them cannot be written.
std::vector<DocumentLength> documentLengths(const QString& filePath, int pageCount,
                                            const std::vector<int>& cuts, const QString& directory);

// The fastest of the rounds of one side; negative when a round failed.
struct ViewOpening
{
    // Inside DocumentView::open.
    double openCall = -1.0;
    // From calling DocumentView::open until the first page is drawn.
    double untilDrawn = -1.0;
    // Pixels per inch at which the view draws the first page.
    qreal resolution = 0.0;
};

// Shows an empty document view of `viewSize` and times opening the file in it until the pages
// it shows are drawn. The view is destroyed afterwards, so every round starts with a new one.
ViewOpening measureViewOpening(const QString& filePath, const QSize& viewSize);

// Poppler::Document::load with the model's default render hints and rendering the first page at
// `resolution`. Seconds, negative on failure.
double measurePopplerOpening(const QString& filePath, qreal resolution);

// The least-squares slope of seconds over page counts, in seconds per page.
double secondsPerPage(const std::vector<int>& pageCounts, const std::vector<double>& seconds);

} // namespace zelmora::Bench
