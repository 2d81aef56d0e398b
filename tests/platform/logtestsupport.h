#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace zelmora::Test {

// One line of the diagnostic log: its level as the log layer names it ("info", "warning",
// "critical") and its text.
struct LogLine
{
    QString level;
    QString text;
};

// Every line of the "*.log" files directly in folder, oldest file first; empty when there are
// none.
QList<LogLine> readLog(const QString& folder);

QStringList textsOf(const QList<LogLine>& lines);

// Makes the log layer append "Call:line" to *calls for each call until the observer is
// removed; calls must outlive that. For calls on the test's own thread only.
void recordLogCalls(QStringList* calls);

} // namespace zelmora::Test
