/*
 * Tests the start-up services: how log lines are formatted, how each Qt message level is routed to
 * the log back end and flushed, that a fatal message aborts only after its line is on disk, nested
 * and concurrent logging, pruning of old log files, and what constructing StartupServices
 * prepares. Some tests call StartupServices::messageHandler directly against a scratch log folder.
 * Others construct StartupServices, which installs its handler in place of QTest's. Results are
 * read back from the log folder with readLog and textsOf. init() clears the AppData path and the
 * window icon before each test. The fatal case reruns this executable with only fatalChild
 * selected, passing the log folder through an environment variable.
 */
#include "common/productconstants.h"
#include "main/startupservices.h"
#include "platform/ikqlogconfig.h"
#include "platform/ikqproductmeta.h"
#include "platform/ikqsentryservice.h"
#include "platform/ikqupdatesservice.h"
#include "tests/platform/logtestsupport.h"
#include "tests/support/testenvironment.h"

#include <future>
#include <thread>
#include <vector>

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QProcess>

using Tolvenar::IKQLogConfig;
using namespace zelmora::Test;

// StartupServices installs a process-wide message handler. Every test that constructs it puts
// QTest's handler back (cleanup() at the latest), so that Qt's diagnostics reach the test log
// again; the fatal case runs in a child process.
class TestStartupServices : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void formatsLogLines_data();
    void formatsLogLines();
    void routesEachLevelWithItsFlush_data();
    void routesEachLevelWithItsFlush();
    void fatalAbortsOnceTheLineIsOnDisk();
    // Runs only when fatalAbortsOnceTheLineIsOnDisk starts this executable with the child variable
    // set; in a normal run it skips.
    void fatalChild();
    void nestedDiagnosticGoesToThePreviousHandler();
    void threadsLogAtTheSameTime();
    void removesOnlyOldLogFiles_data();
    void removesOnlyOldLogFiles();
    void startupRemovesLogsOlderThanAMonth();
    void startupPreparesFoldersLogAndServices();
    void startupCompletesWhenTheLogFolderCannotBeMade();

private:
    // Runs the start-up services and puts QTest's handler back; returns the handler they had
    // installed.
    QtMessageHandler runStartup();

    // init() deletes whatever is at this path before each test, so start-up tests begin with
    // neither a folder nor a file there.
    static QString appData() { return QDir::homePath() + QStringLiteral("/AppData"); }
    static QString logFolder() { return QDir::homePath() + LOG_DIR; }

    // QTest's own handler, read once in initTestCase and put back after every start-up, so
    // QTest::ignoreMessage and failure output keep working.
    QtMessageHandler m_testHandler = nullptr;
    // Scratch folder for tests that choose their own log folder; QTemporaryDir removes it when the
    // test object goes.
    QTemporaryDir m_directory;
};

namespace {

// Carries the log folder to the child process; the variable being set is what makes fatalChild run
// instead of skip.
const char* const fatalChildVariable = "ZELMORA_FATAL_CHILD_LOG";

// Creates the file when needed; false unless it reads back the given modification time.
bool setModified(const QString& path, const QDateTime& time)
{
    QFile file(path);
    // ReadWrite creates a missing file without truncating an existing one, and setFileTime needs
    // the file open.
    if (!file.open(QIODevice::ReadWrite)
        || !file.setFileTime(time, QFileDevice::FileModificationTime)) {
        return false;
    }
    file.close();
    // A file system with coarser timestamps fails here instead of quietly moving a file across the
    // cut-off in the pruning tests.
    return QFileInfo(path).lastModified() == time;
}

} // namespace

void TestStartupServices::initTestCase()
{
    QVERIFY(m_directory.isValid());
    // qInstallMessageHandler returns the handler it replaces, so installing nullptr and at once
    // putting the result back reads out QTest's handler without changing it.
    m_testHandler = qInstallMessageHandler(nullptr);
    qInstallMessageHandler(m_testHandler);
}

void TestStartupServices::init()
{
    // AppData may be left as a folder by a start-up test or as a plain file by
    // startupCompletesWhenTheLogFolderCannotBeMade; either kind is removed.
    const QFileInfo info(appData());
    if (info.isDir()) {
        QVERIFY(QDir(appData()).removeRecursively());
    } else if (info.exists()) {
        QVERIFY(QFile::remove(appData()));
    }
    // Start-up sets the window icon, so clearing it lets the start-up tests prove that the icon
    // was set again.
    QGuiApplication::setWindowIcon(QIcon());
}

