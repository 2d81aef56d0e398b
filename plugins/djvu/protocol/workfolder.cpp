#include "plugins/djvu/protocol/workfolder.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace {

// A folder without a lock file is one whose maker is between making it and locking it, or one
// left by a process that died in that moment; only the second kind is this old.
constexpr qint64 unlockedGraceSeconds = 60;

// The template of a new work folder; the parent is made first, as QTemporaryDir makes only the
// last level.
QString folderTemplate(const QString& parent, const QString& prefix)
{
    QDir().mkpath(parent);
    return QDir(parent).filePath(prefix + QStringLiteral("XXXXXX"));
}

bool isAbandoned(const QFileInfo& folder)
{
    const QString lockPath = QDir(folder.filePath()).filePath(QLatin1String(WorkFolder::lockName));
    const QFileInfo lockFile(lockPath);
    if (!lockFile.exists() && !lockFile.isSymLink()) {
        return folder.lastModified().secsTo(QDateTime::currentDateTime()) > unlockedGraceSeconds;
    }
    if (lockFile.isSymLink() || !lockFile.isFile())
        return false;
    QLockFile lock(lockPath);
    // A lock counts as stale only when its process is gone, however long a conversion runs.
    lock.setStaleLockTime(0);
    return lock.tryLock(0);
}

} // namespace

WorkFolder::WorkFolder(const QString& parent, const QString& prefix)
    : m_folder(folderTemplate(parent, prefix))
    , m_lock(m_folder.filePath(QLatin1String(lockName)))
{
    m_valid = m_folder.isValid() && m_lock.tryLock(0);
}

int WorkFolder::removeAbandoned(const QString& parent, const QString& prefix)
{
    const QDir parentFolder(parent);
    const QFileInfoList folders = parentFolder.entryInfoList(
        {prefix + QLatin1Char('*')},
        QDir::Dirs | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot);
    int removed = 0;
    for (const QFileInfo& folder : folders) {
        // The name filter ignores case; the prefix does not.
        if (!folder.fileName().startsWith(prefix))
            continue;
        // removeRecursively() removes links inside the folder without following them.
        if (isAbandoned(folder) && QDir(folder.filePath()).removeRecursively())
            ++removed;
    }
    return removed;
}
