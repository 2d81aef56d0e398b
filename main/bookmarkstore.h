#pragma once

#include <QJsonObject>
#include <QString>

// The user's bookmarks: named pages of documents, kept per document file name (without folder,
// letter case counts) in one JSON file beside the per-user Config folder. The file is read once
// and kept in memory (BookmarkFile), read again only when it changed on disk; each change holds
// in memory at once, and the whole file is written back atomically in the background. A bookmark is
// addressed by its file name, page (1-based) and title, so two bookmarks on one page stay apart.
// Keys the store does not know survive every change.
//
// A file that cannot be read, is too large, or holds no object of the store's structure reads as
// no bookmarks; before the store replaces it, it is kept aside under a new name beside it, and
// when that fails nothing is written. A change that cannot be saved leaves the old file as it
// was, is told to the user and still holds in memory; the program's end writes it once more.
// GUI thread only.
namespace BookmarkStore {

// The name prefix of the bookmarks file; every caller passes it to the functions below.
QString filePrefix();

// The root object of the file; empty when the file is missing or unreadable.
QJsonObject load(const QString& prefix);

// Replaces the file with root, first keeping an unreadable file aside.
void save(const QString& prefix, const QJsonObject& root);

// Returns once every change made so far is on disk or has failed, its failure told.
void flush(const QString& prefix);

// Appends the bookmark to the first entry of fileName, or a new entry, unless that entry already
// has one with this page and title; the file is written in either case.
void add(const QString& prefix, const QString& fileName, int page, const QString& title);

// Removes the first bookmark with this page and title from the first entry of fileName, and the
// entry when it is left empty; page -1 removes the whole entry whatever the title. Nothing is
// written when nothing was removed.
void remove(const QString& prefix, const QString& fileName, int page, const QString& title);

// Gives the first bookmark with this page and title, in the entries of fileName taken in order,
// the new title. Nothing is written when there is no such bookmark.
void rename(const QString& prefix, const QString& fileName, int page, const QString& title,
            const QString& newTitle);

} // namespace BookmarkStore
