#include "main/browsertabwidget.h"
#include "main/documentpluginmanager.h"
#include "main/documenttabwidget.h"
#include "main/instanceconnection.h"
#include "main/instancerequest.h"
#include "main/instanceserver.h"
#include "main/mainwindow.h"
#include "main/singleinstance.h"
#include "tests/main/documenttabsupport.h"
#include "tests/main/requestbytes.h"
#include "tests/support/pdfbuilder.h"
#include "tests/support/testenvironment.h"
#include "tests/support/testfiles.h"
#include "tests/support/trytimeout.h"
#include "tests/viewer/model/pdf/messageboxcloser.h"
#include "tests/viewer/pageitems.h"
#include "viewer/documentview.h"
#include "viewer/render/pageitem.h"

#include <algorithm>
#include <memory>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

using namespace zelmora::Test;

// The running instance's side in this process: its server in the user's runtime folder, requests
// of later starts read as their bytes arrive (from sockets of the test), and the instance's own
// command-line documents, which main() below puts on the command line.
namespace {

constexpr int timeoutMs = 20000;

// Made before the application object, so that its paths can be on the command line.
QTemporaryDir* documents = nullptr;

QString documentPath(const QString& name)
{
    return documents->filePath(name);
}

BrowserTabWidget* tabsOf(const MainWindow& window)
{
    return window.findChild<BrowserTabWidget*>(QStringLiteral("tabWidget"));
}

int visibleMessageBoxes()
{
    const QWidgetList widgets = QApplication::topLevelWidgets();
    return int(std::count_if(widgets.begin(), widgets.end(), [](const QWidget* widget) {
        return qobject_cast<const QMessageBox*>(widget) != nullptr && widget->isVisible();
    }));
}

// Connects to the running instance; null when no connection was made.
std::unique_ptr<QLocalSocket> connectToInstance()
{
    auto socket = std::make_unique<QLocalSocket>();
    socket->connectToServer(singleInstanceServerName());
    return socket->waitForConnected(timeoutMs) ? std::move(socket) : nullptr;
}

QStringList tabTexts(const MainWindow& window)
{
    QStringList texts;
    const BrowserTabWidget* tabs = tabsOf(window);
    for (int index = 0; index < tabs->count(); ++index)
        texts.append(tabs->tabText(index));
    return texts;
}

// Counts the times a window is raised.
class RaiseCounter : public QObject
{
public:
    explicit RaiseCounter(QWidget* window) { window->installEventFilter(this); }

    int count() const { return m_count; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ZOrderChange)
            ++m_count;
        return QObject::eventFilter(watched, event);
    }

private:
    int m_count = 0;
};

} // namespace

class TestSingleInstanceServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void ownCommandLineDocumentsOpenInOrderOnceTheLoopRuns();
    void serverListensForTheUserAlone();
    void opensTheRequestedPaths_data();
    void opensTheRequestedPaths();
    void incompleteOrDamagedRequestsOpenNothing_data();
    void incompleteOrDamagedRequestsOpenNothing();
    void aRequestForAnOpenFileSelectsItsTab();
    void requestsWaitWhileAMessageBoxIsOpen();
    void requestsWaitWhileAMenuIsOpen();
    void aBatchOpensOneDocumentPerTurn();
    void idleConnectionsAreClosed();
    void listensAgainAfterTheServerStopped();
    void noRequestIsTakenWhileTheEndIsAsked();
    // The instance ends here: tests that need it come before.
    void requestsLeftAtTheEndGoToANewInstance();
    void documentArgumentsKeepExistingFilesOnly();

private:
    // Connects to the server, writes the pieces with turns of the event loop between them, and
    // disconnects.
    void send(const QList<QByteArray>& pieces);
    // Sends a request for a new document of that name; true once its tab shows.
    bool opensThroughARequest(const QString& name);

    std::unique_ptr<MainWindow> m_window;
};