void TestStartupServices::cleanup()
{
    // A failing QVERIFY returns early, so the handler is restored here even when a test never
    // reached its own restore.
    qInstallMessageHandler(m_testHandler);
    // An observer left behind by a failed test would otherwise see the next test's log calls.
    IKQLogConfig::SetObserver({});
}

QtMessageHandler TestStartupServices::runStartup()
{
    // Constructing the object does the start-up work and installs its handler; the swap below
    // returns that handler because it is the one being replaced.
    const StartupServices services;
    return qInstallMessageHandler(m_testHandler);
}

void TestStartupServices::formatsLogLines_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("expected");

    // A null array becomes a null file pointer in formatsLogLines, which gives a line with no
    // (file:line) part.
    const QByteArray none;
    QTest::newRow("debug") << int(QtDebugMsg) << none << 0 << QStringLiteral("d")
                           << QStringLiteral("[Debug] d");
    QTest::newRow("info") << int(QtInfoMsg) << none << 0 << QStringLiteral("i")
                          << QStringLiteral("[Info] i");
    QTest::newRow("warning") << int(QtWarningMsg) << none << 0 << QStringLiteral("w")
                             << QStringLiteral("[Warning] w");
    QTest::newRow("critical") << int(QtCriticalMsg) << none << 0 << QStringLiteral("c")
                              << QStringLiteral("[Critical] c");
    QTest::newRow("fatal") << int(QtFatalMsg) << none << 0 << QStringLiteral("f")
                           << QStringLiteral("[Fatal] f");
    QTest::newRow("source file without folders")
        << int(QtWarningMsg) << QByteArray("/src/viewer/render/pageitem.cpp") << 42
        << QStringLiteral("no page") << QStringLiteral("[Warning] (pageitem.cpp:42) no page");
    QTest::newRow("bare file name, line 0")
        << int(QtInfoMsg) << QByteArray("main.cpp") << 0 << QStringLiteral("m")
        << QStringLiteral("[Info] (main.cpp:0) m");
    // The file name must be decoded as UTF-8; otherwise the non-ASCII letters would come out
    // garbled.
    QTest::newRow("UTF-8 file name")
        << int(QtDebugMsg) << QByteArray("/src/größe.cpp") << 7 << QStringLiteral("x")
        << QStringLiteral("[Debug] (größe.cpp:7) x");
    // Percent sequences in the file or the message must survive unchanged, which rules out
    // building the line with chained QString::arg calls that would substitute %1 in the message.
    QTest::newRow("placeholders stay")
        << int(QtWarningMsg) << QByteArray("/a/%2%1.cpp") << 3
        << QStringLiteral("file%201.pdf %1 %3")
        << QStringLiteral("[Warning] (%2%1.cpp:3) file%201.pdf %1 %3");
    // An empty message still keeps the space after the level tag.
    QTest::newRow("empty message")
        << int(QtCriticalMsg) << none << 0 << QString() << QStringLiteral("[Critical] ");
}

void TestStartupServices::formatsLogLines()
{
    QFETCH(int, type);
    QFETCH(QByteArray, file);
    QFETCH(int, line);
    QFETCH(QString, message);
    QFETCH(QString, expected);

    // The file pointer is null only for rows that gave no file; function and category always stay
    // null.
    const QMessageLogContext context(file.isNull() ? nullptr : file.constData(), line, nullptr,
                                     nullptr);
    QCOMPARE(StartupServices::formatLogMessage(QtMsgType(type), context, message), expected);
}

void TestStartupServices::routesEachLevelWithItsFlush_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QString>("level");

    // Debug and Info both go through the Info call and land at info level, and neither triggers a
    // flush.
    QTest::newRow("debug") << int(QtDebugMsg) << QStringList {QStringLiteral("Info:[Debug] m")}
                           << QStringLiteral("info");
    QTest::newRow("info") << int(QtInfoMsg) << QStringList {QStringLiteral("Info:[Info] m")}
                          << QStringLiteral("info");
    // A warning is written and then flushed at once.
    QTest::newRow("warning") << int(QtWarningMsg)
                             << QStringList {QStringLiteral("Warning:[Warning] m"),
                                             QStringLiteral("FlushBuffer:")}
                             << QStringLiteral("warning");
    // Critical is written through the Fatal call at critical level and flushed, yet the handler
    // returns, unlike for QtFatalMsg.
    QTest::newRow("critical goes on")
        << int(QtCriticalMsg)
        << QStringList {QStringLiteral("Fatal:[Critical] m"), QStringLiteral("FlushBuffer:")}
        << QStringLiteral("critical");
}

