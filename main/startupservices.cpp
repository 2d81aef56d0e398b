/*
 * Runs the process's start-up steps in a fixed order from one constructor. It creates the per-user
 * folders, prunes month-old logs and leftover converted files, then configures the log, the window
 * icon and the update service's product metadata. Only after that does it install the Qt message
 * handler and start crash reporting. The handler formats each diagnostic with its level and source
 * file and sends it to the log at a matching level. A per-thread flag routes diagnostics raised
 * during logging to the handler that was there before.
 */
#include "main/startupservices.h"

#include "common/productconstants.h"
#include "main/convertedfiles.h"
#include "platform/ikqlogconfig.h"
#include "platform/ikqproductmeta.h"
#include "platform/ikqsentryservice.h"
#include "platform/ikqupdatesservice.h"

#include <cstdlib>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>

namespace {

// The handler that qInstallMessageHandler returned when ours was installed; it takes any
// diagnostic raised while ours is already running on the same thread.
QtMessageHandler previousMessageHandler = nullptr;
// Per thread, so a diagnostic from another thread is logged normally instead of being diverted.
thread_local bool inMessageHandler = false;

QString levelName(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return QStringLiteral("Debug");
    case QtInfoMsg:
        return QStringLiteral("Info");
    case QtWarningMsg:
        return QStringLiteral("Warning");
    case QtCriticalMsg:
        return QStringLiteral("Critical");
    case QtFatalMsg:
        return QStringLiteral("Fatal");
    }
    // Reached only for a value outside the five handled types; the line then has an empty level.
    return QString();
}

} // namespace

StartupServices::StartupServices()
{
    // Folders come first, so they exist when logs are pruned and when the log is configured.
    createUserDirectories();
    removeOldLogs();
    ConvertedFiles::instance()->removeLeftovers();
    initializeServices();
    // Installed after the log is configured, so the handler's lines have a log to go to; earlier
    // diagnostics reach the handler that was there before.
    previousMessageHandler = qInstallMessageHandler(&StartupServices::messageHandler);
    Tolvenar::IKQSentryService::StartSentryWith(CRASH_REPORT_DSN.toStdString());
}

void StartupServices::createUserDirectories()
{
    for (const QString& folder : {LOG_DIR, CONFIG_DIR, TEMP_DIR}) {
        // Each folder constant is appended to the home path, and mkpath also creates any missing
        // parent folders.
        const QString path = QDir::toNativeSeparators(QDir::homePath() + folder);
        if (!QDir(path).exists()) {
            QDir().mkpath(path);
        }
    }
}

void StartupServices::removeOldLogs()
{
    // One month back from now; if that month lacks the current day, the date moves to the month's
    // last day.
    removeLogsOlderThan(QDir::homePath() + LOG_DIR, QDateTime::currentDateTime().addMonths(-1));
}

void StartupServices::removeLogsOlderThan(const QString& folder, const QDateTime& cutOff)
{
    const QDir directory(folder);
    if (!directory.exists()) {
        return;
    }
    const QFileInfoList logs = directory.entryInfoList(
        {QStringLiteral("*.log")}, QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo& log : logs) {
        // A log modified exactly at cutOff is kept.
        if (log.lastModified() < cutOff) {
            QFile::remove(log.absoluteFilePath());
        }
    }
}

void StartupServices::initializeServices()
{
    Tolvenar::IKQLogConfig::InitializeLogConfig((QDir::homePath() + LOG_DIR).toStdString());
    logInfo(QStringLiteral("Program startup: initialization in progress..."));

    // The icon lives in this static library's resources, which the linker keeps only when
    // something refers to them.
    Q_INIT_RESOURCE(shell);
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral("://img/icons/%1").arg(ICON_FILE_NAME)));

    auto productMeta = Tolvenar::IKQProductMeta::MallocProductMeta(PRODUCT_ID.toStdString());
    productMeta->SetVersion(PRODUCT_VERSION.toStdString());
    productMeta->SetCompanyName(ORGANIZATION_NAME.toStdString());
    Tolvenar::IKQUpdatesService::Shared()->SetProductMeta(productMeta, true);
    productMeta.reset();
}

void StartupServices::messageHandler(QtMsgType type, const QMessageLogContext& context,
                                     const QString& message)
{
    if (inMessageHandler) {
        if (previousMessageHandler != nullptr) {
            previousMessageHandler(type, context, message);
        }
        return;
    }
    // Set before logging, so a diagnostic raised by the log call itself takes the branch above.
    inMessageHandler = true;

    const QString line = formatLogMessage(type, context, message);
    switch (type) {
    case QtDebugMsg:
    case QtInfoMsg:
        logInfo(line);
        break;
    case QtWarningMsg:
        logWarning(line);
        break;
    case QtCriticalMsg:
    case QtFatalMsg:
        // Critical lines also go to the fatal level, which flushes them at once.
        logFatal(line);
        break;
    }

    inMessageHandler = false;
    // A fatal diagnostic is written and flushed before the process aborts; other types return to
    // the caller.
    if (type == QtFatalMsg) {
        std::abort();
    }
}

QString StartupServices::formatLogMessage(QtMsgType type, const QMessageLogContext& context,
                                          const QString& message)
{
    QString location;
    if (context.file != nullptr) {
        location = QStringLiteral(" (%1:%2)")
                       .arg(QFileInfo(QString::fromUtf8(context.file)).fileName(),
                            QString::number(context.line));
    }
    // One multi-argument arg(), so that a "%1" inside the message or a file name stays as it is.
    return QStringLiteral("[%1]%2 %3").arg(levelName(type), location, message);
}

void logInfo(const QString& line)
{
    Tolvenar::IKQLogConfig::Info(line.toStdString());
}

void logWarning(const QString& line)
{
    Tolvenar::IKQLogConfig::Warning(line.toStdString());
    Tolvenar::IKQLogConfig::FlushBuffer();
}

void logFatal(const QString& line)
{
    Tolvenar::IKQLogConfig::Fatal(line.toStdString());
    Tolvenar::IKQLogConfig::FlushBuffer();
}
