#include "viewer/render/textorderjob.h"

#include "common/workpool.h"
#include "viewer/model/page.h"
#include "viewer/render/documenthold.h"

#include <QPromise>
#include <QThreadPool>
#include <QtConcurrent>

namespace zelmora {

namespace {

// Runs on a pool thread. A cancel stops the page's reading where the page can stop it, and skips
// the ordering.
void buildOrder(QPromise<TextOrder>& promise, const Model::Page* page, int pageNumber,
                const std::shared_ptr<const void>& /* the page's document, held */)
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
        // A build still queued is dropped; one under way stops where the page can stop it and
        // otherwise ends on its own, holding its page.
        m_watcher->cancel();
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
                             .withArguments(m_page, m_pageNumber, DocumentHold::of(m_page))
                             .onThreadPool(*workPool())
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
