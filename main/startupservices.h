#pragma once

#include <QString>
#include <QtGlobal>

class QDateTime;
class QMessageLogContext;

// The one-time start-up of the process: per-user folders, removal of old logs, the diagnostic
// log, the window icon, the product metadata for the update service, the Qt message handler
// and the crash-report service. Constructing it runs them all, on the GUI thread, before any
// window exists. main makes one per process and never deletes it; it holds no state, and the
// handler it installs stays for the life of the process.
//
// messageHandler runs on whichever thread raises a diagnostic; a per-thread flag sends a
// diagnostic raised inside the handler to the handler that was installed before, so the
// handler never blocks other threads and never recurses into the log.
class StartupServices
{
public:
    StartupServices();

    static void messageHandler(QtMsgType type, const QMessageLogContext& context,
                               const QString& message);
    static QString formatLogMessage(QtMsgType type, const QMessageLogContext& context,
                                    const QString& message);

    // Deletes the "*.log" files (any case) directly in folder that were modified strictly
    // before cutOff; separate from removeOldLogs so that the cut-off can be given exactly.
    static void removeLogsOlderThan(const QString& folder, const QDateTime& cutOff);

private:
    void createUserDirectories();
    void removeOldLogs();
    void initializeServices();
};

// Hand one line to the diagnostic log; warnings and fatal lines are flushed to disk at once.
void logInfo(const QString& line);
void logWarning(const QString& line);
void logFatal(const QString& line);
