#include "viewer/textcheck.h"

#include "common/workpool.h"
#include "viewer/model/page.h"
#include "viewer/render/documenthold.h"

#include <algorithm>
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
        // A glyph on the page that is not blank, as the text of the whole page would hold it.
        const QRectF whole(QPointF(), page->size());
        const QList<Model::TextCharacter> characters = page->characters(shouldStop);
        if (std::any_of(characters.cbegin(), characters.cend(),
                        [&whole](const Model::TextCharacter& character) {
                            return character.hasRect && character.rect.intersects(whole)
                                && !character.text.trimmed().isEmpty();
                        })) {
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
        QtConcurrent::task([pages,
                            hold = pages.isEmpty()
                                ? nullptr
                                : DocumentHold::of(pages.constFirst())](QPromise<bool>& promise) {
            promise.addResult(anyPageHasText(pages, [&promise]() { return promise.isCanceled(); }));
        })
            .onThreadPool(*workPool())
            .spawn());
}

void TextCheck::cancel()
{
    if (m_watcher == nullptr) {
        return;
    }
    disconnect(m_watcher, nullptr, this, nullptr);
    // A check still queued is dropped; one under way stops where its page can stop reading and
    // otherwise ends on its own, holding its pages.
    m_watcher->cancel();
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
