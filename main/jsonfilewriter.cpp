#include "main/jsonfilewriter.h"

#include "main/jsonfile.h"

#include <condition_variable>
#include <mutex>
#include <utility>

#include <QJsonDocument>

struct JsonFileWriter::Shared
{
    Shared(QString path, std::function<void()> finished, Write write)
        : path(std::move(path))
        , write(std::move(write))
        , finished(std::move(finished))
    { }

    bool busy() const { return waiting.has_value() || running; }

    const QString path;
    const Write write;
    std::mutex mutex;
    // Wakes the writer thread: a root waits, or the owner is gone.
    std::condition_variable asked;
    // Wakes the owner: the writer has nothing left to write.
    std::condition_variable idle;
    std::optional<QJsonObject> waiting;
    bool running = false;
    bool stopping = false;
    Report report;
    std::function<void()> finished;
};

JsonFileWriter::Write JsonFileWriter::defaultWrite()
{
    return &JsonFile::write;
}

JsonFileWriter::JsonFileWriter(QString path, std::function<void()> finished, Write write)
    : m_shared(std::make_shared<Shared>(std::move(path), std::move(finished), std::move(write)))
    , m_thread(&JsonFileWriter::run, m_shared)
{ }

JsonFileWriter::~JsonFileWriter()
{
    {
        const std::lock_guard<std::mutex> lock(m_shared->mutex);
        m_shared->finished = nullptr;
    }
    const bool done = waitUntilWritten(finishingBound);
    {
        const std::lock_guard<std::mutex> lock(m_shared->mutex);
        m_shared->stopping = true;
    }
    m_shared->asked.notify_one();
    // A write that hangs (a stalled network drive) must not hold up the end of the program.
    if (done)
        m_thread.join();
    else
        m_thread.detach();
}

void JsonFileWriter::run(const std::shared_ptr<Shared>& shared)
{
    std::unique_lock<std::mutex> lock(shared->mutex);
    for (;;) {
        shared->asked.wait(lock, [&] { return shared->waiting.has_value() || shared->stopping; });
        if (!shared->waiting.has_value())
            return;
        QJsonObject root = std::move(*shared->waiting);
        shared->waiting.reset();
        shared->running = true;
        lock.unlock();

        const bool written = shared->write(shared->path, QJsonDocument(root));
        // Taken while still running: the owner reads the disk only while the writer is idle, so
        // it compares the disk with the file this write left there, not with its own.
        const FileStamp stamp = written ? FileStamp::of(shared->path) : FileStamp {};
        root = {};

        lock.lock();
        shared->running = false;
        ++shared->report.finished;
        shared->report.succeeded = written;
        if (written)
            shared->report.written = stamp;
        if (shared->finished)
            shared->finished();
        if (!shared->busy())
            shared->idle.notify_all();
    }
}

void JsonFileWriter::write(const QJsonObject& root)
{
    {
        const std::lock_guard<std::mutex> lock(m_shared->mutex);
        m_shared->waiting = root;
    }
    m_shared->asked.notify_one();
}

bool JsonFileWriter::busy() const
{
    const std::lock_guard<std::mutex> lock(m_shared->mutex);
    return m_shared->busy();
}

bool JsonFileWriter::waitUntilWritten(std::chrono::milliseconds bound)
{
    std::unique_lock<std::mutex> lock(m_shared->mutex);
    return m_shared->idle.wait_for(lock, bound, [&] { return !m_shared->busy(); });
}

void JsonFileWriter::waitUntilWritten()
{
    std::unique_lock<std::mutex> lock(m_shared->mutex);
    m_shared->idle.wait(lock, [&] { return !m_shared->busy(); });
}

JsonFileWriter::Report JsonFileWriter::takeReport()
{
    const std::lock_guard<std::mutex> lock(m_shared->mutex);
    Report report = std::exchange(m_shared->report, {});
    report.pending = m_shared->busy();
    return report;
}
