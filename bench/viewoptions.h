#pragma once

#include <QString>

namespace zelmora::Bench {

// The command-line options of the view benchmark that its child processes are started with too.
namespace ViewOptions {

inline const QString child = QStringLiteral("child");
inline const QString idlePass = QStringLiteral("idle-pass");
inline const QString idleSeconds = QStringLiteral("idle-seconds");
inline const QString parallelSearch = QStringLiteral("parallel-search");
inline const QString prefetchTimeout = QStringLiteral("prefetch-timeout");
inline const QString rounds = QStringLiteral("rounds");
inline const QString text = QStringLiteral("text");

// The values of the child option: the part a child process measures.
inline const QString openingPart = QStringLiteral("opening");
inline const QString searchPart = QStringLiteral("search");
inline const QString pagingPart = QStringLiteral("paging");
inline const QString idlePart = QStringLiteral("idle");

// The values of the idle-pass option: what the view goes through before it sits idle.
inline const QString searchPass = QStringLiteral("search");
inline const QString pagingPass = QStringLiteral("paging");

// "--name", as the option is written on a command line.
inline QString flag(const QString& name)
{
    return QStringLiteral("--") + name;
}

} // namespace ViewOptions

} // namespace zelmora::Bench
