/*
 * Tests the log configuration layer: InitializeLogConfig picks a folder, and Info, Warning and
 * Fatal write lines there, which are read back through readLog after FlushBuffer. Each test uses
 * its own subfolder of one temporary directory, so files from other tests never mix into what it
 * reads. cleanup removes any observer. The cases cover levels and file names, verbatim text,
 * appending when initialised again, switching folders, a folder path that cannot be made, and the
 * observer's record of each call.
 */
#include "platform/ikqlogconfig.h"
#include "tests/platform/logtestsupport.h"
#include "tests/support/testenvironment.h"

#include <QDir>
#include <QFile>

using Tolvenar::IKQLogConfig;
using namespace zelmora::Test;

class TestLogConfig : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void writesEachLevelIntoLogFilesOfTheFolder();
    void keepsTheTextVerbatim_data();
    void keepsTheTextVerbatim();
    void appendsToTheLinesOfAnEarlierRun();
    void movesToANewFolder();
    void dropsLinesWhileNoFolderCanBeUsed();
    void observerSeesEveryCallInOrder();

private:
    // Subfolder paths under the temporary directory; nothing creates them here, and the tests rely
    // on InitializeLogConfig making them.
    QString folder(const QString& name) const { return m_directory.filePath(name); }

    QTemporaryDir m_directory;
};

void TestLogConfig::initTestCase()
{
    QVERIFY(m_directory.isValid());
}

void TestLogConfig::cleanup()
{
    // Clearing the observer keeps a failed observer test from leaving one behind that holds a
    // pointer to its local list.
    IKQLogConfig::SetObserver({});
}

void TestLogConfig::writesEachLevelIntoLogFilesOfTheFolder()
{
    // A home folder may be named beyond ASCII.
    const QString logFolder = folder(QStringLiteral("levels/J\u00fcrgen/not/yet/there"));
    // A path with several missing levels and a non-ASCII component checks that initialising
    // creates the whole chain of folders.
    QVERIFY(IKQLogConfig::InitializeLogConfig(logFolder.toStdString()));

    // Each write returns 0 while a folder is in use, in contrast to the -1 returned when none is.
    QCOMPARE(IKQLogConfig::Info("an info line"), 0);
    QCOMPARE(IKQLogConfig::Warning("a warning line"), 0);
    QCOMPARE(IKQLogConfig::Fatal("a fatal line"), 0);
    // Flushed before reading, because written lines may still be buffered.
    IKQLogConfig::FlushBuffer();

    const QStringList files = QDir(logFolder).entryList(QDir::Files);
    QVERIFY(!files.isEmpty());
    for (const QString& name : files) {
        QVERIFY2(name.endsWith(QStringLiteral(".log")), qPrintable(name));
    }
    const QList<LogLine> lines = readLog(logFolder);
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0].level, QStringLiteral("info"));
    QCOMPARE(lines[0].text, QStringLiteral("an info line"));
    QCOMPARE(lines[1].level, QStringLiteral("warning"));
    QCOMPARE(lines[1].text, QStringLiteral("a warning line"));
    // A Fatal call shows up in the file at level "critical".
    QCOMPARE(lines[2].level, QStringLiteral("critical"));
    QCOMPARE(lines[2].text, QStringLiteral("a fatal line"));
}

void TestLogConfig::keepsTheTextVerbatim_data()
{
    QTest::addColumn<QString>("text");

    // These rows hold texts that a format or pattern syntax could expand, and each must come back
    // unchanged.
    QTest::newRow("format braces") << QStringLiteral("{} {0} {:>10} {{");
    QTest::newRow("printf and pattern flags") << QStringLiteral("%s %d %v %l 100%");
    QTest::newRow("non-ASCII") << QStringLiteral("Größe – 文字 – 😀");
    // Tabs in the text must survive even though the file separates its fields by tabs; readLog
    // keeps everything after the third tab.
    QTest::newRow("tabs") << QStringLiteral("a\tb\t\tc");
    // An empty text still makes one line, which readLog reads back as an empty text.
    QTest::newRow("empty") << QString();
}

