/*
 * Keeps a document and its pages alive while any hold exists. adopt wraps both in a shared Kept
 * and registers a weak pointer under each page. of looks a page up and locks the pointer, giving
 * null once the last hold is gone. s_mutex guards the registry.
 */
#include "viewer/render/documenthold.h"

#include "viewer/model/document.h"
#include "viewer/model/page.h"

#include <mutex>

#include <QHash>

namespace zelmora {

namespace {

struct Kept;

std::mutex s_mutex;
QHash<const Model::Page*, std::weak_ptr<Kept>> s_kept;

struct Kept
{
    Kept(std::unique_ptr<Model::Document> document, const QList<Model::Page*>& pages)
        : document(std::move(document))
        , pages(pages)
    { }

    // The pages go before their document.
    ~Kept()
    {
        {
            // Entries are removed under the lock before the pages are deleted.
            const std::lock_guard locker(s_mutex);
            for (const Model::Page* page : std::as_const(pages)) {
                s_kept.remove(page);
            }
        }
        qDeleteAll(pages);
        document.reset();
    }

    Q_DISABLE_COPY_MOVE(Kept)

    std::unique_ptr<Model::Document> document;
    const QList<Model::Page*> pages;
};

} // namespace

DocumentHold::Hold DocumentHold::adopt(std::unique_ptr<Model::Document> document,
                                       const QList<Model::Page*>& pages)
{
    auto kept = std::make_shared<Kept>(std::move(document), pages);
    const std::lock_guard locker(s_mutex);
    for (const Model::Page* page : pages) {
        // insert replaces any earlier entry under the same page pointer.
        s_kept.insert(page, kept);
    }
    return kept;
}

DocumentHold::Hold DocumentHold::of(const Model::Page* page)
{
    const std::lock_guard locker(s_mutex);
    // An unknown page yields an empty weak_ptr, so lock returns null.
    return s_kept.value(page).lock();
}

} // namespace zelmora
