/*
 * Runs one text read at a time through m_watcher. read() either spawns a task on the work pool or,
 * while m_reading is set, parks the rectangle in m_waiting. onFinished() then starts the parked
 * rectangle or emits the text.
 */
#include "viewer/render/pagetextreader.h"

#include "common/workpool.h"
#include "viewer/model/page.h"
#include "viewer/render/documenthold.h"

#include <utility>

#include <QThreadPool>
#include <QtConcurrent>

namespace zelmora {

PageTextReader::PageTextReader(const Model::Page* page)
    : m_page(page)
{
    connect(&m_watcher, &QFutureWatcher<QString>::finished, this, &PageTextReader::onFinished);
}

PageTextReader::~PageTextReader()
{
    disconnect(&m_watcher, nullptr, this, nullptr);
    // A read still queued is dropped; one under way ends on its own, holding its page.
    m_watcher.cancel();
}

void PageTextReader::read(const QRectF& rect)
{
    if (m_reading) {
        m_waiting = rect;
        return;
    }
    start(rect);
}

void PageTextReader::start(const QRectF& rect)
{
    m_reading = true;
    const Model::Page* const page = m_page;
    m_watcher.setFuture(QtConcurrent::task([page, rect, hold = DocumentHold::of(page)]() {
                            return page->text(rect);
                        })
                            .onThreadPool(*workPool())
                            .withPriority(3)
                            .spawn());
}

void PageTextReader::onFinished()
{
    m_reading = false;
    // A parked rectangle supersedes the one just read, so that text is dropped unsent. The
    // exchange empties m_waiting before start().
    if (m_waiting) {
        start(*std::exchange(m_waiting, std::nullopt));
        return;
    }
    const QFuture<QString> future = m_watcher.future();
    // A future with no result gives an empty string.
    emit textRead(future.resultCount() > 0 ? future.result() : QString());
}

} // namespace zelmora
