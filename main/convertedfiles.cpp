/*
 * Keeps converted PDF files in the per-user Temp folder from outliving their use. removeWith()
 * takes this process's lock, lists the path and ties its deletion to the owner's destruction, and
 * remove() unlists a path once the file is gone. removeLeftovers() clears the lists of processes
 * that no longer run, and the destructor deletes whatever this process still lists.
 */
#include "main/convertedfiles.h"

#include "common/productconstants.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>

namespace {

const QString lockSuffix = QStringLiteral(".lock");
const QString listSuffix = QStringLiteral(".list");

// A lock counts as held while its process runs, however old it is.
void onlyByProcess(QLockFile& lock)
{
    lock.setStaleLockTime(0);
}

// The name of this instance's lock or list file.
QString ownFileName(const QString& suffix)
{
    // With pid 4242 and the lock suffix this gives "converted-4242.lock"; the same process's list
    // differs only in its suffix.
    return QStringLiteral("converted-%1").arg(QCoreApplication::applicationPid()) + suffix;
}

QStringList readList(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A missing or unreadable list gives no paths, and skipping empty parts keeps blank lines and
    // a trailing newline from yielding an empty path.
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

ConvertedFiles* ConvertedFiles::instance()
{
    static ConvertedFiles* const files = new ConvertedFiles(QCoreApplication::instance());
    return files;
}

ConvertedFiles::ConvertedFiles(QObject* parent)
    : QObject(parent)
    , m_folder(tempFolder())
{ }

ConvertedFiles::~ConvertedFiles()
{
    for (const QString& file : std::as_const(m_files))
        QFile::remove(file);
    if (m_lock) {
        // Only a process that took the lock ever wrote a list. The list goes before the lock
        // member is destroyed, so another instance cannot take the lock while this list still
        // exists.
        QFile::remove(QDir(m_folder).filePath(ownFileName(listSuffix)));
    }
}

QString ConvertedFiles::tempFolder()
{
    return QDir::homePath() + TEMP_DIR;
}

bool ConvertedFiles::isConverted(const QString& sourcePath, const QString& pdfPath)
{
    const QFileInfo pdf(pdfPath);
    return pdf.absoluteFilePath() != QFileInfo(sourcePath).absoluteFilePath()
        && instance()->inTempFolder(pdf.absoluteFilePath());
}

bool ConvertedFiles::inTempFolder(const QString& path) const
{
    // Empty when the folder does not exist, which then matches nothing. Comparing canonical
    // parents resolves links and "..", and a file in a subfolder does not match.
    const QString folder = QFileInfo(m_folder).canonicalFilePath();
    return !folder.isEmpty()
        && QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath() == folder;
}

void ConvertedFiles::removeWith(QObject* owner, const QString& pdfPath)
{
    const QString path = QFileInfo(pdfPath).absoluteFilePath();
    // Without the lock nothing is listed or removed later, and the next call tries the lock again.
    if (!inTempFolder(path) || !lock())
        return;
    if (!m_files.contains(path)) {
        m_files.append(path);
        writeList();
    }
    // Each call connects one more removal, but a repeated path is listed only once.
    connect(owner, &QObject::destroyed, this, [this, path] { remove(path); });
}

void ConvertedFiles::remove(const QString& pdfPath)
{
    // A file still open elsewhere stays listed, for the next start to remove.
    if (QFile::remove(pdfPath) || !QFileInfo::exists(pdfPath)) {
        m_files.removeAll(pdfPath);
        writeList();
    }
}

bool ConvertedFiles::lock()
{
    if (m_lock)
        return true;
    auto lock = std::make_unique<QLockFile>(QDir(m_folder).filePath(ownFileName(lockSuffix)));
    onlyByProcess(*lock);
    // A zero timeout fails at once, rather than waiting, when the lock cannot be taken.
    if (!lock->tryLock(0))
        return false;
    m_lock = std::move(lock);
    return true;
}

void ConvertedFiles::writeList() const
{
    QSaveFile file(QDir(m_folder).filePath(ownFileName(listSuffix)));
    if (file.open(QIODevice::WriteOnly)) {
        file.write(m_files.join(QLatin1Char('\n')).toUtf8());
        // commit() replaces the list in one step, so a reader sees a whole list; a failed open
        // leaves the old list on disk.
        file.commit();
    }
}

void ConvertedFiles::removeLeftovers()
{
    const QDir folder(m_folder);
    const QString own = ownFileName(lockSuffix);
    const QStringList locks = folder.entryList({QStringLiteral("converted-*") + lockSuffix},
                                               QDir::Files | QDir::Hidden);
    for (const QString& name : locks) {
        if (name == own)
            continue;
        QLockFile leftover(folder.filePath(name));
        onlyByProcess(leftover);
        // Taken only when the process that held it no longer runs.
        if (!leftover.tryLock(0))
            continue;
        // "converted-4242.lock" gives "converted-4242.list".
        const QString list = folder.filePath(name.chopped(lockSuffix.size()) + listSuffix);
        for (const QString& file : readList(list)) {
            if (inTempFolder(file))
                QFile::remove(file);
        }
        QFile::remove(list);
        // Unlocking deletes the leftover lock file after its list is gone.
        leftover.unlock();
    }
}
