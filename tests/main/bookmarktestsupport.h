#pragma once

#include <QString>
#include <QStringList>

namespace zelmora::Test {

// What the tests of the bookmark store and the bookmark dialog read back from the store.

// The bookmarks of the first entry of fileName in the user's bookmarks file, as "page:title" in
// the order stored; empty when there is no entry. GUI thread, as the store.
QStringList bookmarksOf(const QString& fileName);

} // namespace zelmora::Test
