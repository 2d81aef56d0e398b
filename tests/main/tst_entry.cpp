#include "logtestsupport.h"
#include "testenvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>

using namespace zelmora::Test;

// Starts the program itself in a home folder of its own.
class TestEntry : public QObject
{
    Q_OBJECT

private slots:
    void startsUpAndEnds_data();
    void startsUpAndEnds();

private:
    QTemporaryDir m_directory;
};

void TestEntry::startsUpAndEnds_data()
{
    QTest::addColumn<bool>("appDataIsAFile");

    QTest::newRow("fresh home") << false;
    QTest::newRow("AppData is a regular file") << true;
}

void TestEntry::startsUpAndEnds()
{
    QFETCH(bool, appDataIsAFile);

    const QString home = m_directory.filePath(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(QDir().mkpath(home));
    if (appDataIsAFile) {
        QFile blocker(home + QStringLiteral("/AppData"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(BRISQUEL_EXECUTABLE), {});
    QVERIFY(program.waitForFinished(-1));
    QVERIFY2(program.exitStatus() == QProcess::NormalExit, program.readAllStandardError());
    QCOMPARE(program.exitCode(), 0);

    const QString base = home + QStringLiteral("/AppData/Roaming/Varnholt/Brisquel/");
    if (appDataIsAFile) {
        QVERIFY(QFileInfo(home + QStringLiteral("/AppData")).isFile());
        return;
    }
    for (const char* name : {"Log", "Config", "Temp"}) {
        QVERIFY2(QFileInfo(base + QLatin1String(name)).isDir(), name);
    }
    const QList<LogLine> lines = readLog(base + QStringLiteral("Log"));
    QVERIFY(!lines.isEmpty());
    QCOMPARE(lines.first().text, QStringLiteral("Program startup: initialization in progress..."));
}

ZELMORA_TEST_MAIN(TestEntry)
#include "tst_entry.moc"
