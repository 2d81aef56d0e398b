/*
 * Opens a DjVu file through the library's decoding API and decodes its pages on request. open()
 * checks the file's header itself, then builds a context and a document. Both open() and
 * decodePage() block in waitUntil(), which drains the context's messages under m_lock and sleeps
 * on a condition variable that the library's callback wakes. Error text drained there is kept and
 * appended to the messages for the user.
 */
#include "djvudocument.h"

#include "djvupage.h"

#include <chrono>
#include <libdjvu/ddjvuapi.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("DjvuDocument", text);
}

// Every DjVu file begins with an IFF "FORM" chunk, most with the "AT&T" magic before it; checking
// this first gives a clear message for a file of another kind before the library reads it.
bool hasDjvuHeader(QFile& file)
{
    const QByteArray head = file.read(8);
    return head.startsWith("AT&TFORM") || head.startsWith("FORM");
}

QString withLibraryError(const QString& message, const QString& libraryError)
{
    return libraryError.isEmpty() ? message : message + QStringLiteral("\n") + libraryError;
}

} // namespace

void DjvuDocument::ContextRelease::operator()(ddjvu_context_s* context) const
{
    ddjvu_context_release(context);
}

void DjvuDocument::DocumentRelease::operator()(ddjvu_document_s* document) const
{
    ddjvu_document_release(document);
}

std::unique_ptr<DjvuDocument> DjvuDocument::open(const QString& filePath, QString* error)
{
    const QString name = QFileInfo(filePath).fileName();
    QFile file(filePath);
    if (!file.exists()) {
        *error = tr("The file \"%1\" does not exist.").arg(name);
        return nullptr;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        *error = tr("The file \"%1\" cannot be read.").arg(name);
        return nullptr;
    }
    if (!hasDjvuHeader(file)) {
        *error = tr("The file \"%1\" is not a DjVu document.").arg(name);
        return nullptr;
    }
    // The library opens the file again by its name.
    file.close();

    std::unique_ptr<DjvuDocument> document(new DjvuDocument);
    document->m_context.reset(ddjvu_context_create("brisquel"));
    if (!document->m_context) {
        *error = tr("The DjVu library could not be started.");
        return nullptr;
    }
    // Every page is decoded once, so a large cache of decoded pages would only hold memory.
    ddjvu_cache_set_size(document->m_context.get(), 1 << 20);
    // The callback gets a raw pointer to this object, and the destructor takes it back.
    ddjvu_message_set_callback(document->m_context.get(), onMessagePosted, document.get());
    document->m_document.reset(ddjvu_document_create_by_filename_utf8(
        document->m_context.get(), filePath.toUtf8().constData(), 1));
    if (!document->m_document) {
        *error = tr("The file \"%1\" cannot be opened as a DjVu document.").arg(name);
        return nullptr;
    }
    ddjvu_document_t* const handle = document->m_document.get();
    // The page count is read only once the document's directory is decoded.
    document->waitUntil([handle] { return ddjvu_document_decoding_done(handle); });
    document->m_pageCount = ddjvu_document_get_pagenum(handle);
    // A document with no pages counts as damaged, like one with a decoding error.
    if (ddjvu_document_decoding_error(handle) || document->m_pageCount < 1) {
        *error = withLibraryError(tr("The DjVu document \"%1\" is damaged.").arg(name),
                                  document->libraryError());
        return nullptr;
    }
    return document;
}

DjvuDocument::~DjvuDocument()
{
    // The callback is cleared first because it points at this object; the members then go in
    // reverse order, the document before its context.
    if (m_context)
        ddjvu_message_set_callback(m_context.get(), nullptr, nullptr);
}

std::unique_ptr<DjvuPage> DjvuDocument::decodePage(int pageIndex, QString* error)
{
    ddjvu_page_t* page = ddjvu_page_create_by_pageno(m_document.get(), pageIndex);
    if (!page) {
        *error = tr("Page %1 cannot be read.").arg(pageIndex + 1);
        return nullptr;
    }
    waitUntil([page] { return ddjvu_page_decoding_done(page); });
    if (ddjvu_page_decoding_error(page)) {
        // The page is released here only on failure; otherwise the DjvuPage owns it.
        ddjvu_page_release(page);
        *error = withLibraryError(tr("Page %1 is damaged or missing.").arg(pageIndex + 1),
                                  libraryError());
        return nullptr;
    }
    return std::make_unique<DjvuPage>(page);
}

void DjvuDocument::waitUntil(const std::function<bool()>& done)
{
    // The wait is bounded as well, so that a message posted between handling and waiting delays
    // a page by one period at most.
    constexpr std::chrono::milliseconds period(20);
    // The lock is held while messages are handled and done() is asked; wait_for() releases it
    // while sleeping.
    std::unique_lock<std::mutex> lock(m_lock);
    for (;;) {
        handleMessages();
        if (done())
            return;
        // This wakes on a post, on a spurious wake or when the period ends; each time the loop
        // drains the queue and asks again.
        m_messagePosted.wait_for(lock, period);
    }
}

void DjvuDocument::onMessagePosted(ddjvu_context_s*, void* document)
{
    // The callback only wakes waiters; the messages are popped by a waiting thread.
    static_cast<DjvuDocument*>(document)->m_messagePosted.notify_all();
}

void DjvuDocument::handleMessages()
{
    while (const ddjvu_message_t* message = ddjvu_message_peek(m_context.get())) {
        // Each error with text replaces the last, so the newest wins; other messages are popped
        // unread.
        if (message->m_any.tag == DDJVU_ERROR && message->m_error.message)
            m_libraryError = QString::fromUtf8(message->m_error.message);
        ddjvu_message_pop(m_context.get());
    }
}

QString DjvuDocument::libraryError()
{
    // This takes m_lock itself, so it must not be called from within waitUntil()'s done().
    const std::lock_guard<std::mutex> lock(m_lock);
    return m_libraryError;
}
