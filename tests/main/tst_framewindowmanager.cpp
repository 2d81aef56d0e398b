#include "main/customwindowframe.h"
#include "tests/support/testenvironment.h"
#include "tests/support/trytimeout.h"

#include <memory>

#include <QCursor>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWindow>

// The window frame on a virtual display managed by a real window manager (openbox), which
// answers maximising and restoring with geometries of its own, and later than Qt asks. Saves
// frame-window-manager-screenshot.png in this test's build folder.
namespace {

constexpr int timeoutMs = zelmora::Test::tryTimeoutMs;

const QRect placement(100, 100, 800, 600);
const QPoint restingPointer(5, 1010);

QPushButton* button(const QWidget& frame, const char* name)
{
    return frame.findChild<QPushButton*>(QString::fromLatin1(name));
}

QRect globalRect(const QWidget& widget)
{
    return QRect(widget.mapToGlobal(QPoint(0, 0)), widget.size());
}

// Pointer events through the frame's native window at global positions; the button stays down
// between press and release.
QPoint local(const QWidget& frame, const QPoint& global)
{
    return frame.windowHandle()->mapFromGlobal(global);
}

} // namespace

class TestFrameWindowManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void draggingAMaximisedFrameRestoresItUnderThePointer_data();
    void draggingAMaximisedFrameRestoresItUnderThePointer();

private:
    QTemporaryDir m_folder;
    std::unique_ptr<QProcess> m_windowManager;
};

void TestFrameWindowManager::initTestCase()
{
    Q_INIT_RESOURCE(shell);
    QVERIFY(m_folder.isValid());
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    QVERIFY2(!openbox.isEmpty(), "openbox is not installed (scripts/setup installs it)");

    // The window manager runs the command once it manages the display.
    const QString started = m_folder.filePath(QStringLiteral("started"));
    m_windowManager = std::make_unique<QProcess>();
    m_windowManager->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_windowManager->start(openbox,
                           {QStringLiteral("--sm-disable"), QStringLiteral("--startup"),
                            QStringLiteral("touch ") + started});
    QVERIFY(m_windowManager->waitForStarted(timeoutMs));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(started), timeoutMs);
}

void TestFrameWindowManager::cleanupTestCase()
{
    if (m_windowManager) {
        m_windowManager->terminate();
        m_windowManager->waitForFinished(timeoutMs);
    }
}

void TestFrameWindowManager::init()
{
    QCursor::setPos(restingPointer);
    QTRY_COMPARE_WITH_TIMEOUT(QCursor::pos(), restingPointer, timeoutMs);
}

void TestFrameWindowManager::draggingAMaximisedFrameRestoresItUnderThePointer_data()
{
    QTest::addColumn<QString>("maximisedBy");

    QTest::newRow("the maximise button") << QStringLiteral("button");
    QTest::newRow("a double-click on the title bar") << QStringLiteral("double-click");
    // The native window is asked, not the widget: the frame learns of it as of a maximise that
    // the window manager made on its own (a key, a pager).
    QTest::newRow("the window manager") << QStringLiteral("window manager");
}

// The frame comes back at its normal size with the pointer at the same place across its title
// bar, 10 pixels below its top, follows the pointer from there, and its later restores keep that
// size and place.
void TestFrameWindowManager::draggingAMaximisedFrameRestoresItUnderThePointer()
{
    QFETCH(QString, maximisedBy);

    CustomWindowFrame frame(new QWidget);
    frame.setGeometry(placement);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QTRY_COMPARE_WITH_TIMEOUT(frame.geometry(), placement, timeoutMs);
    const QRect screen = frame.screen()->availableGeometry();

    QWindow* const window = frame.windowHandle();
    if (maximisedBy == QStringLiteral("button")) {
        button(frame, "btn_maximize")->click();
    } else if (maximisedBy == QStringLiteral("double-click")) {
        QTest::mouseDClick(window, Qt::LeftButton, {}, QPoint(300, 15));
    } else {
        window->setWindowStates(Qt::WindowMaximized);
    }
    // The window manager has made it the size of the screen.
    QTRY_VERIFY_WITH_TIMEOUT(frame.isMaximized() && frame.geometry() == screen, timeoutMs);

    // Pressed a little right of the middle of the title bar, dragged down and right.
    const QPoint pressed = screen.topLeft() + QPoint(screen.width() / 2 + 20, 15);
    const QPoint dragged = pressed + QPoint(40, 45);
    const double across = double(dragged.x() - screen.left()) / screen.width();
    QTest::mousePress(window, Qt::LeftButton, {}, local(frame, pressed));
    QTest::mouseMove(window, local(frame, dragged));

    QTRY_VERIFY_WITH_TIMEOUT(!frame.isMaximized(), timeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(frame.size(), placement.size(), timeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(frame.y(), dragged.y() - 10, timeoutMs);
    const double restoredAcross = double(dragged.x() - frame.x()) / frame.width();
    QVERIFY2(qAbs(restoredAcross - across) < 1.0 / frame.width(),
             qPrintable(QStringLiteral("%1 across, was %2").arg(restoredAcross).arg(across)));
    QVERIFY(screen.contains(globalRect(*button(frame, "btn_close"))));

    // The drag goes on from there.
    const QRect restored = frame.geometry();
    const QPoint further = dragged + QPoint(-70, 30);
    QTest::mouseMove(window, local(frame, further));
    QTRY_COMPARE_WITH_TIMEOUT(frame.geometry(), restored.translated(further - dragged), timeoutMs);
    QTest::mouseRelease(window, Qt::LeftButton, {}, local(frame, further));
    const QRect normal = frame.geometry();

    const QImage shot = frame.screen()->grabWindow(0).toImage();
    QVERIFY(!shot.isNull());
    QVERIFY(shot.save(QStringLiteral(ZELMORA_SCREENSHOT_DIR)
                      + QStringLiteral("/frame-window-manager-screenshot.png")));

    // Maximised and restored again, it comes back where the drag left it.
    button(frame, "btn_maximize")->click();
    QTRY_VERIFY_WITH_TIMEOUT(frame.isMaximized() && frame.geometry() == screen, timeoutMs);
    button(frame, "btn_maximize")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!frame.isMaximized(), timeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(frame.geometry(), normal, timeoutMs);
}

ZELMORA_TEST_MAIN(TestFrameWindowManager)

#include "tst_framewindowmanager.moc"
