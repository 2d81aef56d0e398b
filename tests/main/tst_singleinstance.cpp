/*
 * Tests the single-instance behaviour by starting the real executable as child processes, each
 * with a HOME of its own under one temporary folder, while all share this process's runtime folder
 * and so the server name. In some tests this process plays a bare instance with a QLocalServer and
 * compares the bytes it receives with requestBytes. In others a started process becomes the
 * instance and is watched through its recent-files JSON or its open descriptors under /proc. The
 * last tests make this process the instance through becomeTheInstance, whose window is created
 * once and kept; the handover test ends that instance, so it must stay last among them.
 */
#include "main/browsertabwidget.h"
#include "main/customwindowframe.h"
#include "main/documentpluginmanager.h"
#include "main/instanceserver.h"
#include "main/mainwindow.h"
#include "main/singleinstance.h"
#include "tests/main/requestbytes.h"
#include "tests/support/pdfbuilder.h"
#include "tests/support/screenshot.h"
#include "tests/support/testenvironment.h"
#include "tests/support/testfiles.h"
#include "tests/support/trytimeout.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <sys/resource.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

using namespace zelmora::Test;

// The program itself, started as real processes on a virtual display: what a second start puts on
// the wire, how it ends and what it leaves behind; a first instance that opens its own files and
// those of later starts; and a minimised instance (this test process) brought back by a start.
namespace {

constexpr int timeoutMs = zelmora::Test::tryTimeoutMs;

bool isEmptyFolder(const QString& path)
{
    // Hidden and System are included so that dot-folders and socket files count too: a start that
    // ran any start-up would leave something here.
    return QDir(path)
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
        .isEmpty();
}

// The names of the files in folder that the process holds open (each document tab keeps its
// document open), without repeats.
QStringList openFilesOf(const QProcess& process, const QString& folder)
{
    QStringList names;
    // Linux only: every entry is a symbolic link to what that descriptor has open, readable for a
    // process of the same user.
    const QDir descriptors(QStringLiteral("/proc/%1/fd").arg(process.processId()));
    for (const QFileInfo& descriptor :
         descriptors.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        const QString target = descriptor.symLinkTarget();
        // The folder is compared as a whole string, so it must be given absolute and in the form
        // symLinkTarget returns; descriptors whose targets lie elsewhere are skipped.
        if (QFileInfo(target).absolutePath() == folder)
            names.append(QFileInfo(target).fileName());
    }
    // Sorting makes the result comparable with a list built in name order; removeDuplicates drops
    // a file held by more than one descriptor.
    names.sort();
    names.removeDuplicates();
    return names;
}

qsizetype runningCount(const std::vector<std::unique_ptr<QProcess>>& programs)
{
    // Starting counts as not ended too, so a process that has not yet begun still counts as
    // running.
    return std::count_if(programs.begin(), programs.end(), [](const auto& program) {
        return program->state() != QProcess::NotRunning;
    });
}

QStringList recentFilesOf(const QString& home)
{
    const QByteArray json = readFile(
        home + QStringLiteral("/AppData/Roaming/Varnholt/Brisquel/Config/recent_files.json"));
    QStringList paths;
    // When the content is not a JSON array (not yet written, or cut short), the list comes out
    // empty, which lets the polling comparisons simply try again.
    for (const QJsonValue& entry : QJsonDocument::fromJson(json).array())
        paths.append(entry.toString());
    return paths;
}

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void secondStartSendsItsFiles_data();
    void secondStartSendsItsFiles();
    void requestThatCannotBeWrittenFailsTheStart();
    void firstInstanceTakesTheFilesOfLaterStarts();
    void manyStartsAtOnceMakeOneInstance();
    void idleConnectionsLeaveTheInstanceListening();
    void minimisedInstanceIsRestoredAndRaised_data();
    void minimisedInstanceIsRestoredAndRaised();
    void filesHandedOverAtTheEndOpenInTheNextInstance();

private:
    // From the first call on, this process is the running instance, in its window frame.
    MainWindow* becomeTheInstance();
    // A started program in a home folder of its own (a fresh one unless given).
    std::unique_ptr<QProcess> start(const QStringList& arguments, const QString& home,
                                    const QString& workingFolder = {},
                                    const std::function<void()>& inChild = {});
    QString freshHome();
    QString document(const QString& name);

