#pragma once

#include <QObject>
#include <QString>

class QFileSystemWatcher;
class QTimer;

namespace zelmora {

// Tells a view when to reload its file. Every change reported for the watched file restarts a
// single-shot timer, so that a burst of changes, as a program writing the file in pieces makes,
// is looked at once, the delay after the last of them. Then a file that is there is to be reloaded
// (reloadWanted), also when it was replaced or deleted and has come back meanwhile; a file that is
// gone leaves the view with a document that no file holds (fileRemoved).
//
// A file replaced by a save is a new file: the watcher lets go of the old one, and a view keeps
// watching only by setting the file again once it has reloaded it.
//
// While held, as while the view prints, a look that is due waits another delay, and again, until
// released.
//
// Owns its file-system watcher and timer. GUI thread only.
class AutoRefresh : public QObject
{
    Q_OBJECT

public:
    // `delay` in milliseconds.
    explicit AutoRefresh(int delay, QObject* parent = nullptr);

    QString filePath() const { return m_filePath; }
    // Looks at this file from now on, and watches it for changes when `watchChanges`. Whatever
    // was watched before is let go first, so that setting the same path again watches the file
    // that is there now.
    void setFile(const QString& filePath, bool watchChanges);

    bool isHeld() const { return m_held; }
    void setHeld(bool held);

public slots:
    // What the end of the delay does, at once.
    void check();

signals:
    void reloadWanted();
    void fileRemoved();

private:
    Q_DISABLE_COPY_MOVE(AutoRefresh)

    QFileSystemWatcher* m_watcher = nullptr;
    QTimer* m_timer = nullptr;
    QString m_filePath;
    bool m_held = false;
};

} // namespace zelmora
