#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QString>

// Reading and writing the shell's small JSON files (bookmarks, recent files). Each call works on
// the file itself and keeps nothing in memory. Any thread, but the calls for one file must not
// overlap: the files belong to the one running instance of the program, and its stores read and
// write each file from one thread at a time.
namespace JsonFile {

// What a read found at a path.
enum class Found {
    // Nothing is there.
    Nothing,
    // A regular file within the size bound, read whole.
    File,
    // Something that is not read: a folder, a device or pipe (also through a link), a link to
    // nothing, a file beyond the size bound, or a file that cannot be opened.
    Unreadable
};

struct Contents
{
    Found found = Found::Nothing;
    QByteArray bytes;
};

// The bytes of the regular file at path when it holds at most maximumBytes; reads nothing from
// anything else, so a link to an endless device cannot hold up the caller.
Contents read(const QString& path, qint64 maximumBytes);

// Writes the document in Qt's indented form to a temporary file beside path and renames it over
// path only once it is complete, so a failed write leaves the old file as it was. False when any
// step failed; nothing is reported.
bool write(const QString& path, const QJsonDocument& document);

// Renames the file (or link) at path to a name beside it that no file has yet,
// "<name>.unreadable-<local time>" with a counter appended when needed. Returns the new path, or
// an empty string when the file could not be renamed or is a folder.
QString keepAside(const QString& path);

} // namespace JsonFile
