#include "main/jsonfile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace JsonFile {

Contents read(const QString& path, qint64 maximumBytes)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) {
        return {};
    }
    Contents contents {Found::Unreadable, {}};
    if (!info.isFile() || info.size() > maximumBytes) {
        return contents;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return contents;
    }
    // The file may have grown since it was measured.
    QByteArray bytes = file.read(maximumBytes + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > maximumBytes) {
        return contents;
    }
    contents.found = Found::File;
    contents.bytes = std::move(bytes);
    return contents;
}

bool write(const QString& path, const QJsonDocument& document)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    const QByteArray bytes = document.toJson(QJsonDocument::Indented);
    // The write is buffered, and commit does not notice when the buffer reaches the disk only in
    // part (a full disk): it would rename the cut file over the old one. Flushing first shows it.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

QString keepAside(const QString& path)
{
    // A folder at the path is not a file of ours, and it is left alone.
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink()) {
        return {};
    }
    const QString base
        = QStringLiteral("%1.unreadable-%2")
              .arg(path, QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    // Two files kept aside within one second get distinct names from the counter.
    constexpr int maximumTries = 1000;
    for (int counter = 1; counter <= maximumTries; ++counter) {
        const QString candidate
            = counter == 1 ? base : QStringLiteral("%1-%2").arg(base, QString::number(counter));
        if (!QFileInfo::exists(candidate)) {
            return QFile::rename(path, candidate) ? candidate : QString();
        }
    }
    return {};
}

} // namespace JsonFile
