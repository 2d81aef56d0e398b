/*
 * Sets up the process a test runs in and decides when it may wait on the work pools. IsolatedHome
 * redirects home and the XDG folders. A process-wide counter of held work lets
 * settleJobsUnlessHeld skip the wait. runChild reruns the test binary as a child under a watchdog.
 */
#include "tests/support/testenvironment.h"

#include "common/workpool.h"
#include "tests/support/trytimeout.h"

#include <atomic>
#include <cstdlib>

#include <QDir>

namespace zelmora::Test {

IsolatedHome::IsolatedHome()
    : m_directory(QDir::tempPath() + QStringLiteral("/zelmora-test-home-XXXXXX"))
{
    if (!m_directory.isValid()) {
        qFatal("cannot create a temporary home folder");
    }

    const QByteArray home = QFile::encodeName(m_directory.path());
    qputenv("HOME", home);
    qputenv("XDG_CONFIG_HOME", home + "/.config");
    qputenv("XDG_CACHE_HOME", home + "/.cache");
    qputenv("XDG_DATA_HOME", home + "/.local/share");
    qputenv("XDG_RUNTIME_DIR", home + "/.runtime");
    // The runtime folder is created and made owner-only, as XDG_RUNTIME_DIR is expected to be;
    // QTemporaryDir has already made the home folder itself.
    QDir(m_directory.path()).mkpath(QStringLiteral(".runtime"));
    QFile::setPermissions(m_directory.path() + QStringLiteral("/.runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // A platform the environment already names, such as a virtual display, is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
}

namespace {

std::atomic_int s_heldWork {0};

} // namespace

void settleJobs()
{
    waitForWorkPools(QDeadlineTimer::Forever);
}

void noteHeldWork(int change)
{
    s_heldWork.fetch_add(change);
}

void settleJobsUnlessHeld()
{
    if (s_heldWork.load() == 0) {
        settleJobs();
    }
}

ChildRun runChild(const char* argument)
{
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(argument)});
    ChildRun run;
    // waitForFinished is skipped when the start fails, so ended is also false for a program that
    // never ran.
    run.ended = program.waitForStarted() && program.waitForFinished(tryTimeoutMs);
    if (!run.ended) {
        // Killed and then waited for without limit, so the exit status, code and output below are
        // read from a process that has stopped.
        program.kill();
        program.waitForFinished();
    }
    run.exitStatus = program.exitStatus();
    run.exitCode = program.exitCode();
    run.output = program.readAllStandardOutput();
    return run;
}

} // namespace zelmora::Test