void TestStartupServices::routesEachLevelWithItsFlush()
{
    QFETCH(int, type);
    QFETCH(QStringList, calls);
    QFETCH(QString, level);

    // Each row gets its own log folder, named after its data tag, so rows never read each other's
    // lines.
    const QString folder = m_directory.filePath(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(IKQLogConfig::InitializeLogConfig(folder.toStdString()));
    QStringList seen;
    recordLogCalls(&seen);

    StartupServices::messageHandler(QtMsgType(type), QMessageLogContext(), QStringLiteral("m"));
    // The observer is removed before the test's own FlushBuffer, so that flush is not among the
    // recorded calls.
    IKQLogConfig::SetObserver({});
    IKQLogConfig::FlushBuffer();

    QCOMPARE(seen, calls);
    const QList<LogLine> lines = readLog(folder);
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.first().level, level);
    // section(':', 1) drops the call name and keeps the rest: "Info:[Debug] m" gives "[Debug] m".
    QCOMPARE(lines.first().text, calls.first().section(QLatin1Char(':'), 1));
}

void TestStartupServices::fatalAbortsOnceTheLineIsOnDisk()
{
    const QString folder = m_directory.filePath(QStringLiteral("fatal"));
    const QString childTemp = m_directory.filePath(QStringLiteral("fatal-child-temp"));
    QVERIFY(QDir().mkpath(childTemp));

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(fatalChildVariable), folder);
    // Suppresses a core file for the abort this child is expected to make.
    environment.insert(QStringLiteral("QTEST_DISABLE_CORE_DUMP"), QStringLiteral("1"));
    // The child's own temporary home lands here, so it goes even though the child aborts.
    environment.insert(QStringLiteral("TMPDIR"), childTemp);
    child.setProcessEnvironment(environment);
    // -nocrashhandler keeps QTest from catching the abort, so the child ends as a crash; the slot
    // name makes the child run fatalChild alone.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("-nocrashhandler"), QStringLiteral("fatalChild")});
    QVERIFY(child.waitForFinished(-1));

    // On failure, the child's output is shown to explain why it did not crash.
    QVERIFY2(child.exitStatus() == QProcess::CrashExit, child.readAllStandardOutput());
    const QList<LogLine> lines = readLog(folder);
    // The earlier info line proves the buffer was flushed as well, and the fatal line proves it
    // reached disk before the abort.
    QCOMPARE(textsOf(lines),
             (QStringList {QStringLiteral("[Info] written before"),
                           QStringLiteral("[Fatal] (pageitem.cpp:7) cannot go on")}));
    // QtFatalMsg is logged at the same critical level as QtCriticalMsg.
    QCOMPARE(lines.last().level, QStringLiteral("critical"));
}

void TestStartupServices::fatalChild()
{
    const QString folder = qEnvironmentVariable(fatalChildVariable);
    if (folder.isEmpty()) {
        QSKIP("runs only as the child process of fatalAbortsOnceTheLineIsOnDisk");
    }
    QVERIFY(IKQLogConfig::InitializeLogConfig(folder.toStdString()));

    StartupServices::messageHandler(QtInfoMsg, QMessageLogContext(),
                                    QStringLiteral("written before"));
    const QMessageLogContext context("/src/viewer/render/pageitem.cpp", 7, nullptr, nullptr);
    // This call must not return; reaching QFAIL means the fatal path did not abort.
    StartupServices::messageHandler(QtFatalMsg, context, QStringLiteral("cannot go on"));

    QFAIL("the fatal message returned");
}