    // Every home and document lives under this folder, which is removed with the test object.
    QTemporaryDir m_folder;
    // Counts the homes made, so that the next one is home-1, home-2 and so on.
    int m_homes = 0;
    // Made by the first call of becomeTheInstance and kept across the tests that follow.
    std::unique_ptr<MainWindow> m_window;
};

void TestSingleInstance::initTestCase()
{
    Q_INIT_RESOURCE(shell);
    QVERIFY(m_folder.isValid());
    // The subfolder serves as a folder argument and as the working folder that a relative name is
    // resolved against.
    QVERIFY(QDir(m_folder.path()).mkpath(QStringLiteral("documents/folder")));
}

QString TestSingleInstance::freshHome()
{
    // Incremented before use, so every call gives a name no earlier call has used.
    const QString home = m_folder.filePath(QStringLiteral("home-%1").arg(++m_homes));
    return QDir().mkpath(home) ? home : QString();
}

QString TestSingleInstance::document(const QString& name)
{
    PdfBuilder builder;
    const int page = builder.addPage();
    // A single page with the name drawn on it; the tests treat an empty returned path as a failed
    // save.
    builder.addText(page, QPointF(72, 100), 24, name);
    return builder.saveIn(m_folder.filePath(QStringLiteral("documents")), name);
}

std::unique_ptr<QProcess> TestSingleInstance::start(const QStringList& arguments,
                                                    const QString& home,
                                                    const QString& workingFolder,
                                                    const std::function<void()>& inChild)
{
    auto program = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The runtime folder (and with it the server name) is this test's own; the home differs.
    environment.insert(QStringLiteral("HOME"), home);
    program->setProcessEnvironment(environment);
    if (!workingFolder.isEmpty())
        program->setWorkingDirectory(workingFolder);
    // The modifier runs in the forked child before exec, so a limit it sets binds only the started
    // program.
    if (inChild)
        program->setChildProcessModifier(inChild);
    // The start is asynchronous: callers poll the state or wait for the end themselves.
    program->start(QStringLiteral(BRISQUEL_EXECUTABLE), arguments);
    return program;
}

void TestSingleInstance::secondStartSendsItsFiles_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("workingFolder");
    QTest::addColumn<QStringList>("sent");

    const QString existing = document(QStringLiteral("existing.pdf"));
    const QString documents = QFileInfo(existing).absolutePath();
    // A start with no file still sends a request, one holding a count of zero.
    QTest::newRow("no file: a count of 0") << QStringList() << QString() << QStringList();
    // The second start drops the folder and the missing file before sending, so only the existing
    // file is on the wire.
    QTest::newRow("a folder, a missing file and an existing file")
        << QStringList {documents + QStringLiteral("/folder"),
                        documents + QStringLiteral("/missing.pdf"), existing}
        << QString() << QStringList {existing};
    // From documents/folder, ../existing.pdf resolves to documents/existing.pdf, which is sent as
    // the absolute path.
    QTest::newRow("a relative name, against the start's working folder")
        << QStringList {QStringLiteral("../existing.pdf")} << documents + QStringLiteral("/folder")
        << QStringList {existing};
}

void TestSingleInstance::secondStartSendsItsFiles()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, workingFolder);
    QFETCH(QStringList, sent);

    // This test plays the running instance.
    QLocalServer server;
    // The same access option the real server uses, so only this user's processes can connect.
    server.setSocketOptions(QLocalServer::UserAccessOption);
    QVERIFY(server.listen(singleInstanceServerName()));
    QByteArray received;
    bool peerLeft = false;
    // The sockets are children of the server and go with it; the lambdas capture locals by
    // reference and run only inside the QTRY waits of this function.
    connect(&server, &QLocalServer::newConnection, this, [&] {
        QLocalSocket* socket = server.nextPendingConnection();
        connect(socket, &QLocalSocket::readyRead, this,
                [&received, socket] { received += socket->readAll(); });
        connect(socket, &QLocalSocket::disconnected, this, [&peerLeft] { peerLeft = true; });
    });

    const QString home = freshHome();
    const auto program = start(arguments, home, workingFolder);
    QTRY_VERIFY_WITH_TIMEOUT(program->state() == QProcess::NotRunning, timeoutMs);
    // Waiting for the disconnect as well as for the exit means every readyRead has been handled
    // before the bytes are compared.
    QTRY_VERIFY_WITH_TIMEOUT(peerLeft, zelmora::Test::tryTimeoutMs);

    // Hex with spaces makes a failure show the first differing byte.
    QCOMPARE(received.toHex(' '), requestBytes(sent).toHex(' '));
    QCOMPARE(program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(program->exitCode(), 0);
    // No start-up ran: no per-user folder, so no log either.
    QVERIFY2(isEmptyFolder(home), qPrintable(QDir(home).entryList().join(u',')));
}

