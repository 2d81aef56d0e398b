#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include <QString>

struct ddjvu_context_s;
struct ddjvu_document_s;

class DjvuPage;

// One DjVu document opened with libdjvulibre's decoding API, with a decoding context of its own.
//
// Thread-safe after open(): several threads decode pages at once, each page in a decoding thread
// of the library's own, and whichever thread waits drains the context's message queue. One
// document serves all of them because the library shares an open file among the documents made
// from it, unguarded; two documents of one file read on two threads corrupt each other. Pages
// must be released before the document.
class DjvuDocument
{
public:
    // Null, with a message for the user in error, when the file cannot be opened or is not a
    // DjVu document the library can read.
    static std::unique_ptr<DjvuDocument> open(const QString& filePath, QString* error);

    ~DjvuDocument();

    int pageCount() const { return m_pageCount; }

    // The page decoded in full and ready to render (pageIndex counts from 0); null, with a
    // message in error, when its data is missing or damaged.
    std::unique_ptr<DjvuPage> decodePage(int pageIndex, QString* error);

    ddjvu_document_s* handle() const { return m_document.get(); }

    // Handles the context's messages until done() holds; done() is asked with the document's
    // lock held, after each batch of messages.
    void waitUntil(const std::function<bool()>& done);

private:
    struct ContextRelease
    {
        void operator()(ddjvu_context_s* context) const;
    };
    struct DocumentRelease
    {
        void operator()(ddjvu_document_s* document) const;
    };

    DjvuDocument() = default;

    // Called on the library's threads whenever it posts a message.
    static void onMessagePosted(ddjvu_context_s* context, void* document);
    // Pops every message waiting; the caller holds m_lock.
    void handleMessages();
    // The library's own words for its last error, or empty.
    QString libraryError();

    std::unique_ptr<ddjvu_context_s, ContextRelease> m_context;
    std::unique_ptr<ddjvu_document_s, DocumentRelease> m_document;
    int m_pageCount = 0;
    std::mutex m_lock;
    std::condition_variable m_messagePosted;
    QString m_libraryError;
};