void TestStartupServices::nestedDiagnosticGoesToThePreviousHandler()
{
    // QTest's handler is the one replaced: this test fails unless "nested" reaches it.
    QTest::ignoreMessage(QtWarningMsg, "nested");
    const StartupServices services;

    // The observer runs inside the handler while the outer warning is being logged, so anything it
    // logs re-enters the handler.
    IKQLogConfig::SetObserver([](IKQLogConfig::Call call, const std::string& line) {
        // Only the outer warning triggers the nested calls; without this check the nested warning
        // would trigger itself again.
        if (call != IKQLogConfig::Call::Warning || line != "[Warning] outer") {
            return;
        }
        // Qt itself keeps a handler from seeing what it raises on its own thread, so the nested
        // diagnostic enters the handler directly, as a back end calling it would.
        StartupServices::messageHandler(QtWarningMsg, QMessageLogContext(),
                                        QStringLiteral("nested"));
        // join keeps the outer call open until the other thread's warning has passed through the
        // handler, which must log it once as an ordinary line and not treat it as nested.
        std::thread other([] { qWarning("from another thread"); });
        other.join();
    });
    StartupServices::messageHandler(QtWarningMsg, QMessageLogContext(), QStringLiteral("outer"));
    qInstallMessageHandler(m_testHandler);
    IKQLogConfig::SetObserver({});
    IKQLogConfig::FlushBuffer();

    // The handler installed by the constructor writes to the default log folder under the home
    // path, not to a scratch folder.
    const QStringList texts = textsOf(readLog(logFolder()));
    QVERIFY(texts.contains(QStringLiteral("[Warning] outer")));
    // A nested diagnostic goes only to the previous handler and never into the log.
    QVERIFY(texts.filter(QStringLiteral("nested")).isEmpty());
    const QStringList other = texts.filter(QStringLiteral("from another thread"));
    QCOMPARE(other.size(), 1);
    QVERIFY(other.first().startsWith(QStringLiteral("[Warning]")));
}

void TestStartupServices::threadsLogAtTheSameTime()
{
    const QString folder = m_directory.filePath(QStringLiteral("threads"));
    QVERIFY(IKQLogConfig::InitializeLogConfig(folder.toStdString()));
    constexpr int threadCount = 4;
    constexpr int linesPerThread = 500;
    // Long enough that a line spans stdio buffer boundaries.
    const QString padding(300, QLatin1Char('x'));

    std::promise<void> start;
    // A shared future releases every thread at the same moment, so their calls overlap as much as
    // possible.
    const std::shared_future<void> started = start.get_future().share();
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([t, started, &padding] {
            started.wait();
            for (int i = 0; i < linesPerThread; ++i) {
                // Alternating Info and Warning mixes buffered writes with writes that flush, so
                // flushes race with other threads' writes.
                StartupServices::messageHandler(i % 2 == 0 ? QtInfoMsg : QtWarningMsg,
                                                QMessageLogContext(),
                                                QStringLiteral("t%1 l%2 ").arg(t).arg(i) + padding);
            }
        });
    }
    start.set_value();
    for (std::thread& thread : threads) {
        thread.join();
    }
    // Info lines are not flushed on their own, so any written after the last warnings are still
    // buffered here.
    IKQLogConfig::FlushBuffer();

    QStringList expected;
    for (int t = 0; t < threadCount; ++t) {
        for (int i = 0; i < linesPerThread; ++i) {
            expected.append(
                QStringLiteral("[%1] t%2 l%3 ")
                    .arg(i % 2 == 0 ? QStringLiteral("Info") : QStringLiteral("Warning"))
                    .arg(t)
                    .arg(i)
                + padding);
        }
    }
    QStringList texts = textsOf(readLog(folder));
    // Threads interleave in any order, so both lists are sorted; equality then shows that no line
    // was lost, duplicated or torn.
    texts.sort();
    expected.sort();
    QCOMPARE(texts, expected);
}

void TestStartupServices::removesOnlyOldLogFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("secondsFromCutOff");
    QTest::addColumn<bool>("removed");

    constexpr qint64 day = 24 * 60 * 60;
    // Offsets count from the cut-off, and negative means older.
    QTest::newRow("old log") << QStringLiteral("old.log") << -2 * day << true;
    // The suffix check ignores case, as the next two rows show.
    QTest::newRow("capital suffix") << QStringLiteral("OLD.LOG") << -2 * day << true;
    QTest::newRow("mixed-case suffix") << QStringLiteral("Old.Log") << -2 * day << true;
    QTest::newRow("one second before") << QStringLiteral("before.log") << qint64(-1) << true;
    // A file exactly at the cut-off stays, so removal needs a time strictly before it.
    QTest::newRow("exactly at the cut-off") << QStringLiteral("at.log") << qint64(0) << false;
    QTest::newRow("one second after") << QStringLiteral("after.log") << qint64(1) << false;
    QTest::newRow("other suffix") << QStringLiteral("old.txt") << -2 * day << false;
    // Only a name that ends in .log counts.
    QTest::newRow("log inside the name") << QStringLiteral("old.log.1") << -2 * day << false;
    // Sub-folders are not searched.
    QTest::newRow("in a sub-folder") << QStringLiteral("archive/old.log") << -2 * day << false;
}

