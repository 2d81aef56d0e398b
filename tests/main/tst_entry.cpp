#include "main/singleinstance.h"
#include "tests/support/testenvironment.h"
#include "tests/support/trytimeout.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>

using namespace zelmora::Test;

// Starts the program itself in a home folder of its own and waits until it runs its event loop,
// which it shows by answering a request on its single-instance socket. What its start-up writes
// into the log is tested in process.
class TestEntry : public QObject
{
    Q_OBJECT

private slots:
    void startsUpAndRuns_data();
    void startsUpAndRuns();

private:
    QTemporaryDir m_directory;
};

namespace {

constexpr int timeoutMs = zelmora::Test::tryTimeoutMs;

// Sends an empty request once the program listens; true when the program has read it and closed
// the connection, which it does only from its event loop, after the window is shown.
bool programAnswers(const QProcess& program)
{
    QLocalSocket socket;
    const bool connected = QTest::qWaitFor(
        [&] {
            if (program.state() != QProcess::Running)
                return true;
            socket.connectToServer(singleInstanceServerName());
            return socket.waitForConnected(100);
        },
        timeoutMs);
    if (!connected || socket.state() != QLocalSocket::ConnectedState)
        return false;
    socket.write(QByteArray(4, '\0'));
    return socket.waitForBytesWritten(timeoutMs) && socket.waitForDisconnected(timeoutMs);
}

} // namespace

void TestEntry::startsUpAndRuns_data()
{
    QTest::addColumn<bool>("appDataIsAFile");

    QTest::newRow("fresh home") << false;
    QTest::newRow("AppData is a regular file") << true;
}

void TestEntry::startsUpAndRuns()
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
    QVERIFY(program.waitForStarted(timeoutMs));
    const bool answers = programAnswers(program);
    const bool running = program.state() == QProcess::Running;
    program.kill();
    program.waitForFinished(timeoutMs);
    QVERIFY2(running, program.readAllStandardError());
    QVERIFY(answers);

    const QString base = home + QStringLiteral("/AppData/Roaming/Varnholt/Brisquel/");
    if (appDataIsAFile) {
        QVERIFY(QFileInfo(home + QStringLiteral("/AppData")).isFile());
        return;
    }
    for (const char* name : {"Log", "Config", "Temp"}) {
        QVERIFY2(QFileInfo(base + QLatin1String(name)).isDir(), name);
    }
    // The log's lines may still wait in the killed process's buffer; its file exists.
    QVERIFY(!QDir(base + QStringLiteral("Log")).entryList({QStringLiteral("*.log")}).isEmpty());
}

ZELMORA_TEST_MAIN(TestEntry)
#include "tst_entry.moc"
