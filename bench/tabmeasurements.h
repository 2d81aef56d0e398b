#pragma once

#include <QList>
#include <QString>

class DocumentTabWidget;

namespace zelmora::Bench {

class BenchDocuments;

// The thumbnail panel of a shown document tab scrolled from top to bottom, a screen at a time,
// each step waiting until the thumbnails in sight are drawn.
struct ThumbnailScroll
{
    double seconds = -1.0;
    double longestStall = 0.0;
    int steps = 0;
    // 0-based pages whose thumbnails were in sight at some step.
    QList<int> pagesInSight;
    // Renders finished while scrolling; the document view itself stands still meanwhile.
    int rendersFinished = 0;
    // Thumbnails found drawn that were never in sight.
    int drawnOutOfSight = 0;
    // Width of a thumbnail in pixels.
    int thumbnailWidth = 0;
};

ThumbnailScroll measureThumbnailScroll(DocumentTabWidget& tab);

// The same pages rendered by Poppler directly to images of the thumbnails' width, one after
// another on this thread.
double measurePopplerThumbnails(const BenchDocuments& documents, const QList<int>& pages,
                                int width);

// A search through the tab with its results page shown, from startSearch until the view's
// search has finished and the results table holds a row per result, with the rows in sight
// showing their own texts.
struct ResultsSearch
{
    double finished = -1.0;
    double tableComplete = -1.0;
    double longestStall = 0.0;
    int rows = 0;
    int rowsInSight = 0;
    int textsInSight = 0;
    // One rebuild of the whole table from the model, every row read with its texts, as a single
    // step of the GUI thread.
    double wholeRebuild = -1.0;
};

ResultsSearch measureResultsSearch(DocumentTabWidget& tab, const QString& text, int timeoutSeconds);

} // namespace zelmora::Bench
