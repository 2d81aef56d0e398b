#pragma once

#include "main/filestamp.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

// Writes a JSON object to one file on a thread of its own (JsonFile::write), so that the owner
// does not wait for the serialisation and the disk. The writes run one at a time in the order
// they were asked for; a root asked for while an earlier one still waits takes its place, since
// only the newest has to reach the disk.
//
// Every method belongs to the owner's thread. The writer thread touches only the shared state,
// which its mutex guards; it calls `finished` after each write, with that mutex held, so the call
// must only post (QMetaObject::invokeMethod with a queued connection). The destructor waits a
// bounded time for the writes asked for; a write that takes longer still ends on its detached
// thread, which then keeps only the shared state alive.
class JsonFileWriter
{
public:
    // How long the destructor waits for the writes asked for.
    static constexpr std::chrono::seconds finishingBound {10};

    // What the writes finished since the last report came to.
    struct Report
    {
        // How many writes finished.
        int finished = 0;
        // The last of them succeeded.
        bool succeeded = false;
        // A write still waits or runs: the last one finished did not write the newest root.
        bool pending = false;
        // What the last successful write left on disk.
        std::optional<FileStamp> written;
    };

    // Writes the document to the path; false when it could not. Runs on the writer thread.
    using Write = std::function<bool(const QString& path, const QJsonDocument& document)>;

    // finished runs on the writer thread after each write; write is JsonFile::write but where a
    // test holds or fails the writes.
    JsonFileWriter(QString path, std::function<void()> finished, Write write = defaultWrite());
    // JsonFile::write.
    static Write defaultWrite();
    ~JsonFileWriter();

    JsonFileWriter(const JsonFileWriter&) = delete;
    JsonFileWriter& operator=(const JsonFileWriter&) = delete;

    void write(const QJsonObject& root);
    // Whether a write waits or runs.
    bool busy() const;
    // Returns once no write waits or runs, or after bound; false when writes are still left.
    bool waitUntilWritten(std::chrono::milliseconds bound);
    void waitUntilWritten();
    Report takeReport();

private:
    struct Shared;

    static void run(const std::shared_ptr<Shared>& shared);

    std::shared_ptr<Shared> m_shared;
    std::thread m_thread;
};