void TestSingleInstanceServer::initTestCase()
{
    Q_INIT_RESOURCE(shell);
    // A socket file left by an instance that crashed is taken over.
    QVERIFY(writeFile(singleInstanceServerName(), "stale"));

    m_window = std::make_unique<MainWindow>();
    m_window->pluginManager()->loadPluginsFrom({QStringLiteral(BRISQUEL_PLUGIN_DIR)});
    m_window->show();
    startSingleInstanceServer(qApp, m_window.get());
    // The command-line documents wait for the event loop.
    QCOMPARE(tabsOf(*m_window)->count(), 0);
}

void TestSingleInstanceServer::cleanupTestCase()
{
    m_window.reset();
}

void TestSingleInstanceServer::ownCommandLineDocumentsOpenInOrderOnceTheLoopRuns()
{
    // main() put a folder, a missing file and two documents (the second one twice) on the
    // command line.
    QTRY_COMPARE_WITH_TIMEOUT(
        tabTexts(*m_window),
        (QStringList {QStringLiteral("second.pdf"), QStringLiteral("first.pdf")}), timeoutMs);
}

void TestSingleInstanceServer::serverListensForTheUserAlone()
{
    const auto* server = qApp->findChild<QLocalServer*>();
    QVERIFY(server != nullptr);
    QVERIFY(server->isListening());
    const QString runtimeFolder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    QCOMPARE(server->fullServerName(),
             runtimeFolder + QStringLiteral("/Kestrova.varnholt.Brisquel"));
    QCOMPARE(server->socketOptions(), QLocalServer::UserAccessOption);
    const QFileInfo socketFile(server->fullServerName());
    QVERIFY(!socketFile.isFile());
    QCOMPARE(socketFile.permissions()
                 & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
             QFile::Permissions());
}

void TestSingleInstanceServer::send(const QList<QByteArray>& pieces)
{
    QLocalSocket socket;
    socket.connectToServer(singleInstanceServerName());
    QVERIFY(socket.waitForConnected(timeoutMs));
    for (const QByteArray& piece : pieces) {
        socket.write(piece);
        QVERIFY(socket.waitForBytesWritten(timeoutMs));
        QTest::qWait(20);
    }
    socket.disconnectFromServer();
}

bool TestSingleInstanceServer::opensThroughARequest(const QString& name)
{
    PdfBuilder builder;
    builder.addPage();
    const QString path = builder.saveIn(documents->path(), name);
    send({InstanceRequest::encode({path})});
    return QTest::qWaitFor([this, &name] { return tabTexts(*m_window).contains(name); }, timeoutMs);
}

void TestSingleInstanceServer::opensTheRequestedPaths_data()
{
    QTest::addColumn<int>("pieceSize");

    QTest::newRow("in one piece") << 0;
    QTest::newRow("in pieces of three bytes") << 3;
}

void TestSingleInstanceServer::opensTheRequestedPaths()
{
    QFETCH(int, pieceSize);
    const QString tag
        = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
    PdfBuilder builder;
    builder.addPage();
    const QStringList paths {builder.saveIn(documents->path(), tag + QStringLiteral("-a.pdf")),
                             builder.saveIn(documents->path(), tag + QStringLiteral("-b.pdf"))};
    const QByteArray request = InstanceRequest::encode(paths);
    QList<QByteArray> pieces;
    for (qsizetype at = 0; at<request.size(); at += pieceSize> 0 ? pieceSize : request.size())
        pieces.append(request.mid(at, pieceSize > 0 ? pieceSize : -1));

    const qsizetype before = tabsOf(*m_window)->count();
    m_window->showMinimized();
    send(pieces);

    QTRY_COMPARE_WITH_TIMEOUT(
        tabTexts(*m_window).mid(before),
        (QStringList {tag + QStringLiteral("-a.pdf"), tag + QStringLiteral("-b.pdf")}), timeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->isMinimized(), zelmora::Test::tryTimeoutMs);
}

