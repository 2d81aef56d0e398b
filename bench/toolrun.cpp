/*
 * Runs external command-line tools for the benchmarks, timing each run and keeping its standard
 * output, and checks that a tool can be found on the search path. runTool waits for the process up
 * to a timeout and, on any failure, prints the command line, the reason and the tail of standard
 * error.
 */
#include "bench/toolrun.h"

#include <cstdio>

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>

namespace zelmora::Bench {

namespace {

constexpr qsizetype shownErrorBytes = 2000;

QString commandLine(const QString& program, const QStringList& arguments)
{
    return (QStringList(program) + arguments).join(QLatin1Char(' '));
}

// The order matters: a process that never started is not reported as timed out, and a crash is not
// read as an exit code.
QString failure(const QProcess& process, bool finished, int timeoutSeconds)
{
    if (process.error() == QProcess::FailedToStart) {
        return QStringLiteral("could not be started: %1").arg(process.errorString());
    }
    if (!finished) {
        return QStringLiteral("did not finish within %1 s").arg(timeoutSeconds);
    }
    if (process.exitStatus() == QProcess::CrashExit) {
        return QStringLiteral("crashed");
    }
    return QStringLiteral("exited with code %1").arg(process.exitCode());
}

} // namespace

ToolRun runTool(const QString& program, const QStringList& arguments, int timeoutSeconds)
{
    ToolRun run;
    QProcess process;
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    const bool finished = process.waitForFinished(timeoutSeconds * 1000);
    // The time runs to the finish or to the timeout, so a timed-out run shows about the timeout.
    run.seconds = double(timer.nsecsElapsed()) / 1e9;
    run.output = process.readAllStandardOutput();
    run.succeeded
        = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!run.succeeded) {
        std::fprintf(stderr, "%s %s\n%s\n", qPrintable(commandLine(program, arguments)),
                     qPrintable(failure(process, finished, timeoutSeconds)),
                     process.readAllStandardError().right(shownErrorBytes).constData());
        // Ends a process still running after the timeout and waits for it.
        process.kill();
        process.waitForFinished();
    }
    return run;
}

bool toolInstalled(const QString& program, const QString& package)
{
    if (!QStandardPaths::findExecutable(program).isEmpty()) {
        return true;
    }
    std::fprintf(stderr, "%s is missing: install the package %s\n", qPrintable(program),
                 qPrintable(package));
    return false;
}

} // namespace zelmora::Bench
