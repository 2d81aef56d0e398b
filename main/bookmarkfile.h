#pragma once

#include "main/filestamp.h"
#include "main/jsonfilewriter.h"

#include <memory>

#include <QJsonObject>
#include <QObject>
#include <QString>

// The bookmarks file of the running program, read once and kept in memory: the root object is
// read again only when the file changed on disk (its size or times differ from when it was last
// read or written), so the manager and every change work on memory, not on a fresh parse.
//
// A change is the root in memory at once; the file is written by a JsonFileWriter in the
// background, newest root only. While a write waits or runs the disk is not read, since it may
// still hold an older root; the stamp of a written file is the writer's, so our own write does
// not read as a change on disk. A failed write keeps the root in memory, and the next change
// writes it again. Writes asked for are finished before the program ends, within the writer's
// bound.
//
// A file is unreadable, and reads as no bookmarks, when it is not a regular file, is larger than
// the bound, is not JSON, or its structure does not match the store's ("bookmarks" an array of
// objects, each one's "fileName" a string and "children" an array of objects). Before such a
// file is replaced it is kept aside under a new name beside it (a file beyond the bound with a
// message to the user); when that fails nothing is written. A change that cannot be saved is
// told to the user once, until a save succeeds again. GUI thread only.
class BookmarkFile
{
public:
    static constexpr qint64 maximumBytes = 16 * 1024 * 1024;

    // The process's bookmarks file at path; the one held before is let go when path differs.
    static BookmarkFile& at(const QString& path);

    // The root object; empty when the file is missing or unreadable.
    QJsonObject root();
    // Takes root as the file's content and has it written, first keeping an unreadable file
    // aside.
    void save(const QJsonObject& root);
    // Returns once every change taken so far is on disk or has failed, its failure told.
    void waitUntilWritten();

private:
    explicit BookmarkFile(QString path);

    void refresh();
    // Sets an unreadable file aside; false when it had to be and could not be.
    bool keepUnreadableAside();
    // Takes in what the writes finished so far came to; their failures are told by tell().
    void collect();
    void tell();
    void finishAtExit();

    QString m_path;
    QJsonObject m_root;
    FileStamp m_stamp;
    bool m_read = false;
    bool m_unreadable = false;
    bool m_tooLarge = false;
    // What the writer reported and the user has not been told yet.
    JsonFileWriter::Report m_untold;
    // Receives the writer's reports on the GUI thread; outlives the writer.
    std::unique_ptr<QObject> m_receiver = std::make_unique<QObject>();
    std::unique_ptr<JsonFileWriter> m_writer;
};