void TestSingleInstance::requestThatCannotBeWrittenFailsTheStart()
{
    // An instance that never takes the connection, and a request far larger than
    // the socket's buffers: the start gives up after its time limit and says so in its exit code.
    QLocalServer server;
    server.setSocketOptions(QLocalServer::UserAccessOption);
    QVERIFY(server.listen(singleInstanceServerName()));
    const QString longName = QString(200, QLatin1Char('n')) + QStringLiteral(".pdf");
    const QString existing = document(longName);
    QVERIFY(!existing.isEmpty());
    // Three thousand copies of a path over 204 characters long give a request of more than 600,000
    // characters.
    const QStringList arguments(3000, existing);

    const QString home = freshHome();
    const auto program = start(arguments, home);
    // Waiting without an event loop keeps the server from taking the connection.
    QVERIFY(program->waitForFinished(timeoutMs));

    QCOMPARE(program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(program->exitCode(), 1);
    QVERIFY(program->readAllStandardError().contains("did not take the files"));
    QVERIFY(isEmptyFolder(home));
}

void TestSingleInstance::firstInstanceTakesTheFilesOfLaterStarts()
{
    const QString first = document(QStringLiteral("first.pdf"));
    const QString second = document(QStringLiteral("second.pdf"));
    const QString third = document(QStringLiteral("third.pdf"));
    const QString home = freshHome();

    // Nobody answers: the first start becomes the instance and opens its files in order (the
    // recent files list the newest first).
    const auto instance = start({first, second}, home);
    // The recent-files list serves as the sign that the documents have opened.
    QTRY_COMPARE_WITH_TIMEOUT(recentFilesOf(home), (QStringList {second, first}), timeoutMs);
    QVERIFY(instance->state() == QProcess::Running);

    const QString laterHome = freshHome();
    // Of these three arguments only the third reaches the instance, as the next comparison shows
    // with one new entry.
    const auto later = start({QFileInfo(third).absolutePath() + QStringLiteral("/folder"),
                              QStringLiteral("/nonexistent/missing.pdf"), third},
                             laterHome);
    QTRY_VERIFY_WITH_TIMEOUT(later->state() == QProcess::NotRunning, timeoutMs);
    QCOMPARE(later->exitStatus(), QProcess::NormalExit);
    QCOMPARE(later->exitCode(), 0);
    QVERIFY(isEmptyFolder(laterHome));
    QTRY_COMPARE_WITH_TIMEOUT(recentFilesOf(home), (QStringList {third, second, first}), timeoutMs);

    // Reuses the later home: a start without files still connects, hands over nothing and leaves
    // that home empty.
    const auto empty = start({}, laterHome);
    QTRY_VERIFY_WITH_TIMEOUT(empty->state() == QProcess::NotRunning, timeoutMs);
    QCOMPARE(empty->exitCode(), 0);
    QVERIFY(isEmptyFolder(laterHome));

    QVERIFY(instance->state() == QProcess::Running);
    // Killed rather than closed, so no window or dialog of the instance can hold up the test.
    instance->kill();
    QVERIFY(instance->waitForFinished(timeoutMs));
}

void TestSingleInstance::manyStartsAtOnceMakeOneInstance()
{
    constexpr int starts = 50;
    const QString folder = m_folder.filePath(QStringLiteral("together"));
    QVERIFY(QDir().mkpath(folder));
    QStringList names;
    QStringList paths;
    for (int index = 0; index < starts; ++index) {
        // The zero-padded index keeps name order equal to number order (together-09 before
        // together-10), matching the sorted list openFilesOf returns.
        names.append(QStringLiteral("together-%1.pdf").arg(index, 2, 10, QLatin1Char('0')));
        PdfBuilder builder;
        builder.addPage();
        paths.append(builder.saveIn(folder, names.last()));
        QVERIFY(!paths.last().isEmpty());
    }

    // All at once, in one home: one becomes the instance, the others hand their files to it.
    const QString home = freshHome();
    std::vector<std::unique_ptr<QProcess>> programs;
    for (const QString& path : paths)
        programs.push_back(start({path}, home));
    // Fifty processes starting at once on a virtual display take far longer than one, hence ten
    // times the usual limit.
    QTRY_COMPARE_WITH_TIMEOUT(runningCount(programs), qsizetype(1), 10 * timeoutMs);
    QProcess* instance = nullptr;
    for (const auto& program : programs) {
        if (program->state() != QProcess::NotRunning) {
            instance = program.get();
            // The one still running is the instance; every other start must have ended cleanly.
            continue;
        }
        QCOMPARE(program->exitStatus(), QProcess::NormalExit);
        QCOMPARE(program->exitCode(), 0);
    }
    QVERIFY(instance != nullptr);

    // Every file is open in the one instance.
    QTRY_COMPARE_WITH_TIMEOUT(openFilesOf(*instance, folder), names, 10 * timeoutMs);
    // No second instance appeared while the files were being opened.
    QCOMPARE(runningCount(programs), qsizetype(1));
    instance->kill();
    QVERIFY(instance->waitForFinished(timeoutMs));
}

void TestSingleInstance::idleConnectionsLeaveTheInstanceListening()
{
    // Fewer descriptors than idle connections: without a bound on open connections the
    // instance would run out of them and stop listening.
    constexpr rlim_t descriptors = 256;
    constexpr int idle = 4 * int(descriptors);
    const QString home = freshHome();
    const QString first = document(QStringLiteral("before-idle.pdf"));
    // Soft and hard limit are both set, so the instance cannot raise its own limit back.
    const auto instance = start({first}, home, {}, [] {
        const rlimit limit {descriptors, descriptors};
        setrlimit(RLIMIT_NOFILE, &limit);
    });
    QTRY_COMPARE_WITH_TIMEOUT(recentFilesOf(home), QStringList {first}, timeoutMs);

    std::vector<std::unique_ptr<QLocalSocket>> sockets;
    for (int index = 0; index < idle; ++index) {
        auto socket = std::make_unique<QLocalSocket>();
        socket->connectToServer(singleInstanceServerName());
        // The result is not checked: the point is only to hold as many connections as the instance
        // will accept.
        socket->waitForConnected(timeoutMs);
        sockets.push_back(std::move(socket));
    }
    QVERIFY(instance->state() == QProcess::Running);

    // A real start, while the idle connections are still there, reaches the instance.
    const QString later = document(QStringLiteral("after-idle.pdf"));
    const QString laterHome = freshHome();
    const auto program = start({later}, laterHome);
    // Twice the usual limit, as the instance may still be busy with the idle connections.
    QTRY_VERIFY_WITH_TIMEOUT(program->state() == QProcess::NotRunning, 2 * timeoutMs);
    QCOMPARE(program->exitCode(), 0);
    QVERIFY(isEmptyFolder(laterHome));
    QTRY_COMPARE_WITH_TIMEOUT(recentFilesOf(home), (QStringList {later, first}), timeoutMs);
    // The socket file is still there, so the server is still listening.
    QVERIFY(QFileInfo::exists(singleInstanceServerName()));

    // The test's sockets are closed before the instance is killed.
    sockets.clear();
    instance->kill();
    QVERIFY(instance->waitForFinished(timeoutMs));
}

void TestSingleInstance::minimisedInstanceIsRestoredAndRaised_data()
{
    QTest::addColumn<bool>("maximisedFirst");

    QTest::newRow("normal, then minimised") << false;
    QTest::newRow("maximised, then minimised") << true;
}

void TestSingleInstance::minimisedInstanceIsRestoredAndRaised()
{
    QFETCH(bool, maximisedFirst);

    // The first row creates the window and the server; the second row reuses both.
    MainWindow* window = becomeTheInstance();
    QWidget* frame = window->window();
    // showMainWindowFrame puts the main window inside a frame, so the top-level window is another
    // widget.
    QVERIFY(frame != window);
    QVERIFY(QTest::qWaitForWindowExposed(frame));

    if (maximisedFirst) {
        // Maximising first checks that the restore brings back the normal state, not the maximised
        // one.
        frame->showMaximized();
        QTRY_VERIFY_WITH_TIMEOUT(frame->isMaximized(), zelmora::Test::tryTimeoutMs);
    }
    frame->showMinimized();
    QTRY_VERIFY_WITH_TIMEOUT(frame->isMinimized(), zelmora::Test::tryTimeoutMs);

    // The flag gives each row a file name of its own, so the second row cannot pass on the tab the
    // first one opened.
    const QString name = QStringLiteral("handed-over-%1.pdf").arg(maximisedFirst);
    const QString path = document(name);
    const auto later = start({path}, freshHome());
    QTRY_VERIFY_WITH_TIMEOUT(later->state() == QProcess::NotRunning, timeoutMs);
    QCOMPARE(later->exitCode(), 0);

    auto* const tabs = window->findChild<BrowserTabWidget*>(QStringLiteral("tabWidget"));
    // The handed-over document opens and becomes the current tab.
    QTRY_COMPARE_WITH_TIMEOUT(tabs->tabText(tabs->currentIndex()), name, timeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(!frame->isMinimized(), zelmora::Test::tryTimeoutMs);
    QVERIFY(!frame->isMaximized());
    QTRY_VERIFY_WITH_TIMEOUT(frame->isActiveWindow(), zelmora::Test::tryTimeoutMs);

    if (maximisedFirst) {
        // Only the maximised row saves a screenshot, taken once the frame has been drawn.
        const QImage shot = grabWhenDrawn(*frame, timeoutMs);
        QVERIFY(!shot.isNull());
        QVERIFY(shot.save(QStringLiteral(ZELMORA_SCREENSHOT_DIR)
                          + QStringLiteral("/single-instance-screenshot.png")));
    }
}

MainWindow* TestSingleInstance::becomeTheInstance()
{
    // Done once per process: later calls return the same window, so only one server is started
    // here.
    if (m_window == nullptr) {
        m_window = std::make_unique<MainWindow>();
        MainWindow* window = m_window.get();
        // Plug-ins are loaded so that the PDF documents of later starts can open.
        window->pluginManager()->loadPluginsFrom({QStringLiteral(BRISQUEL_PLUGIN_DIR)});
        startSingleInstanceServer(qApp, window);
        showMainWindowFrame(window);
    }
    return m_window.get();
}

// A start whose request the instance has read but not opened (a modal window held it back) when
// the user closes the window: the file opens in a new instance, which a start after the end
// reaches too. The instance ends here.
void TestSingleInstance::filesHandedOverAtTheEndOpenInTheNextInstance()
{
    QWidget* const frame = becomeTheInstance()->window();
    QVERIFY(QTest::qWaitForWindowExposed(frame));
    const QString successorHome = freshHome();
    std::unique_ptr<QProcess> successor;
    // Stands in for launching the successor: it starts the real program in a home of its own, so
    // its recent files can be read; it must be called only once.
    InstanceServer::setSuccessorStart([&](const QStringList& paths) {
        QVERIFY(successor == nullptr);
        successor = start(paths, successorHome);
    });
    QMessageBox blocker(QMessageBox::Information, QStringLiteral("Busy"), QStringLiteral("Busy"));
    blocker.setWindowModality(Qt::ApplicationModal);
    blocker.show();

    const QString held = document(QStringLiteral("held-at-the-end.pdf"));
    const auto later = start({held}, freshHome());
    // The later start ends as soon as its request has been read, although the modal box keeps the
    // document from opening.
    QTRY_VERIFY_WITH_TIMEOUT(later->state() == QProcess::NotRunning, timeoutMs);
    QCOMPARE(later->exitCode(), 0);
    // Closing the window ends the instance; the successor is checked straight after, so it must
    // have been started during the close.
    frame->findChild<QPushButton*>(QStringLiteral("btn_close"))->click();
    QVERIFY(!frame->isVisible());
    QVERIFY(successor != nullptr);
    QTRY_COMPARE_WITH_TIMEOUT(recentFilesOf(successorHome), QStringList {held}, timeoutMs);

    const QString next = document(QStringLiteral("after-the-end.pdf"));
    // The successor, not the ended instance, now answers later starts, so this file joins its
    // recent files ahead of the held one.
    const auto afterTheEnd = start({next}, freshHome());
    QTRY_VERIFY_WITH_TIMEOUT(afterTheEnd->state() == QProcess::NotRunning, timeoutMs);
    QCOMPARE(afterTheEnd->exitCode(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(recentFilesOf(successorHome), (QStringList {next, held}), timeoutMs);

    blocker.close();
    InstanceServer::setSuccessorStart({});
    successor->kill();
    QVERIFY(successor->waitForFinished(timeoutMs));
}

ZELMORA_TEST_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
