#pragma once

#include <memory>

#include <QObject>
#include <QString>
#include <QStringList>

class QLockFile;

// The converted PDF files that document tabs show from the per-user Temp folder: each is removed
// when the object showing it (its tab) is destroyed, so when the tab closes and when the program
// ends; those that an earlier run left behind when it ended without closing its tabs (a crash, a
// kill) are removed at start-up.
//
// Each running instance holds a lock file "converted-<pid>.lock" in the Temp folder from its
// first converted file on, and lists its files in "converted-<pid>.list" beside it, one absolute
// path a line. removeLeftovers() works off the lists whose lock no running process holds, so
// that files of another instance that runs stay. Only files directly in the Temp folder are ever
// removed, whatever a list says.
//
// A process-wide service, a child of the application object; GUI thread only.
class ConvertedFiles : public QObject
{
    Q_OBJECT

public:
    static ConvertedFiles* instance();
    ~ConvertedFiles() override;

    // Whether a loader's PDF for the document at sourcePath is a converted file of its own: one
    // in the Temp folder, other than the document itself.
    static bool isConverted(const QString& sourcePath, const QString& pdfPath);

    // Lists pdfPath and removes it once owner is destroyed.
    void removeWith(QObject* owner, const QString& pdfPath);
    // Removes the files listed by instances that no longer run, with their lists and locks.
    void removeLeftovers();

private:
    explicit ConvertedFiles(QObject* parent);

    void remove(const QString& pdfPath);
    bool lock();
    void writeList() const;
    // Whether path lies directly in the Temp folder.
    bool inTempFolder(const QString& path) const;
    static QString tempFolder();

    const QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    QStringList m_files;
};
