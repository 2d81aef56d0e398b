#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

// The bookmarks file of the running program, read once and kept in memory: the root object is
// read again only when the file changed on disk (its size or times differ from when it was last
// read or written), so the manager and every change work on memory, not on a fresh parse.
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
    // Replaces the file with root; false when it could not be saved.
    bool save(const QJsonObject& root);

private:
    // What identifies the file on disk as the one read or written last.
    struct Stamp
    {
        bool exists = false;
        qint64 size = 0;
        QDateTime modified;
        QDateTime changed;

        bool operator==(const Stamp& other) const;
    };

    explicit BookmarkFile(QString path);

    Stamp stampOnDisk() const;
    void refresh();
    // Sets an unreadable file aside; false when it had to be and could not be.
    bool keepUnreadableAside();

    QString m_path;
    QJsonObject m_root;
    Stamp m_stamp;
    bool m_read = false;
    bool m_unreadable = false;
    bool m_tooLarge = false;
};
