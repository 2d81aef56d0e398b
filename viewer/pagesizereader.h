#pragma once

#include <atomic>
#include <memory>

#include <QFutureWatcher>
#include <QList>
#include <QObject>
#include <QSizeF>

namespace zelmora {

namespace Model {
class Page;
} // namespace Model

// Reads the sizes of a run of a document's pages behind the GUI thread's back: chunk by chunk on
// the program's work pool at the lowest priority, so that renders go first, and hands them over
// in one list once every page of the run is read.
//
// Owned by its QObject parent. start, cancel and the signal belong to the GUI thread; a chunk runs
// on a pool thread and touches only its pages, whose document it holds (DocumentHold); pages that
// no view adopted must outlive their chunks. Page indices are 0-based.
class PageSizeReader : public QObject
{
    Q_OBJECT

public:
    // Pages read by one task before the GUI thread queues the next.
    static constexpr int chunkSize = 128;

    explicit PageSizeReader(QObject* parent = nullptr);
    ~PageSizeReader() override;

    // Reads pages[first] to the last page, after canceling a run in progress.
    void start(const QList<Model::Page*>& pages, int first);
    // Stops the run without waiting for its chunk, which holds its pages' document until it ends;
    // no signal of it follows.
    void cancel();
    bool isRunning() const { return m_watcher != nullptr; }

signals:
    // The sizes in points of pages first, first + 1 and so on.
    void sizesRead(int first, const QList<QSizeF>& sizes);

private:
    void startChunk();
    void onChunkFinished();
    void retireWatcher();

    QList<Model::Page*> m_pages;
    int m_first = 0;
    QList<QSizeF> m_sizes;
    // A child replaced for every chunk; one retired is disconnected first, so that the queued
    // finish of a canceled chunk reaches nobody.
    QFutureWatcher<QList<QSizeF>>* m_watcher = nullptr;
    // Written by the GUI thread, read by the chunk between pages; each run has its own.
    std::shared_ptr<std::atomic_bool> m_canceled;
};

} // namespace zelmora
