#include "viewer/autorefresh.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

namespace zelmora {

AutoRefresh::AutoRefresh(int delay, QObject* parent)
    : QObject(parent)
    , m_watcher(new QFileSystemWatcher(this))
    , m_timer(new QTimer(this))
{
    m_timer->setInterval(delay);
    m_timer->setSingleShot(true);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, m_timer, qOverload<>(&QTimer::start));
    connect(m_timer, &QTimer::timeout, this, &AutoRefresh::check);
}

void AutoRefresh::setFile(const QString& filePath, bool watchChanges)
{
    m_filePath = filePath;
    const QStringList watched = m_watcher->files();
    if (!watched.isEmpty()) {
        m_watcher->removePaths(watched);
    }
    if (watchChanges) {
        m_watcher->addPath(m_filePath);
    }
}

void AutoRefresh::setHeld(bool held)
{
    m_held = held;
}

void AutoRefresh::check()
{
    // The change is still to be looked at; only later.
    if (m_held) {
        m_timer->start();
        return;
    }
    // Asked of the file system now: a QFileInfo kept from earlier would answer from its cache.
    if (QFileInfo::exists(m_filePath)) {
        emit reloadWanted();
    } else {
        emit fileRemoved();
    }
}

} // namespace zelmora
