#include "tests/main/bookmarktestsupport.h"

#include "main/bookmarkstore.h"

#include <QJsonArray>
#include <QPushButton>

namespace zelmora::Test {

QStringList bookmarksOf(const QString& fileName)
{
    const QJsonArray entries = BookmarkStore::load(BookmarkStore::filePrefix())
                                   .value(QStringLiteral("bookmarks"))
                                   .toArray();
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
    return {};
}

QPushButton* button(QWidget* dialog, const QString& text)
{
    const QList<QPushButton*> buttons = dialog->findChildren<QPushButton*>();
    for (QPushButton* candidate : buttons) {
        if (candidate->text() == text)
            return candidate;
    }
    return nullptr;
}

} // namespace zelmora::Test
