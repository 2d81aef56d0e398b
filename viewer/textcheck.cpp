#include "viewer/textcheck.h"

#include "viewer/model/page.h"

#include <utility>

#include <QPromise>
#include <QThreadPool>
#include <QtConcurrent>

namespace zelmora {

bool anyPageHasText(const QList<Model::Page*>& pages, const std::function<bool()>& shouldStop)
{
    for (const Model::Page* page : pages) {
        if (shouldStop && shouldStop()) {
            return false;
        }
        if (!page->textFromTextBoxes(QRectF(QPointF(), page->size())).isEmpty()) {
            return true;
        }
    }
    return false;
}

TextCheck::TextCheck(QObject* parent)
    : QObject(parent)
{ }

TextCheck::~TextCheck()
{
    cancel();
}

void TextCheck::start(const QList<Model::Page*>& pages)
{
    cancel();
    m_watcher = new QFutureWatcher<bool>(this);
    connect(m_watcher, &QFutureWatcher<bool>::finished, this, &TextCheck::onFinished);
    m_watcher->setFuture(
        QtConcurrent::task([pages](QPromise<bool>& promise) {
            promise.addResult(anyPageHasText(pages, [&promise]() { return promise.isCanceled(); }));
        })
            .onThreadPool(*QThreadPool::globalInstance())
            .spawn());
}

void TextCheck::cancel()
{
    if (m_watcher == nullptr) {
        return;
    }
    disconnect(m_watcher, nullptr, this, nullptr);
    // A check still queued is dropped: waiting for it would run it here, on the GUI thread.
    m_watcher->cancel();
    m_watcher->waitForFinished();
    m_watcher->deleteLater();
    m_watcher = nullptr;
}

void TextCheck::onFinished()
{
    QFutureWatcher<bool>* const watcher = std::exchange(m_watcher, nullptr);
    const QFuture<bool> future = watcher->future();
    watcher->deleteLater();
    if (!future.isCanceled() && future.resultCount() > 0) {
        emit finished(future.result());
    }
}

} // namespace zelmora
