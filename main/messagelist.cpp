/*
 * Joins at most twenty lines with newlines and adds a translated count of the rest: 25 lines give
 * the first twenty, then "... and 5 more.".
 */
#include "main/messagelist.h"

#include <QCoreApplication>

namespace {

constexpr qsizetype listedLines = 20;

} // namespace

QString messageList(const QStringList& lines)
{
    QStringList listed = lines.mid(0, listedLines);
    if (lines.size() > listedLines)
        listed.append(QCoreApplication::translate("MessageList", "... and %n more.", nullptr,
                                                  int(lines.size() - listedLines)));
    return listed.join(QLatin1Char('\n'));
}
