#pragma once

#include <QString>
#include <QStringList>

class QPushButton;
class QWidget;

namespace zelmora::Test {

// What the tests of the bookmark store and the bookmark dialogs read back from the store, and
// the buttons they press.

// The bookmarks of the first entry of fileName in the user's bookmarks file, as "page:title" in
// the order stored; empty when there is no entry. GUI thread, as the store.
QStringList bookmarksOf(const QString& fileName);
// The same, read from the bookmarks file at path itself rather than from the store; empty when
// the file cannot be read. Call BookmarkStore::flush first.
QStringList bookmarksInFile(const QString& path, const QString& fileName);

// The push button of the dialog with the text; null when there is none.
QPushButton* button(QWidget* dialog, const QString& text);

} // namespace zelmora::Test
