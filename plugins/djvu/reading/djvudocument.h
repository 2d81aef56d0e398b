#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include <QCoreApplication>
#include <QString>

struct ddjvu_context_s;
struct ddjvu_document_s;

class DjvuFileData;
class DjvuPage;

// One DjVu document opened with libdjvulibre's decoding API, with a decoding context of its own.
//
// The library is handed the document's bytes rather than its path: it shares a file opened by
// path among all its documents of that file, unguarded, so that two decoders of one file on two
// threads corrupt each other, and one decoder shared by many threads makes them queue for its
// data. The main file is mapped once and shared by every copy(); the files of an indirect
// document are mapped as the library asks for them, from the main file's folder only (links
// leading out of it are refused). Every file is handed over in pieces, and the main file no
// further once the library has given up on it.
//
// Thread-safe: several threads may decode pages at once, each page in a decoding thread of the
// library's own, and whichever thread waits drains the context's message queue. Pages must be
// released before the document.
class DjvuDocument
{
    Q_DECLARE_TR_FUNCTIONS(DjvuDocument)

public:
    // Null, with a message for the user in error, when the file cannot be read or is not a DjVu
    // document the library can read.
    static std::unique_ptr<DjvuDocument> open(const QString& filePath, QString* error);
    // Another decoder of the same bytes, for another thread; null when it cannot be made.
    std::unique_ptr<DjvuDocument> copy(QString* error) const;

    ~DjvuDocument();

    // Bytes of the main file, which every copy holds once more in the library.
    qint64 size() const;

    int pageCount() const { return m_pageCount; }

    // The page decoded in full and ready to render (pageIndex counts from 0); null, with a
    // message in error, when its data is missing or damaged.
    std::unique_ptr<DjvuPage> decodePage(int pageIndex, QString* error);

    // What a page's INFO chunk says, read without decoding the page.
    struct PageInfo
    {
        int width = 0;
        int height = 0;
        int dpi = 0;
    };
    // False when the page's INFO chunk cannot be read.
    bool readPageInfo(int pageIndex, PageInfo* info);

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

    DjvuDocument(const QString& filePath, std::shared_ptr<const DjvuFileData> data);

    // Starts the library's decoder and waits until the document's structure is known.
    bool start(QString* error);

    // Called on the library's threads whenever it posts a message.
    static void onMessagePosted(ddjvu_context_s* context, void* document);
    // Pops every message waiting, giving the library the data it asks for; the caller holds
    // m_lock. Only messages announced by onMessagePosted are looked for, unless lookAnyway.
    void handleMessages(bool lookAnyway);
    void supplyStream(int stream, const char* name);
    // The library's own words for its last error, or empty.
    QString libraryError();

    const QString m_filePath;
    const std::shared_ptr<const DjvuFileData> m_data;
    std::unique_ptr<ddjvu_context_s, ContextRelease> m_context;
    std::unique_ptr<ddjvu_document_s, DocumentRelease> m_document;
    int m_pageCount = 0;
    // Guards the message queue and the library's answers read after handling it.
    std::mutex m_lock;
    // Guards only the count of posted messages, so that the library's threads can take it while
    // they hold locks of their own: a thread never calls the library while holding it.
    std::mutex m_signalLock;
    unsigned long m_postedMessages = 0;
    // Messages taken off the queue; guarded by m_lock.
    unsigned long m_handledMessages = 0;
    std::condition_variable m_messagePosted;
    QString m_libraryError;
};
