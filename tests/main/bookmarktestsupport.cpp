/*
 * Reads bookmarks back from the JSON layout the bookmark store uses, either through
 * BookmarkStore::load or straight from a file on disk, and finds dialog buttons by their text.
 */
#include "tests/main/bookmarktestsupport.h"

#include "main/bookmarkstore.h"
#include "tests/support/testfiles.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>

namespace zelmora::Test {

namespace {

// Takes the first entry of the top-level "bookmarks" array whose fileName matches and formats each
// child as page:title; for example, page 3 titled "Intro" gives "3:Intro". A missing page reads as
// 0 and a missing title as an empty string.
QStringList bookmarksIn(const QJsonObject& root, const QString& fileName)
{
    const QJsonArray entries = root.value(QStringLiteral("bookmarks")).toArray();
    for (const QJsonValue& entry : entries) {
        if (entry[QStringLiteral("fileName")].toString() != fileName) {
            continue;
        }
        QStringList bookmarks;
        for (const QJsonValue& child : entry[QStringLiteral("children")].toArray()) {
            bookmarks.append(QStringLiteral("%1:%2")
                                 .arg(child[QStringLiteral("page")].toInt())
                                 .arg(child[QStringLiteral("title")].toString()));
        }
        return bookmarks;
    }
    // Reached when there is no matching entry or no "bookmarks" array at all.
    return {};
}

} // namespace

QStringList bookmarksOf(const QString& fileName)
{
    return bookmarksIn(BookmarkStore::load(BookmarkStore::filePrefix()), fileName);
}

QStringList bookmarksInFile(const QString& path, const QString& fileName)
{
    // Content that does not parse gives a null document, whose object() is empty, so the result is
    // an empty list.
    return bookmarksIn(QJsonDocument::fromJson(readFile(path)).object(), fileName);
}

QPushButton* button(QWidget* dialog, const QString& text)
{
    // Searches every descendant and returns the first button whose text matches exactly, with any
    // ampersand mnemonic counted as part of the text.
    const QList<QPushButton*> buttons = dialog->findChildren<QPushButton*>();
    for (QPushButton* candidate : buttons) {
        if (candidate->text() == text)
            return candidate;
    }
    return nullptr;
}

} // namespace zelmora::Test
