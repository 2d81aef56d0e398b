#pragma once

#include <QLockFile>
#include <QString>
#include <QTemporaryDir>

// A work folder of the DjVu converter, made inside a parent folder under a fixed name prefix and
// removed with the object. It holds a lock file for as long as it lives, so that a folder left
// behind by a process that ended without removing its own (killed, or crashed) can be told from
// the folder of a process still running: removeAbandoned() removes the first kind only.
//
// GUI thread only.
class WorkFolder
{
public:
    // Makes a folder named prefix followed by six random characters inside parent (made when
    // missing); isValid() tells whether it and its lock were made.
    WorkFolder(const QString& parent, const QString& prefix);

    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    bool isValid() const { return m_valid; }
    QString path() const { return m_folder.path(); }
    QString filePath(const QString& name) const { return m_folder.filePath(name); }

    // Removes every folder directly inside parent whose name begins with prefix and whose lock
    // belongs to no running process. Links are neither followed nor removed, and nothing outside
    // parent is touched. Returns the number of folders removed.
    static int removeAbandoned(const QString& parent, const QString& prefix);

    // The lock file's name inside a work folder.
    static constexpr const char* lockName = "owner.lock";

private:
    QTemporaryDir m_folder;
    // After the folder, so that the lock is released before the folder is removed.
    QLockFile m_lock;
    bool m_valid = false;
};
