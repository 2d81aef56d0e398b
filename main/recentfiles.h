#pragma once

#include <QString>
#include <QStringList>

// The documents the user opened last, newest first, at most ten absolute paths without repeats,
// kept as a JSON array in the per-user Config folder. The functions keep no state: every call
// reads or writes the file itself, and a write replaces it atomically.
//
// A damaged file gives every entry that can still be read (see LenientJsonArray); only regular
// files of a bounded size are read, anything else reads as an empty list. Before a file that was
// not read whole is replaced, it is kept aside under a new name beside it; when that fails
// nothing is written. A change that cannot be saved leaves the old file as it was and is told to
// the user (once, until a save succeeds again). GUI thread only.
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
