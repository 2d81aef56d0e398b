#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

namespace zelmora::Bench {

// The measurements of the view benchmark that run in a child process of its own, so that each
// starts with its own settings, its own number of Poppler instances and its own peak memory.
// Each shows document views of `viewSize`, reports its figures with reportFigure and returns the
// exit code of the process. GUI thread only.

// Times opening each file until its first page is drawn (figures "drawn.N" and "open.N" for the
// Nth file from 0, the best of `rounds`), after an untimed opening of the last file that reports
// the resolution of its first page ("resolution").
int runOpeningChild(const QStringList& filePaths, const QSize& viewSize, int rounds);

// Searches the whole file for the text, ignoring case, in the search mode of the process's
// settings: "seconds", "shown" and "drawn" (the best of `rounds`), "stall" (the longest of all),
// "matches", and the peak memory in KiB once the first page was drawn ("baseKiB") and at the
// end ("peakKiB").
int runSearchChild(const QString& filePath, const QString& text, const QSize& viewSize, int rounds);

// Pages through the file once, with the prefetching of the process's settings: "seconds",
// "resolutions" (one per page turned to), "baseKiB" and "peakKiB".
int runPagingChild(const QString& filePath, const QSize& viewSize);

// Goes through the whole file once, by `pass`: a search for the text in the search mode of the
// process's settings, which uses every Poppler instance in parallel mode, or paging with
// prefetching. Then leaves the view idle for `idleSeconds` with its event loop running: the heap
// in use right after the pass ("passHeapKiB") and at the end of each idle second ("heapKiB", a
// list), and the resident memory after malloc_trim right after the pass and at the end
// ("passTrimmedKiB", "idleTrimmedKiB").
int runIdleChild(const QString& filePath, const QString& pass, const QString& text,
                 const QSize& viewSize, int idleSeconds);

} // namespace zelmora::Bench
