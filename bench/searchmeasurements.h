#pragma once

#include <QString>

namespace zelmora {

class DocumentView;

namespace Bench {

class BenchDocuments;
class DrawnPages;

// One search through the document view, from startSearch until searchFinished.
struct ViewSearch
{
    double seconds = -1.0;
    // Until the highlight marks the first result, and until the pages then shown are drawn.
    double firstShown = -1.0;
    double firstDrawn = -1.0;
    // The longest gap between ticks of a 1 ms timer on the GUI thread while the search ran.
    double longestStall = 0.0;
    int matches = 0;
};

// Clears the view's results, shows its first page and searches it for `text`, ignoring case.
// The view must have a document open and be shown; `drawnPages` watches it. Negative seconds
// when the search did not finish within the timeout or no highlight was found.
ViewSearch measureViewSearch(DocumentView& view, DrawnPages& drawnPages, const QString& text,
                             int timeoutMilliseconds);

// Every page searched for `text` with Poppler's IgnoreCase flag, all matches of a page at once,
// one page after another on this thread, from the first page on.
struct PopplerSearch
{
    double seconds = -1.0;
    // Until the first page with a match has been searched.
    double firstMatch = -1.0;
    int matches = 0;
};

PopplerSearch measurePopplerSearch(const BenchDocuments& documents, const QString& text);

} // namespace Bench

} // namespace zelmora
