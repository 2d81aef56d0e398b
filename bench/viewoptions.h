#pragma once

#include <QString>

namespace zelmora::Bench {

// The command-line options of the view benchmark that its child processes are started with too.
namespace ViewOptions {

inline const QString child = QStringLiteral("child");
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

// "--name", as the option is written on a command line.
inline QString flag(const QString& name)
{
    return QStringLiteral("--") + name;
}

} // namespace ViewOptions

} // namespace zelmora::Bench