void TestLogConfig::keepsTheTextVerbatim()
{
    QFETCH(QString, text);
    // Each row gets a folder named after its data tag, so rows never read one another's lines.
    const QString logFolder = folder(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(IKQLogConfig::InitializeLogConfig(logFolder.toStdString()));

    IKQLogConfig::Warning(text.toStdString());
    IKQLogConfig::FlushBuffer();

    QCOMPARE(textsOf(readLog(logFolder)), QStringList {text});
}

void TestLogConfig::appendsToTheLinesOfAnEarlierRun()
{
    const QString logFolder = folder(QStringLiteral("two-runs"));
    QVERIFY(IKQLogConfig::InitializeLogConfig(logFolder.toStdString()));
    IKQLogConfig::Info("earlier run");
    // Initialising again on the same folder must keep the earlier line alongside the new one.
    QVERIFY(IKQLogConfig::InitializeLogConfig(logFolder.toStdString()));
    IKQLogConfig::Info("later run");
    IKQLogConfig::FlushBuffer();

    QCOMPARE(textsOf(readLog(logFolder)),
             (QStringList {QStringLiteral("earlier run"), QStringLiteral("later run")}));
}

void TestLogConfig::movesToANewFolder()
{
    const QString first = folder(QStringLiteral("first"));
    const QString second = folder(QStringLiteral("second"));
    QVERIFY(IKQLogConfig::InitializeLogConfig(first.toStdString()));
    IKQLogConfig::Info("to the first");
    // After the switch, the first folder receives nothing more.
    QVERIFY(IKQLogConfig::InitializeLogConfig(second.toStdString()));
    IKQLogConfig::Info("to the second");
    IKQLogConfig::FlushBuffer();

    QCOMPARE(textsOf(readLog(first)), QStringList {QStringLiteral("to the first")});
    QCOMPARE(textsOf(readLog(second)), QStringList {QStringLiteral("to the second")});
}

void TestLogConfig::dropsLinesWhileNoFolderCanBeUsed()
{
    const QString usable = folder(QStringLiteral("usable"));
    const QString blocker = folder(QStringLiteral("blocker"));
    QFile file(blocker);
    // A plain file named blocker makes any folder path beneath it impossible to create.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(IKQLogConfig::InitializeLogConfig(usable.toStdString()));

    // A failed initialisation leaves no folder in use, dropping even the usable one set before, so
    // the writes return -1 and reach no file.
    QVERIFY(!IKQLogConfig::InitializeLogConfig((blocker + QStringLiteral("/Log")).toStdString()));
    QCOMPARE(IKQLogConfig::Info("dropped"), -1);
    QCOMPARE(IKQLogConfig::Warning("dropped"), -1);
    QCOMPARE(IKQLogConfig::Fatal("dropped"), -1);
    IKQLogConfig::FlushBuffer();

    // The failed attempt must not have replaced the file with a folder.
    QVERIFY(QFileInfo(blocker).isFile());
    QVERIFY(readLog(usable).isEmpty());

    // Initialising the usable folder again restores logging after the failure.
    QVERIFY(IKQLogConfig::InitializeLogConfig(usable.toStdString()));
    IKQLogConfig::Info("back again");
    IKQLogConfig::FlushBuffer();
    QCOMPARE(textsOf(readLog(usable)), QStringList {QStringLiteral("back again")});
}

void TestLogConfig::observerSeesEveryCallInOrder()
{
    QStringList calls;
    recordLogCalls(&calls);

    IKQLogConfig::Info("i");
    IKQLogConfig::Warning("w");
    IKQLogConfig::Fatal("f");
    IKQLogConfig::FlushBuffer();
    IKQLogConfig::SetObserver({});
    // Written after the observer is cleared, so it must not appear in calls.
    IKQLogConfig::Info("unobserved");

    QCOMPARE(calls,
             (QStringList {QStringLiteral("Info:i"), QStringLiteral("Warning:w"),
                           QStringLiteral("Fatal:f"), QStringLiteral("FlushBuffer:")}));
}

ZELMORA_TEST_MAIN(TestLogConfig)
#include "tst_logconfig.moc"