void TestSingleInstanceServer::incompleteOrDamagedRequestsOpenNothing_data()
{
    QTest::addColumn<QByteArray>("request");

    const QByteArray twoPaths = InstanceRequest::encode(
        {documentPath(QStringLiteral("first.pdf")), documentPath(QStringLiteral("second.pdf"))});
    QTest::newRow("a count of three with two paths, then the peer leaves")
        << bigEndian32(3) + twoPaths.mid(4);
    QTest::newRow("an odd length") << bigEndian32(1) + bigEndian32(3) + QByteArray("\0/\0", 3);
    QTest::newRow("a count beyond any command line") << bigEndian32(0xfffffff0u);
    QTest::newRow("only part of the count") << QByteArray("\0\0", 2);
}

void TestSingleInstanceServer::incompleteOrDamagedRequestsOpenNothing()
{
    QFETCH(QByteArray, request);

    const QStringList before = tabTexts(*m_window);
    const int current = tabsOf(*m_window)->currentIndex();
    tabsOf(*m_window)->setCurrentIndex(0);
    m_window->showMinimized();
    MessageBoxCloser boxes;
    send({request});

    QTRY_VERIFY_WITH_TIMEOUT(!m_window->isMinimized(), zelmora::Test::tryTimeoutMs);
    QTest::qWait(50);
    QCOMPARE(tabTexts(*m_window), before);
    QCOMPARE(tabsOf(*m_window)->currentIndex(), 0);
    QVERIFY(boxes.titles().isEmpty());
    tabsOf(*m_window)->setCurrentIndex(current);
}

void TestSingleInstanceServer::aRequestForAnOpenFileSelectsItsTab()
{
    const QStringList before = tabTexts(*m_window);
    const qsizetype first = before.indexOf(QStringLiteral("first.pdf"));
    QVERIFY(first >= 0);
    tabsOf(*m_window)->setCurrentIndex(before.size() - 1);

    send({InstanceRequest::encode({documentPath(QStringLiteral("first.pdf"))})});

    QTRY_COMPARE_WITH_TIMEOUT(tabsOf(*m_window)->currentIndex(), int(first),
                              zelmora::Test::tryTimeoutMs);
    QCOMPARE(tabTexts(*m_window), before);
}

void TestSingleInstanceServer::requestsWaitWhileAMessageBoxIsOpen()
{
    const QStringList before = tabTexts(*m_window);
    constexpr int laterRequests = 60;
    int boxesSeenAtOnce = 0;
    bool allRead = false;
    // While the first warning is open, many more requests naming missing files arrive, and each
    // is read whole (the instance closes the connection once it has read the request).
    MessageBoxCloser boxes([&] {
        if (allRead)
            return;
        std::vector<std::unique_ptr<QLocalSocket>> sockets;
        for (int index = 0; index < laterRequests; ++index) {
            auto socket = connectToInstance();
            QVERIFY(socket != nullptr);
            socket->write(InstanceRequest::encode(
                {documentPath(QStringLiteral("missing-%1.pdf").arg(index))}));
            QVERIFY(socket->waitForBytesWritten(timeoutMs));
            sockets.push_back(std::move(socket));
            QCoreApplication::processEvents();
        }
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(sockets.begin(), sockets.end(),
                                             [](const auto& socket) {
                                                 return socket->state()
                                                     == QLocalSocket::UnconnectedState;
                                             }),
                                 timeoutMs);
        allRead = true;
        boxesSeenAtOnce = visibleMessageBoxes();
    });
    send({InstanceRequest::encode({documentPath(QStringLiteral("missing-first.pdf"))})});

    // One warning for the first request; the others waited for it to close and then came in one
    // warning together, never a box inside a box.
    QTRY_COMPARE_WITH_TIMEOUT(boxes.texts().size(), 2, timeoutMs);
    QVERIFY(allRead);
    QCOMPARE(boxesSeenAtOnce, 1);
    QVERIFY(boxes.texts().at(0).contains(documentPath(QStringLiteral("missing-first.pdf"))));
    const QString together = boxes.texts().at(1);
    for (int index = 0; index < 20; ++index)
        QVERIFY2(together.contains(documentPath(QStringLiteral("missing-%1.pdf").arg(index))),
                 qPrintable(together));
    QVERIFY2(together.contains(QStringLiteral("40 more")), qPrintable(together));
    QTest::qWait(50);
    QCOMPARE(boxes.texts().size(), 2);
    QCOMPARE(tabTexts(*m_window), before);
}

