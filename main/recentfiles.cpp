#include "main/recentfiles.h"

#include "common/productconstants.h"
#include "main/jsonfile.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>

namespace {

constexpr qsizetype maximumEntries = 10;

} // namespace

namespace RecentFiles {

QString filePath()
{
    const QString folder = QDir::toNativeSeparators(QDir::homePath() + CONFIG_DIR);
    QDir().mkpath(folder);
    return QDir(folder).filePath(QStringLiteral("recent_files.json"));
}

QStringList load()
{
    const QJsonArray entries = JsonFile::read(filePath()).array();
    QStringList list;
    for (const QJsonValue& entry : entries) {
        if (list.size() == maximumEntries) {
            break;
        }
        const QString path = entry.toString();
        if (!path.isEmpty() && !list.contains(path)) {
            list.append(path);
        }
    }
    return list;
}

void save(const QStringList& list)
{
    JsonFile::write(filePath(), QJsonDocument(QJsonArray::fromStringList(list)));
}

void add(const QString& path)
{
    const QString absolutePath = QFileInfo(path).absoluteFilePath();
    if (absolutePath.isEmpty()) {
        return;
    }
    QStringList list = load();
    list.removeIf([&](const QString& entry) {
        return entry.compare(absolutePath, Qt::CaseInsensitive) == 0;
    });
    list.prepend(absolutePath);
    while (list.size() > maximumEntries) {
        list.removeLast();
    }
    save(list);
}

} // namespace RecentFiles
