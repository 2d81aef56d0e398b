/*
 * Helpers for the log tests: readLog parses the files the log layer writes back into level and
 * text pairs, textsOf keeps only the texts, and recordLogCalls installs an observer on the log
 * layer that appends each call as a string.
 */
#include "tests/platform/logtestsupport.h"

#include "platform/ikqlogconfig.h"

#include <QDir>
#include <QFile>

namespace zelmora::Test {

QList<LogLine> readLog(const QString& folder)
{
    QList<LogLine> lines;
    const QDir directory(folder);
    for (const QString& name :
         directory.entryList({QStringLiteral("*.log")}, QDir::Files, QDir::Name)) {
        QFile file(directory.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) {
            continue;
        }
        // Fields: time, thread, level, text; the text may hold tabs of its own.
        for (const QByteArray& line : file.readAll().split('\n')) {
            // Splitting on newlines leaves an empty element after the final newline; skipping
            // empty elements drops it, along with any blank line.
            if (!line.isEmpty()) {
                const QString decoded = QString::fromUtf8(line);
                // section(tab, 2, 2) takes the third field alone, while section(tab, 3) runs from
                // the fourth field to the end of the line, keeping tabs inside the text:
                // "t\tid\tinfo\ta\tb" yields level "info" and text "a\tb".
                lines.append({decoded.section(QLatin1Char('\t'), 2, 2),
                              decoded.section(QLatin1Char('\t'), 3)});
            }
        }
    }
    return lines;
}

QStringList textsOf(const QList<LogLine>& lines)
{
    QStringList texts;
    for (const LogLine& line : lines) {
        texts.append(line.text);
    }
    return texts;
}

void recordLogCalls(QStringList* calls)
{
    using Tolvenar::IKQLogConfig;
    // The lambda captures the raw pointer, so each call appends to the caller's list itself.
    IKQLogConfig::SetObserver([calls](IKQLogConfig::Call call, const std::string& line) {
        QString name;
        switch (call) {
        case IKQLogConfig::Call::Info:
            name = QStringLiteral("Info");
            break;
        case IKQLogConfig::Call::Warning:
            name = QStringLiteral("Warning");
            break;
        case IKQLogConfig::Call::Fatal:
            name = QStringLiteral("Fatal");
            break;
        case IKQLogConfig::Call::FlushBuffer:
            name = QStringLiteral("FlushBuffer");
            break;
        }
        // A FlushBuffer call arrives with an empty line, which gives "FlushBuffer:".
        calls->append(name + QLatin1Char(':') + QString::fromStdString(line));
    });
}

} // namespace zelmora::Test
