#include "viewer/render/textorderjob.h"

#include "viewer/model/page.h"

#include <QPromise>
#include <QThreadPool>
#include <QtConcurrent>

namespace zelmora {

namespace {

// Runs on a pool thread. A cancel stops the page's reading where the page can stop it, and skips
// the ordering.
void buildOrder(QPromise<TextOrder>& promise, const Model::Page* page, int pageNumber)
{
    const QList<Model::TextCharacter> characters
        = page->characters([&promise]() { return promise.isCanceled(); });
    if (promise.isCanceled()) {
        return;
    }
    TextOrder order;
    order.build(characters, pageNumber);
    promise.addResult(std::move(order));
}

} // namespace

TextOrderJob::TextOrderJob(const Model::Page* page, int pageNumber)
    : m_page(page)
    , m_pageNumber(pageNumber)
{ }

TextOrderJob::~TextOrderJob()
{
    if (m_watcher != nullptr) {
        disconnect(m_watcher, nullptr, this, nullptr);
        // A build still queued is dropped: waiting for it would run it here, on the GUI thread.
        m_watcher->cancel();
        m_watcher->waitForFinished();
    }
}

void TextOrderJob::start()
{
    if (m_watcher != nullptr || m_order.isValid()) {
        return;
    }
    m_watcher = new QFutureWatcher<TextOrder>(this);
    connect(m_watcher, &QFutureWatcher<TextOrder>::finished, this, &TextOrderJob::takeOrder);
    m_watcher->setFuture(QtConcurrent::task(&buildOrder)
                             .withArguments(m_page, m_pageNumber)
                             .onThreadPool(*QThreadPool::globalInstance())
                             .withPriority(0)
                             .spawn());
}

void TextOrderJob::clear()
{
    if (m_watcher != nullptr && !m_watcher->isFinished()) {
        return;
    }
    if (m_watcher != nullptr) {
        disconnect(m_watcher, nullptr, this, nullptr);
        m_watcher->deleteLater();
        m_watcher = nullptr;
    }
    m_order.clear();
}

void TextOrderJob::takeOrder()
{
    const QFuture<TextOrder> future = m_watcher->future();
    if (future.isCanceled() || future.resultCount() == 0) {
        return;
    }
    m_order = future.result();
    emit ready();
}

} // namespace zelmora
