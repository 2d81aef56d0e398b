#pragma once

#include "viewer/model/page.h"

#include <atomic>

#include <QList>
#include <QRectF>
#include <QString>
#include <QThread>
#include <QThreadPool>

namespace zelmora {

// Searches all pages of a document for a text on a thread of its own, page after page from a
// given page on, wrapping around to the first page; optionally the pages are searched on Qt's
// global thread pool while this thread hands out their results in the same order. The owning
// document view reuses one task for all its searches.
//
// Runs: every start() begins a new run and hands out its number, one higher than the last. Each
// signal carries the number of the run that emitted it, as its last argument, and currentRun()
// tells the latest one. Signals reach the GUI thread queued, so signals of an earlier run can
// still arrive after a new run has started; a receiver accepts a signal only while its number is
// currentRun(). runFinished() is the end of a run for such receivers: QThread::finished, which
// follows it, carries no number and cannot be told apart across runs.
//
// Ownership: the task is a child of its view and lives in the GUI thread. It does not own the
// pages; the view keeps them alive until the run has finished (cancel(), then QThread::wait()).
//
// Threading: start(), cancel() and the getters belong to the GUI thread; run() executes on the
// task's thread, which writes the progress and emits the signals; in parallel mode pool threads
// call the pages' search. The cancel flag and the progress are atomic; the pages, text and flags
// are written by start() before the thread starts and only read while it runs.
//
// Coordinates: page indices in signals are 0-based; match rectangles are page points, as
// Model::Page::search gives them.
class SearchTask : public QThread
{
    Q_OBJECT

public:
    explicit SearchTask(QObject* parent = nullptr);
    // Cancels a run still going and waits for it.
    ~SearchTask() override;

    const QString& text() const { return m_text; }
    bool matchCase() const { return m_matchCase; }
    bool wholeWords() const { return m_wholeWords; }
    // Percent of the pages done; 0 while idle.
    int progress() const { return m_progress.load(std::memory_order_relaxed); }
    // Whether the last run was cancelled; kept until the next start().
    bool wasCanceled() const { return m_canceled.load(std::memory_order_relaxed) != 0; }
    // Number of the latest run; 0 before the first.
    int currentRun() const { return m_run; }
    // Where parallel searches run: a pool of the task's own, not the global one, because Qt's
    // painting splits large fills over the global pool and waits for them; a search holding all
    // of its threads would freeze the window until it ended.
    QThreadPool* threadPool() { return &m_threadPool; }

signals:
    // After each page's results.
    void progressChanged(int progress, int run);
    // The matches of one page, also when there are none; index is the page's 0-based index.
    void resultsReady(int index, const QList<QRectF>& results, int run);
    // The run's last signal, also after a cancel.
    void runFinished(int run);

public slots:
    // beginAtPage is 1-based; values outside the pages wrap around. A run still going is
    // cancelled and awaited first. Returns the new run's number.
    int start(const QList<Model::Page*>& pages, const QString& text, bool matchCase,
              bool wholeWords, int beginAtPage = 1, bool parallelExecution = false);
    // Takes effect between pages; does not wait.
    void cancel();

protected:
    void run() override;

private:
    bool isCanceled() const { return m_canceled.load(std::memory_order_relaxed) != 0; }
    void searchSequentially(const QList<const Model::Page*>& order, int first, int run);
    void searchInParallel(const QList<const Model::Page*>& order, int first, int run);
    void reportPage(int position, const QList<QRectF>& results, int count, int first, int run);

    std::atomic_int m_canceled {0};
    std::atomic_int m_progress {0};
    QList<Model::Page*> m_pages;
    QString m_text;
    bool m_matchCase = false;
    bool m_wholeWords = false;
    int m_beginAtPage = 1;
    bool m_parallelExecution = false;
    int m_run = 0;
    QThreadPool m_threadPool;
};

} // namespace zelmora
