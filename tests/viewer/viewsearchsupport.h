#pragma once

#include "tests/support/pdfbuilder.h"
#include "tests/viewer/pageitems.h"

#include <optional>

#include <QList>
#include <QModelIndex>
#include <QPair>
#include <QPointF>
#include <QRectF>
#include <QString>

namespace zelmora {

class DocumentView;
class SearchTask;
class SearchView;

namespace Test {

// Documents with known words on known pages for the document view's search, and what a test
// reads back from the view and the search model. Positions are page points from the top-left
// corner, y down; pages are 1-based.

// A word set in Helvetica with its baseline starting at `origin`.
struct PlacedWord
{
    int page = 1;
    QPointF origin;
    qreal fontSize = 12.0;
    QString text;

    // Whether a match rectangle reported by the page's search covers this word.
    bool isMatchedBy(int resultPage, const QRectF& rect) const;
};

// Ten Letter pages, a line of filler on each; "alpha" twice on page 2, once on page 3 and once
// on page 7, in the order the page's search lists them.
QList<PlacedWord> alphaWords();
PdfBuilder wordsDocument();

// Pages dense with text, so that a search takes a while: a few lines of `crowdedWordsPerLine`
// times "alpha" left of `crowdedColumnSplit` and as many "beta" right of it, over many lines of
// text without matches.
constexpr qreal crowdedColumnSplit = 300.0;
constexpr int crowdedLinesPerPage = 2;
constexpr int crowdedWordsPerLine = 4;
constexpr int crowdedFillerLines = 160;
constexpr int crowdedFillerColumns = 3;
PdfBuilder crowdedDocument(int pages);

// Stores whether searches run page after page on the search thread (false) or with the pages
// searched on the search task's pool (true); a view reads it whenever it starts a search.
void storeParallelSearch(bool parallel);

// The view's row of the search model; invalid when it has none.
QModelIndex viewRowOf(const SearchView* view);
// The view's results in the search model, in row order: (page, rectangle).
QList<QPair<int, QRectF>> modelResultsOf(const SearchView* view);

// The rectangle, in page points, of the view's visible result highlight.
std::optional<QRectF> visibleHighlightOf(const DocumentView& view);

// The view's search task, its child.
SearchTask* searchTaskOf(const DocumentView& view);

// Blocks the calling thread, handling no events, until the view's search has reported more than
// `progress` percent or has ended: the search's signals up to then stay queued. No other search
// may run meanwhile. False after `timeout` milliseconds.
bool waitForSearchBeyond(const DocumentView& view, int progress, int timeout = 20000);

// Starts a search and handles events until it has finished, once; false when it did not within
// five seconds.
bool searchToEnd(DocumentView& view, const QString& text, bool matchCase = false,
                 bool wholeWords = false);

} // namespace Test
} // namespace zelmora
