#pragma once

#include <QString>

namespace zelmora::Bench {

// The parts of the view benchmark as the parent process runs them: each starts child processes
// of this program for the document view, once with the pool of Poppler instances and once with
// one instance, measures Poppler called directly itself, and prints a table with the goals.
// False, with a message on standard error, on failure. GUI thread only.

// Opening until the first page is drawn, on the file cut and repeated to several lengths by
// qpdf, with the cost per page; `rounds` per length and side, the best counts.
bool reportOpening(const QString& filePath, int pageCount, int rounds);

// Searching the whole file, sequentially and in parallel, with the speed-ups, the longest stall
// of the GUI thread and the peak memory; `rounds` per row, the best counts.
bool reportSearch(const QString& filePath, const QString& text, int rounds);

// Paging through the first `pages` pages of the file with prefetching on, against a Poppler loop
// that renders the same pages at the same resolutions, with the peak memory. A positive
// `prefetchTimeout` replaces the view's default delay before it prefetches, in milliseconds.
bool reportPaging(const QString& filePath, int pageCount, int pages, int prefetchTimeout);

// The heap in use and the trimmed resident memory after a parallel search of the whole file and
// while the view then stays idle for `idleSeconds`.
bool reportIdle(const QString& filePath, const QString& pass, const QString& text, int idleSeconds);

} // namespace zelmora::Bench
