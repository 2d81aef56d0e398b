#pragma once

#include <memory>

#include <QString>

struct ddjvu_context_s;
struct ddjvu_document_s;

class DjvuPage;

// One DjVu document opened with libdjvulibre's decoding API, with a decoding context of its own.
//
// A context's message queue must be drained by the thread that waits on it, so each converting
// thread opens the document for itself: an object is used by one thread at a time, and its pages
// must be released before it.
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

    // Waits for the next messages of the context and handles them; the library's error messages
    // are kept for the next failure report.
    void waitForMessages();
    // The library's own words for the last failure, or empty.
    QString lastLibraryError() const { return m_libraryError; }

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

    std::unique_ptr<ddjvu_context_s, ContextRelease> m_context;
    std::unique_ptr<ddjvu_document_s, DocumentRelease> m_document;
    int m_pageCount = 0;
    QString m_libraryError;
};
