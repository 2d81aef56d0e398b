#pragma once

#include <QString>
#include <QStringList>

// The documents the user opened last, newest first, at most ten absolute paths without repeats,
// kept as a JSON array in the per-user Config folder. The functions keep no state: every call
// reads or writes the file itself, and a write replaces it atomically. An unreadable file reads
// as an empty list; write failures are silent and leave the old file as it was. GUI thread only.
namespace RecentFiles {

// The file's path; creates the Config folder when it is missing.
QString filePath();

// The first ten distinct non-empty strings of the file, in file order.
QStringList load();

// Replaces the file with the list.
void save(const QStringList& list);

// Puts the absolute form of path at the front, dropping entries that differ from it at most in
// letter case and any beyond the tenth.
void add(const QString& path);

} // namespace RecentFiles
