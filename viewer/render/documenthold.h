#pragma once

#include <memory>

#include <QList>

namespace zelmora {

namespace Model {
class Document;
class Page;
} // namespace Model

// Keeps a document's model pages, and the document after them, alive for as long as the view that
// shows them or any job started on one of them needs them. Poppler cannot stop a text read, nor a
// render inside small forms: a job under way when its page item goes ends on its own, holding the
// page, so that nothing on the GUI thread waits for it.
//
// A hold is shared ownership of the whole document: when the last one goes, the pages are deleted
// and then the document, on the thread that let go last (the GUI thread or a pool thread).
// Thread-safe.
class DocumentHold
{
public:
    using Hold = std::shared_ptr<const void>;

    // Takes the document and its pages over; the hold returned is the owner's.
    static Hold adopt(std::unique_ptr<Model::Document> document, const QList<Model::Page*>& pages);

    // A job's hold on the document of the page, taken on the GUI thread while the page is shown.
    // Null for a page not adopted here, whose owner keeps it beyond every job started on it.
    static Hold of(const Model::Page* page);
};

} // namespace zelmora
