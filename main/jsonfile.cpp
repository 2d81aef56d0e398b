#include "main/jsonfile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace JsonFile {

QJsonDocument read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QJsonDocument::fromJson(file.readAll());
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