// As a page's context menu is: the request is read, and its document opens once the menu has gone.
void TestSingleInstanceServer::requestsWaitWhileAMenuIsOpen()
{
    QMenu menu(m_window.get());
    menu.addAction(QStringLiteral("Copy"));
    menu.popup(m_window->mapToGlobal(QPoint(20, 20)));
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::activePopupWidget() == &menu, timeoutMs);

    const QString name = QStringLiteral("under-a-menu.pdf");
    PdfBuilder builder;
    builder.addPage();
    send({InstanceRequest::encode({builder.saveIn(documents->path(), name)})});
    // The queue looks again every tenth of a second while the menu is open.
    QTest::qWait(500);
    QVERIFY(!tabTexts(*m_window).contains(name));

    menu.close();
    QTRY_VERIFY_WITH_TIMEOUT(tabTexts(*m_window).contains(name), timeoutMs);
}

// Many files arriving at once: the documents of a batch open one per turn of the event loop, so
// that the window repaints and later starts are read in between. A start whose request arrives
// while the batch opens joins it at its end; the window comes to the front once, after the last.
void TestSingleInstanceServer::aBatchOpensOneDocumentPerTurn()
{
    // Far more documents than the turns it takes to read a request that has arrived.
    constexpr int batchSize = 12;
    PdfBuilder builder;
    builder.addPage();
    QStringList paths;
    QStringList names;
    for (int index = 0; index < batchSize; ++index) {
        names.append(QStringLiteral("batch-%1.pdf").arg(index));
        paths.append(builder.saveIn(documents->path(), names.last()));
    }
    names.append(QStringLiteral("batch-later.pdf"));
    const QString later = builder.saveIn(documents->path(), names.last());

    // Posted at each opening, as a repaint is: delivered before the next one.
    int posted = 0;
    int delivered = 0;
    QStringList openedWithoutATurn;
    std::unique_ptr<RaiseCounter> raises;
    std::unique_ptr<QLocalSocket> laterStart;
    QObject context;
    connect(tabsOf(*m_window), &QTabWidget::currentChanged, &context, [&](int index) {
        const QString name = tabsOf(*m_window)->tabText(index);
        if (!names.contains(name))
            return;
        if (delivered < posted)
            openedWithoutATurn.append(name);
        ++posted;
        QMetaObject::invokeMethod(
            &context, [&delivered] { ++delivered; }, Qt::QueuedConnection);
        if (laterStart != nullptr)
            return;
        // From here on, so that the end of an earlier test's batch is not counted.
        raises = std::make_unique<RaiseCounter>(m_window->window());
        laterStart = connectToInstance();
        QVERIFY(laterStart != nullptr);
        laterStart->write(InstanceRequest::encode({later}));
        QVERIFY(laterStart->waitForBytesWritten(timeoutMs));
    });

    send({InstanceRequest::encode(paths)});

    QTRY_VERIFY_WITH_TIMEOUT(raises != nullptr && raises->count() > 0, timeoutMs);
    const QStringList tabs = tabTexts(*m_window);
    QCOMPARE(tabs.mid(tabs.size() - names.size()), names);
    QCOMPARE(openedWithoutATurn, QStringList());
    QTest::qWait(50);
    QCOMPARE(raises->count(), 1);
}