void TestStartupServices::removesOnlyOldLogFiles()
{
    QFETCH(QString, name);
    QFETCH(qint64, secondsFromCutOff);
    QFETCH(bool, removed);

    const QString folder = m_directory.filePath(QString::fromLatin1(QTest::currentDataTag()));
    const QString path = folder + QLatin1Char('/') + name;
    // Creating the file's own folder also makes archive/ for the sub-folder row.
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    // A fixed cut-off keeps the rows independent of the clock.
    const QDateTime cutOff(QDate(2026, 11, 14), QTime(9, 30));
    QVERIFY(setModified(path, cutOff.addSecs(secondsFromCutOff)));

    StartupServices::removeLogsOlderThan(folder, cutOff);

    QCOMPARE(QFileInfo::exists(path), !removed);
}

void TestStartupServices::startupRemovesLogsOlderThanAMonth()
{
    QVERIFY(QDir().mkpath(logFolder()));
    const QDateTime now = QDateTime::currentDateTime();
    const QString monthOld = logFolder() + QStringLiteral("/32-days.log");
    const QString recent = logFolder() + QStringLiteral("/20-days.log");
    // 32 days is older than any month and 20 days is younger than any, so the outcome does not
    // depend on how a month is counted.
    QVERIFY(setModified(monthOld, now.addDays(-32)));
    QVERIFY(setModified(recent, now.addDays(-20)));

    runStartup();

    QVERIFY(!QFileInfo::exists(monthOld));
    QVERIFY(QFileInfo::exists(recent));
}

void TestStartupServices::startupPreparesFoldersLogAndServices()
{
    const auto updates = Tolvenar::IKQUpdatesService::Shared();
    // The metadata is read before start-up so the test can show that start-up replaced it.
    const auto earlierMeta = updates->ProductMeta();

    // Start-up must leave its own handler installed.
    QVERIFY(runStartup() == &StartupServices::messageHandler);

    for (const QString& folder : {LOG_DIR, CONFIG_DIR, TEMP_DIR}) {
        QVERIFY2(QFileInfo(QDir::homePath() + folder).isDir(), qPrintable(folder));
    }

    IKQLogConfig::FlushBuffer();
    const QList<LogLine> lines = readLog(logFolder());
    QVERIFY(!lines.isEmpty());
    QCOMPARE(lines.first().text, QStringLiteral("Program startup: initialization in progress..."));

    const QIcon icon = QGuiApplication::windowIcon();
    QVERIFY(!icon.isNull());
    QVERIFY(icon.availableSizes().contains(QSize(16, 16)));

    const auto meta = updates->ProductMeta();
    QVERIFY(meta);
    QVERIFY(meta != earlierMeta);
    QCOMPARE(meta->ProductId(), std::string("10019"));
    QCOMPARE(meta->Version(), std::string("2.0.0"));
    QCOMPARE(meta->CompanyName(), std::string("Varnholt"));
    QVERIFY(updates->IsEnabled());
    // Only the service and this test hold the metadata: start-up kept no reference.
    QCOMPARE(meta.use_count(), 2L);

    // The crash report service must have been asked to start with the product's DSN constant.
    QCOMPARE(Tolvenar::IKQSentryService::RequestedDsn(),
             std::optional<std::string>(CRASH_REPORT_DSN.toStdString()));
}

void TestStartupServices::startupCompletesWhenTheLogFolderCannotBeMade()
{
    // A plain file named AppData makes it impossible to create the log folder beneath it.
    QFile blocker(appData());
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A different DSN is requested first, so the check below shows that start-up still made its
    // own request after the log failed.
    Tolvenar::IKQSentryService::StartSentryWith("not yet started");

    QVERIFY(runStartup() == &StartupServices::messageHandler);

    // Start-up must leave the blocking file in place.
    QVERIFY(QFileInfo(appData()).isFile());
    // -1 from Info shows that the log was never set up, so writes are dropped instead of failing.
    QCOMPARE(IKQLogConfig::Info("dropped"), -1);
    QVERIFY(!QGuiApplication::windowIcon().isNull());
    QCOMPARE(Tolvenar::IKQSentryService::RequestedDsn(),
             std::optional<std::string>(CRASH_REPORT_DSN.toStdString()));
}

ZELMORA_TEST_MAIN(TestStartupServices)
#include "tst_startupservices.moc"
