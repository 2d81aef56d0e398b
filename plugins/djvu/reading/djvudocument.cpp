#include "plugins/djvu/reading/djvudocument.h"

#include "plugins/djvu/reading/djvufiledata.h"
#include "plugins/djvu/reading/djvupage.h"

#include <chrono>
#include <libdjvu/ddjvuapi.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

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
    std::shared_ptr<const DjvuFileData> data = DjvuFileData::open(filePath, error);
    if (!data)
        return nullptr;
    std::unique_ptr<DjvuDocument> document(new DjvuDocument(filePath, std::move(data)));
    if (!document->start(error))
        return nullptr;
    return document;
}

std::unique_ptr<DjvuDocument> DjvuDocument::copy(QString* error) const
{
    std::unique_ptr<DjvuDocument> document(new DjvuDocument(m_filePath, m_data));
    if (!document->start(error))
        return nullptr;
    return document;
}

DjvuDocument::DjvuDocument(const QString& filePath, std::shared_ptr<const DjvuFileData> data)
    : m_filePath(filePath)
    , m_data(std::move(data))
{ }

qint64 DjvuDocument::size() const
{
    return m_data->size();
}

bool DjvuDocument::start(QString* error)
{
    const QString name = QFileInfo(m_filePath).fileName();
    m_context.reset(ddjvu_context_create("brisquel"));
    if (!m_context) {
        *error = tr("The DjVu library could not be started.");
        return false;
    }
    // Every page is decoded once, so a large cache of decoded pages would only hold memory.
    ddjvu_cache_set_size(m_context.get(), 1 << 20);
    ddjvu_message_set_callback(m_context.get(), onMessagePosted, this);
    m_document.reset(ddjvu_document_create(m_context.get(), nullptr, 0));
    if (!m_document) {
        *error = tr("The file \"%1\" cannot be opened as a DjVu document.").arg(name);
        return false;
    }
    ddjvu_document_t* const handle = m_document.get();
    waitUntil([handle] { return ddjvu_document_decoding_done(handle); });
    m_pageCount = ddjvu_document_get_pagenum(handle);
    if (ddjvu_document_decoding_error(handle) || m_pageCount < 1) {
        *error = withLibraryError(tr("The DjVu document \"%1\" is damaged.").arg(name),
                                  libraryError());
        return false;
    }
    return true;
}

DjvuDocument::~DjvuDocument()
{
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
        ddjvu_page_release(page);
        *error = withLibraryError(tr("Page %1 is damaged or missing.").arg(pageIndex + 1),
                                  libraryError());
        return nullptr;
    }
    return std::make_unique<DjvuPage>(page);
}

bool DjvuDocument::readPageInfo(int pageIndex, PageInfo* info)
{
    ddjvu_pageinfo_t read {};
    ddjvu_status_t status = DDJVU_JOB_NOTSTARTED;
    waitUntil([&] {
        status = ddjvu_document_get_pageinfo(m_document.get(), pageIndex, &read);
        return status >= DDJVU_JOB_OK;
    });
    if (status != DDJVU_JOB_OK)
        return false;
    *info = {read.width, read.height, read.dpi};
    return true;
}

void DjvuDocument::waitUntil(const std::function<bool()>& done)
{
    // A safety net only: every posted message ends the wait at once.
    constexpr std::chrono::milliseconds period(200);
    bool quiet = false;
    for (;;) {
        unsigned long seen = 0;
        {
            const std::lock_guard<std::mutex> signal(m_signalLock);
            seen = m_postedMessages;
        }
        {
            const std::lock_guard<std::mutex> lock(m_lock);
            handleMessages(quiet);
            if (done())
                return;
        }
        std::unique_lock<std::mutex> signal(m_signalLock);
        quiet = !m_messagePosted.wait_for(signal, period, [&] { return m_postedMessages != seen; });
    }
}

void DjvuDocument::onMessagePosted(ddjvu_context_s*, void* document)
{
    auto* const self = static_cast<DjvuDocument*>(document);
    {
        const std::lock_guard<std::mutex> signal(self->m_signalLock);
        ++self->m_postedMessages;
    }
    self->m_messagePosted.notify_all();
}

void DjvuDocument::handleMessages(bool lookAnyway)
{
    // The library's look at an empty queue sleeps for a moment (a timed wait that has already
    // expired, rounded up by the system's timer slack), which between the several looks of every
    // page held each converting thread off its processor for a share of its time. The queue is
    // looked at only while messages are known to be in it, and after a wait that no message
    // ended, in case one came unannounced.
    for (;; lookAnyway = false) {
        if (!lookAnyway) {
            const std::lock_guard<std::mutex> signal(m_signalLock);
            if (m_handledMessages == m_postedMessages)
                return;
        }
        const ddjvu_message_t* message = ddjvu_message_peek(m_context.get());
        if (!message) {
            // Announced, then dropped by the library.
            const std::lock_guard<std::mutex> signal(m_signalLock);
            m_handledMessages = m_postedMessages;
            return;
        }
        if (message->m_any.tag == DDJVU_ERROR && message->m_error.message)
            m_libraryError = QString::fromUtf8(message->m_error.message);
        else if (message->m_any.tag == DDJVU_NEWSTREAM)
            supplyStream(message->m_newstream.streamid, message->m_newstream.name);
        ddjvu_message_pop(m_context.get());
        ++m_handledMessages;
    }
}

void DjvuDocument::supplyStream(int stream, const char* name)
{
    ddjvu_document_t* const handle = m_document.get();
    const auto write = [handle, stream](const char* data, qint64 size) {
        ddjvu_stream_write(handle, stream, data, static_cast<unsigned long>(size));
        // A document the library has given up on needs no more of its bytes.
        return stream != 0 || ddjvu_document_decoding_status(handle) < DDJVU_JOB_FAILED;
    };
    if (stream == 0) {
        m_data->feed(write);
        ddjvu_stream_close(handle, 0, 0);
        return;
    }
    // A part of an indirect document: a file beside the main one, named by the document itself,
    // so a name or a link that would lead out of that folder is refused.
    const QString fileName = QString::fromUtf8(name ? name : "");
    const QDir folder = QFileInfo(m_filePath).dir();
    const QFileInfo part(folder.filePath(fileName));
    QString partError;
    std::shared_ptr<const DjvuFileData> data;
    if (!fileName.isEmpty() && !fileName.contains(QLatin1Char('/'))
        && !fileName.contains(QLatin1Char('\\')) && fileName != QLatin1String("..") && part.exists()
        && QFileInfo(part.canonicalFilePath()).dir() == QDir(folder.canonicalPath()))
        data = DjvuFileData::open(part.filePath(), &partError);
    if (!data) {
        m_libraryError = partError.isEmpty()
            ? tr("The part \"%1\" of the document is missing.").arg(fileName)
            : partError;
        ddjvu_stream_close(handle, stream, 1);
        return;
    }
    data->feed(write);
    ddjvu_stream_close(handle, stream, 0);
}

QString DjvuDocument::libraryError()
{
    const std::lock_guard<std::mutex> lock(m_lock);
    return m_libraryError;
}