void TestSingleInstanceServer::idleConnectionsAreClosed()
{
    // Far more connections than may be open at once, none of which says anything.
    constexpr int idle = 3 * int(InstanceConnection::maximumOpen);
    std::vector<std::unique_ptr<QLocalSocket>> sockets;
    for (int index = 0; index < idle; ++index) {
        auto socket = connectToInstance();
        QVERIFY(socket != nullptr);
        sockets.push_back(std::move(socket));
        // The instance runs in this process: it accepts while the test goes on connecting.
        QCoreApplication::processEvents();
    }
    const auto closed = [&sockets] {
        return std::count_if(sockets.begin(), sockets.end(), [](const auto& socket) {
            return socket->state() == QLocalSocket::UnconnectedState;
        });
    };
    // Making room closes the oldest at once; the rest are closed when their time is up.
    QTRY_VERIFY_WITH_TIMEOUT(closed() >= idle - InstanceConnection::maximumOpen, timeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(closed(), idle, 10 * timeoutMs);

    // The instance still takes a request.
    QVERIFY(opensThroughARequest(QStringLiteral("after-idle.pdf")));
}

void TestSingleInstanceServer::listensAgainAfterTheServerStopped()
{
    auto* server = qApp->findChild<QLocalServer*>();
    QVERIFY(server != nullptr);
    // What Qt does when accepting a connection fails: it closes the server and removes its
    // socket file.
    server->close();
    QVERIFY(!QFileInfo::exists(singleInstanceServerName()));

    QTRY_VERIFY_WITH_TIMEOUT(server->isListening(), timeoutMs);
    QVERIFY(QFileInfo::exists(singleInstanceServerName()));
    QVERIFY(opensThroughARequest(QStringLiteral("after-restart.pdf")));
}

// While the user is asked about an edited document before the program ends, a later start finds
// no instance listening (it waits for the lock, and becomes the instance should the program end);
// once the end is cancelled, the instance listens again.
void TestSingleInstanceServer::noRequestIsTakenWhileTheEndIsAsked()
{
    auto* const tab = qobject_cast<DocumentTabWidget*>(tabsOf(*m_window)->widget(0));
    QVERIFY(tab != nullptr);
    emit pageItems(*tab->documentView()).first()->wasModified();
    const auto* server = qApp->findChild<QLocalServer*>();
    QVERIFY(server->isListening());

    int questions = 0;
    bool listening = true;
    bool reached = true;
    const ModalAnswerer answerer([&](QWidget* modal) {
        auto* const box = qobject_cast<QMessageBox*>(modal);
        if (box == nullptr)
            return false;
        ++questions;
        listening = server->isListening();
        QLocalSocket socket;
        socket.connectToServer(singleInstanceServerName());
        reached = socket.waitForConnected(timeoutMs);
        box->button(QMessageBox::Cancel)->click();
        return true;
    });
    QVERIFY(!m_window->close());

    QCOMPARE(questions, 1);
    QVERIFY(!listening);
    QVERIFY(!reached);
    QVERIFY(server->isListening());
    QVERIFY(opensThroughARequest(QStringLiteral("after-cancel.pdf")));
}

// Requests that the instance has read but not opened when the program ends, one held back by a
// modal window and one whose start had connected but was not yet taken, are handed to a new
// instance, and the lock is let go for it; nothing is opened in the ending one. Paths go to it as
// absolute ones, so that none is read as an option of its own (here a folder to load plug-ins
// from).
void TestSingleInstanceServer::requestsLeftAtTheEndGoToANewInstance()
{
    QList<QStringList> handedOver;
    InstanceServer::setSuccessorStart(
        [&handedOver](const QStringList& paths) { handedOver.append(paths); });
    PdfBuilder builder;
    builder.addPage();
    const QString held = builder.saveIn(documents->path(), QStringLiteral("held-back.pdf"));
    const QString late = builder.saveIn(documents->path(), QStringLiteral("late.pdf"));

    QMessageBox blocker(QMessageBox::Information, QStringLiteral("Busy"), QStringLiteral("Busy"));
    blocker.setWindowModality(Qt::ApplicationModal);
    blocker.show();
    send({InstanceRequest::encode({held})});
    const QStringList relative {QStringLiteral("-platformpluginpath"), QStringLiteral("plugins")};
    send({InstanceRequest::encode(relative)});
    // Connected and written, but the instance has had no turn to take the connection.
    QLocalSocket lateStart;
    lateStart.connectToServer(singleInstanceServerName());
    QVERIFY(lateStart.waitForConnected(timeoutMs));
    lateStart.write(InstanceRequest::encode({late}));
    QVERIFY(lateStart.waitForBytesWritten(timeoutMs));

    const QStringList before = tabTexts(*m_window);
    const ModalAnswerer answerer([&blocker](QWidget* modal) {
        auto* const box = qobject_cast<QMessageBox*>(modal);
        if (box == nullptr || box == &blocker)
            return false;
        box->button(QMessageBox::Discard)->click();
        return true;
    });
    QVERIFY(m_window->close());

    const QDir current = QDir::current();
    QCOMPARE(handedOver,
             (QList<QStringList> {{held, current.absoluteFilePath(relative.at(0)),
                                   current.absoluteFilePath(relative.at(1)), late}}));
    blocker.close();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCOMPARE(tabTexts(*m_window), before);
    QLocalSocket nextStart;
    nextStart.connectToServer(singleInstanceServerName());
    QVERIFY(!nextStart.waitForConnected(timeoutMs));
    QLockFile lock(singleInstanceServerName() + QStringLiteral(".lock"));
    QVERIFY(lock.tryLock(0));
    InstanceServer::setSuccessorStart({});
}

void TestSingleInstanceServer::documentArgumentsKeepExistingFilesOnly()
{
    const QString savedFolder = QDir::currentPath();
    QVERIFY(QDir::setCurrent(documents->path()));
    const QStringList arguments {
        QStringLiteral("/usr/bin/program"),       documents->path(),
        documentPath(QStringLiteral("gone.pdf")), QStringLiteral("second.pdf"),
        QStringLiteral("./folder/../first.pdf"),  QStringLiteral("second.pdf")};
    const QStringList paths = documentArguments(arguments);
    QVERIFY(QDir::setCurrent(savedFolder));

    QCOMPARE(paths,
             (QStringList {documentPath(QStringLiteral("second.pdf")),
                           documentPath(QStringLiteral("first.pdf")),
                           documentPath(QStringLiteral("second.pdf"))}));
}

int main(int argc, char* argv[])
{
    const IsolatedHome home;
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    documents = &folder;
    QDir(folder.path()).mkpath(QStringLiteral("folder"));

    PdfBuilder builder;
    builder.addPage();
    const QString second = builder.saveIn(folder.path(), QStringLiteral("second.pdf"));
    const QString first = builder.saveIn(folder.path(), QStringLiteral("first.pdf"));
    if (first.isEmpty() || second.isEmpty())
        return 1;

    // The instance's own command line: the program, a folder, a missing file and the documents.
    QList<QByteArray> arguments {argv[0],
                                 QFile::encodeName(folder.path()),
                                 QFile::encodeName(documentPath(QStringLiteral("gone.pdf"))),
                                 QFile::encodeName(second),
                                 QFile::encodeName(first),
                                 QFile::encodeName(second)};
    std::vector<char*> applicationArgv;
    for (QByteArray& argument : arguments)
        applicationArgv.push_back(argument.data());
    applicationArgv.push_back(nullptr);
    int applicationArgc = int(arguments.size());

    QApplication app(applicationArgc, applicationArgv.data());
    TestSingleInstanceServer test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_singleinstanceserver.moc"
