#pragma once

#include "main/filestamp.h"
#include "main/jsonfilewriter.h"
#include "main/savefailurenotice.h"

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
// bound, and when the newest root could not be written it is written once more then, since the
// fault may have passed (a full disk since freed) and no later change will come.
//
// A file is unreadable, and reads as no bookmarks, when it is not a regular file, is larger than
// the bound, is not JSON, or its structure does not match the store's ("bookmarks" an array of
// objects, each one's "fileName" a string and "children" an array of objects). Before such a
// file is replaced it is kept aside under a new name beside it (a file beyond the bound with a
// message to the user); when that fails nothing is written. A change that cannot be saved is
// told to the user once, until a save succeeds again; a failure is told only while the newest
// write has failed, not when a later write succeeded before the report came. GUI thread only.
class BookmarkFile
{
public:
    static constexpr qint64 maximumBytes = 16 * 1024 * 1024;

    // The process's bookmarks file at path; the one held before is let go when path differs.
    static BookmarkFile& at(const QString& path);

    // write is JsonFile::write but where a test holds or fails the writes.
    explicit BookmarkFile(QString path,
                          JsonFileWriter::Write write = JsonFileWriter::defaultWrite());
    // Finishes the writes as the end of the program does, unless that ran after the last change.
    ~BookmarkFile();

    BookmarkFile(const BookmarkFile&) = delete;
    BookmarkFile& operator=(const BookmarkFile&) = delete;

    // The root object; empty when the file is missing or unreadable.
    QJsonObject root();
    // Takes root as the file's content and has it written, first keeping an unreadable file
    // aside.
    void save(const QJsonObject& root);
    // Returns once every change taken so far is on disk or has failed, its failure told.
    void waitUntilWritten();

private:
    void refresh();
    // Sets an unreadable file aside; false when it had to be and could not be. A file too large
    // to read is told to the user unless atExit.
    bool keepUnreadableAside(bool atExit);
    // Takes root as the file's content and asks for its write; false when an unreadable file
    // could not be kept aside, so that nothing is written.
    bool write(const QJsonObject& root, bool atExit);
    // Takes in what the writes finished so far came to; false while a write still waits or runs,
    // whose own report will tell what became of the newest root.
    bool collect();
    void tell();
    // False, after a line in the log, when the writes did not end within the writer's bound.
    bool waitAtExit();
    void finishAtExit();

    QString m_path;
    QJsonObject m_root;
    FileStamp m_stamp;
    bool m_read = false;
    bool m_unreadable = false;
    bool m_tooLarge = false;
    // The file lacks the root in memory: its write failed, was refused or has not ended yet.
    bool m_unsaved = false;
    // A write ended whose outcome the user has not been told.
    bool m_untold = false;
    // The end of the program has been handled, and nothing changed since.
    bool m_ended = false;
    SaveFailureNotice m_saveFailure;
    // Receives the writer's reports on the GUI thread; outlives the writer.
    std::unique_ptr<QObject> m_receiver = std::make_unique<QObject>();
    std::unique_ptr<JsonFileWriter> m_writer;
};
