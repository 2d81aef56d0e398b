#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace zelmora::Bench {

// One run of an external program to its end: what it wrote on standard output and the wall time
// from start to exit.
struct ToolRun
{
    bool succeeded = false;
    QByteArray output;
    double seconds = -1.0;
};

// How long the quick tools that describe a file (page counts, sizes, dumps) may take.
constexpr int describingToolTimeoutSeconds = 120;

// Runs the program and waits for it at most timeoutSeconds. Anything but a normal exit with code
// 0 is a failure, reported on standard error with the end of what the program wrote there.
// Blocks the calling thread.
ToolRun runTool(const QString& program, const QStringList& arguments, int timeoutSeconds);

// Whether the program is on the PATH; when not, says on standard error which package brings it.
bool toolInstalled(const QString& program, const QString& package);

} // namespace zelmora::Bench
