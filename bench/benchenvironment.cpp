#include "bench/benchenvironment.h"

#include <QDir>
#include <QSettings>

namespace zelmora::Bench {

BenchEnvironment::BenchEnvironment()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // The home folder and the XDG folders too, since the viewer and its plug-ins keep files
    // under the home folder; the programs this one starts inherit them.
    const QDir folder(m_settingsDirectory.path());
    qputenv("HOME", QFile::encodeName(folder.path()));
    for (const char* const variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                                       "XDG_STATE_HOME", "XDG_RUNTIME_DIR"}) {
        const QString path = folder.filePath(QString::fromLatin1(variable).toLower());
        QDir().mkpath(path);
        // Qt accepts a runtime folder only when its owner alone may use it.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv(variable, QFile::encodeName(path));
    }
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDirectory.path());
}

} // namespace zelmora::Bench
