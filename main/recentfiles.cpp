#include "main/recentfiles.h"

#include "common/productconstants.h"
#include "main/jsonfile.h"
#include "main/lenientjsonarray.h"
#include "main/savefailurenotice.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

constexpr qsizetype maximumEntries = 10;
// Far beyond ten paths; a larger file is not read.
constexpr qint64 maximumFileBytes = 1024 * 1024;

SaveFailureNotice& saveFailure()
{
    static SaveFailureNotice notice(QCoreApplication::translate(
        "RecentFiles", "The list of recent files cannot be saved to %1."));
    return notice;
}

// Whether the file at path holds something that a write would lose: bytes that are not one clean
// array, or anything that is not read at all.
bool holdsUnreadData(const QString& path)
{
    const JsonFile::Contents contents = JsonFile::read(path, maximumFileBytes);
    switch (contents.found) {
    case JsonFile::Found::Nothing:
        return false;
    case JsonFile::Found::File:
        return !LenientJsonArray::read(contents.bytes).whole;
    case JsonFile::Found::Unreadable:
        break;
    }
    return true;
}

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
    const JsonFile::Contents contents = JsonFile::read(filePath(), maximumFileBytes);
    const QJsonArray entries = LenientJsonArray::read(contents.bytes).elements;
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
    const QString path = filePath();
    // What the file holds beyond the entries read is kept under another name, never lost.
    if (holdsUnreadData(path)) {
        const QString keptPath = JsonFile::keepAside(path);
        if (keptPath.isEmpty()) {
            saveFailure().failed(path);
            return;
        }
        qWarning("Recent files %s could not be read whole; kept as %s", qUtf8Printable(path),
                 qUtf8Printable(keptPath));
    }
    if (JsonFile::write(path, QJsonDocument(QJsonArray::fromStringList(list)))) {
        saveFailure().succeeded();
    } else {
        saveFailure().failed(path);
    }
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
