#pragma once

#include <QJsonDocument>
#include <QString>

// Reading and writing the shell's small JSON files (bookmarks, recent files). Each call works on
// the file itself and keeps nothing in memory. GUI thread only: the files belong to the one
// running instance of the program.
namespace JsonFile {

// The whole file parsed as JSON; a null document when the file cannot be opened or its bytes are
// not JSON.
QJsonDocument read(const QString& path);

// Writes the document in Qt's indented form to a temporary file beside path and renames it over
// path only once it is complete, so a failed write leaves the old file as it was. False when any
// step failed; nothing is reported.
bool write(const QString& path, const QJsonDocument& document);

// Renames the file at path to a name beside it that no file has yet,
// "<name>.unreadable-<local time>" with a counter appended when needed. Returns the new path, or
// an empty string when the file could not be renamed.
QString keepAside(const QString& path);

} // namespace JsonFile
