/*
 * Reads page sizes through a chain of pool tasks driven from the GUI thread. start resets the run,
 * and startChunk gives the next chunkSize pages to a task. Each finished signal appends that
 * chunk's sizes, then either starts the next chunk or emits the whole list. The size of m_sizes is
 * both the result so far and the cursor into m_pages.
 */
#include "viewer/pagesizereader.h"

#include "common/workpool.h"
#include "viewer/model/page.h"
#include "viewer/render/documenthold.h"

#include <QtConcurrent>

namespace zelmora {

PageSizeReader::PageSizeReader(QObject* parent)
    : QObject(parent)
{ }

PageSizeReader::~PageSizeReader()
{
    cancel();
}

void PageSizeReader::start(const QList<Model::Page*>& pages, int first)
{
    cancel();
    // A first index out of range, which includes any value for an empty list, leaves nothing
    // running and emits nothing.
    if (first < 0 || first >= pages.size()) {
        return;
    }
    m_pages = pages;
    m_first = first;
    m_sizes.clear();
    m_sizes.reserve(pages.size() - first);
    m_canceled = std::make_shared<std::atomic_bool>(false);
    startChunk();
}

void PageSizeReader::cancel()
{
    if (m_watcher != nullptr) {
        // The chunk under way stops before its next page, holding its pages until then.
        m_canceled->store(true);
        retireWatcher();
    }
    m_pages.clear();
    m_sizes.clear();
}

void PageSizeReader::startChunk()
{
    // Example: with first 10, 300 pages and 128 sizes already read, this chunk covers pages 138 to
    // 265.
    const int from = m_first + int(m_sizes.size());
    const int to = qMin(from + chunkSize, int(m_pages.size()));
    const QList<Model::Page*> chunk = m_pages.mid(from, to - from);
    const std::shared_ptr<std::atomic_bool> canceled = m_canceled;

    retireWatcher();
    m_watcher = new QFutureWatcher<QList<QSizeF>>(this);
    connect(m_watcher, &QFutureWatcherBase::finished, this, &PageSizeReader::onChunkFinished);
    m_watcher->setFuture(
        QtConcurrent::task([chunk, canceled, hold = DocumentHold::of(chunk.constFirst())]() {
            QList<QSizeF> sizes;
            sizes.reserve(chunk.size());
            for (const Model::Page* page : chunk) {
                // A canceled chunk returns fewer sizes than its pages. Its result is never
                // appended, because its watcher was disconnected first.
                if (canceled->load()) {
                    break;
                }
                sizes.append(page->size());
            }
            return sizes;
        })
            .onThreadPool(*workPool())
            .withPriority(0)
            .spawn());
}

void PageSizeReader::onChunkFinished()
{
    m_sizes.append(m_watcher->result());
    // Uses the same cursor as startChunk, so the next chunk begins just after the sizes read so
    // far.
    if (m_first + m_sizes.size() < m_pages.size()) {
        startChunk();
        return;
    }
    retireWatcher();
    m_pages.clear();
    // std::exchange gives the list to the signal and leaves m_sizes empty for the next run.
    emit sizesRead(m_first, std::exchange(m_sizes, {}));
}

void PageSizeReader::retireWatcher()
{
    if (m_watcher != nullptr) {
        // Once disconnected, a finish that is already queued for this watcher no longer reaches
        // onChunkFinished.
        m_watcher->disconnect(this);
        // It may be the sender of the slot that runs now.
        m_watcher->deleteLater();
        m_watcher = nullptr;
    }
}

} // namespace zelmora
