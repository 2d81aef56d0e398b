#pragma once

#include "viewer/model/page.h"
#include "viewer/searchrun.h"

#include <memory>

#include <QList>
#include <QObject>
#include <QRectF>
#include <QString>

class QThreadPool;

namespace zelmora {

class SearchRelay;

// Searches all pages of a document for a text, page after page from a given page on, wrapping
// around to the first page, each search a run of its own (SearchRun) on the program's search pool;
// optionally the pages are searched on a pool of the task's own while the run hands out their
// results in the same order. The owning document view reuses one task for all its searches.
//
// Runs: every start() begins a new run and hands out its number, one higher than the last. Each
// signal carries the number of the run that emitted it, as its last argument, and currentRun()
// tells the latest one. A run cancelled or superseded is not waited for: it ends on its own, at
// its next page or where its page asks whether to stop, so its signals can still arrive after a
// new run has started; a receiver accepts a signal only while its number is currentRun().
// runFinished() is the last signal of every run, also after a cancel.
//
// Ownership: the task is a child of its view and lives in the GUI thread. It owns nothing a run
// reads: each run holds its own copy of the pages, text and flags, the pages' document and a share
// of the task's pool, so the task, the view and the pages may go while a run is inside a page. A
// run's signals reach the task through a relay for as long as the task exists, and nothing after.
//
// Threading: everything here belongs to the GUI thread, where the signals are emitted too; the
// runs execute on pool threads.
//
// Coordinates: page indices in signals are 0-based; match rectangles are page points, as
// Model::Page::search gives them.
class SearchTask : public QObject
{
    Q_OBJECT

public:
    explicit SearchTask(QObject* parent = nullptr);
    // Cancels the latest run and lets it end on its own; none of its signals arrive any more.
    ~SearchTask() override;

    const QString& text() const { return m_query.text; }
    bool matchCase() const { return m_query.matchCase; }
    bool wholeWords() const { return m_query.wholeWords; }
    // Percent of the pages done by the latest run; 0 before it begins, once it has ended and once
    // it is cancelled.
    int progress() const;
    // Whether the latest run was cancelled; kept until the next start().
    bool wasCanceled() const;
    // Number of the latest run; 0 before the first.
    int currentRun() const { return m_run; }
    // Where parallel searches run: a pool of the task's own, not the global one, because Qt's
    // painting splits large fills over the global pool and waits for them; a search holding all
    // of its threads would freeze the window until it ended. Runs keep it until they end.
    QThreadPool* threadPool() { return m_threadPool.get(); }

signals:
    // After each page's results.
    void progressChanged(int progress, int run);
    // The matches of one page, also when there are none; index is the page's 0-based index.
    void resultsReady(int index, const QList<QRectF>& results, int run);
    // The run's last signal, also after a cancel.
    void runFinished(int run);

public slots:
    // beginAtPage is 1-based; values outside the pages wrap around. A run still going is
    // cancelled and left to end on its own. Returns the new run's number.
    int start(const QList<Model::Page*>& pages, const QString& text, bool matchCase,
              bool wholeWords, int beginAtPage = 1, bool parallelExecution = false);
    // Takes effect between pages and where a page asks whether to stop; does not wait.
    void cancel();

private:
    Q_DISABLE_COPY_MOVE(SearchTask)

    const std::shared_ptr<SearchRelay> m_relay;
    const std::shared_ptr<QThreadPool> m_threadPool;
    SearchRun::Query m_query;
    int m_run = 0;
    // Null before the first start().
    std::shared_ptr<SearchRun> m_latest;
};

} // namespace zelmora
