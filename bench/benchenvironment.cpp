#include "bench/benchenvironment.h"

#include "common/workpool.h"

#include <chrono>
#include <cstdio>

#include <QDir>
#include <QSettings>

namespace zelmora::Bench {

namespace {

// Longer than any page of the benchmarks takes; a job still running then is stuck in Poppler.
constexpr std::chrono::minutes jobsBound(2);
// The exit status of a benchmark whose jobs did not end.
constexpr int jobsDidNotEnd = 3;

} // namespace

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

BenchEnvironment::~BenchEnvironment()
{
    std::fflush(stdout);
    settleWorkPool(jobsDidNotEnd, jobsBound);
}

} // namespace zelmora::Bench
