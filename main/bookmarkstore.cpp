/*
 * Each change follows one path: load the cached root from the BookmarkFile for the prefix's path,
 * copy its "bookmarks" array, edit the copy and hand the whole root back to save. Entries are
 * matched by "fileName" and bookmarks by page and title, taking the first match. The root and
 * entry objects are copied whole and only the touched key is replaced, which is how keys the store
 * does not know survive.
 */
#include "main/bookmarkstore.h"

#include "common/productconstants.h"
#include "main/bookmarkfile.h"

#include <algorithm>

#include <QDir>
#include <QJsonArray>

namespace {

const QString bookmarksKey = QStringLiteral("bookmarks");
const QString fileNameKey = QStringLiteral("fileName");
const QString childrenKey = QStringLiteral("children");
const QString titleKey = QStringLiteral("title");
const QString pageKey = QStringLiteral("page");

// Beside the Config folder, not inside it: the Config folder's own path with the suffix appended.
QString filePath(const QString& prefix)
{
    return QDir::homePath() + CONFIG_DIR + prefix + QStringLiteral("_bookmarks.json");
}

bool isEntryOf(const QJsonValue& entry, const QString& fileName)
{
    // A non-object entry or one without a string "fileName" reads as an empty name, so it matches
    // only an empty fileName.
    return entry.toObject().value(fileNameKey).toString() == fileName;
}

// A page that is missing or not a whole number reads as 0.
bool isBookmark(const QJsonValue& child, int page, const QString& title)
{
    const QJsonObject bookmark = child.toObject();
    // A page stored as 2.5 is not a whole number and reads as 0, so it matches only a search for
    // page 0.
    return bookmark.value(pageKey).toInt() == page && bookmark.value(titleKey).toString() == title;
}

// The index of the first child with this page and title, or -1.
qsizetype indexOfBookmark(const QJsonArray& children, int page, const QString& title)
{
    for (qsizetype i = 0; i < children.size(); ++i) {
        if (isBookmark(children.at(i), page, title)) {
            return i;
        }
    }
    return -1;
}

QJsonObject newBookmark(int page, const QString& title)
{
    return QJsonObject {{titleKey, title}, {pageKey, page}};
}

} // namespace

namespace BookmarkStore {

QString filePrefix()
{
    static const QString prefix;
    return prefix;
}

QJsonObject load(const QString& prefix)
{
    // at() rebuilds its cached file whenever the path differs from the one it holds, so
    // alternating prefixes would re-read the file on each call.
    return BookmarkFile::at(filePath(prefix)).root();
}

void save(const QString& prefix, const QJsonObject& root)
{
    BookmarkFile::at(filePath(prefix)).save(root);
}

void flush(const QString& prefix)
{
    BookmarkFile::at(filePath(prefix)).waitUntilWritten();
}

void add(const QString& prefix, const QString& fileName, int page, const QString& title)
{
    QJsonObject root = load(prefix);
    QJsonArray entries = root.value(bookmarksKey).toArray();
    // Only the first entry with this file name is looked at; any later duplicate is left as it is.
    const auto entry = std::find_if(entries.begin(), entries.end(),
                                    [&](const QJsonValue& e) { return isEntryOf(e, fileName); });
    if (entry == entries.end()) {
        entries.append(QJsonObject {{fileNameKey, fileName},
                                    {childrenKey, QJsonArray {newBookmark(page, title)}}});
    } else {
        QJsonObject object = entry->toObject();
        QJsonArray children = object.value(childrenKey).toArray();
        // When this page and title already exist nothing is appended, but the root below is still
        // saved.
        if (indexOfBookmark(children, page, title) < 0) {
            children.append(newBookmark(page, title));
            object.insert(childrenKey, children);
            *entry = object;
        }
    }
    root.insert(bookmarksKey, entries);
    save(prefix, root);
}

void remove(const QString& prefix, const QString& fileName, int page, const QString& title)
{
    QJsonObject root = load(prefix);
    QJsonArray entries = root.value(bookmarksKey).toArray();
    const auto entry = std::find_if(entries.begin(), entries.end(),
                                    [&](const QJsonValue& e) { return isEntryOf(e, fileName); });
    if (entry == entries.end()) {
        return;
    }
    // -1 removes the entry whatever its bookmarks hold, and the title is not read.
    if (page == -1) {
        entries.erase(entry);
    } else {
        QJsonObject object = entry->toObject();
        QJsonArray children = object.value(childrenKey).toArray();
        const qsizetype index = indexOfBookmark(children, page, title);
        // Nothing matched, so nothing is saved and the file stays as it was.
        if (index < 0) {
            return;
        }
        children.removeAt(index);
        // An entry left without bookmarks is dropped rather than kept with an empty "children"
        // array.
        if (children.isEmpty()) {
            entries.erase(entry);
        } else {
            object.insert(childrenKey, children);
            *entry = object;
        }
    }
    root.insert(bookmarksKey, entries);
    save(prefix, root);
}

void rename(const QString& prefix, const QString& fileName, int page, const QString& title,
            const QString& newTitle)
{
    QJsonObject root = load(prefix);
    // Without "bookmarks" there is nothing to rename, and no save is asked for.
    if (!root.contains(bookmarksKey)) {
        return;
    }
    QJsonArray entries = root.value(bookmarksKey).toArray();
    // Unlike add and remove, later entries with the same name are searched when the first lacks
    // the bookmark: with two "a.pdf" entries and the bookmark only in the second, the second is
    // changed.
    for (QJsonValueRef entry : entries) {
        if (!isEntryOf(entry, fileName)) {
            continue;
        }
        QJsonObject object = entry.toObject();
        QJsonArray children = object.value(childrenKey).toArray();
        const qsizetype index = indexOfBookmark(children, page, title);
        if (index < 0) {
            continue;
        }
        QJsonObject bookmark = children.at(index).toObject();
        bookmark.insert(titleKey, newTitle);
        children.replace(index, bookmark);
        object.insert(childrenKey, children);
        entry = object;
        // The array edited above is a copy, so it must be put back into root before saving.
        root.insert(bookmarksKey, entries);
        save(prefix, root);
        return;
    }
}

} // namespace BookmarkStore
