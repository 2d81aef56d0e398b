/*
 * Drives CustomWindowFrame along the pointer paths a user takes, and checks its layout, its state
 * changes and how it hands menu actions to a MainWindow content. Each test builds a frame around
 * optional content and places it with showAt. It then acts through the frame's native window, so
 * press, move and release reach the frame as platform events with the button held between them.
 * init parks the pointer away from every frame before each test, part looks up pieces by object
 * name, and runEventLoop runs the real loop for the tests that close or quit.
 */
#include "common/productconstants.h"
#include "main/appmenu.h"
#include "main/bookmarkdialog.h"
#include "main/bookmarklistdialog.h"
#include "main/browsertabwidget.h"
#include "main/customwindowframe.h"
#include "main/documentpluginmanager.h"
#include "main/mainwindow.h"
#include "main/multilanguage.h"
#include "main/recentfiles.h"
#include "tests/main/documenttabsupport.h"
#include "tests/support/screenshot.h"
#include "tests/support/testenvironment.h"
#include "tests/support/trytimeout.h"

#include <memory>

#include <QCloseEvent>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

using namespace zelmora::Test;

// The window frame shown on a virtual display without a window manager: its form, maximising,
// minimising, moving and resizing by real pointer events, the menu wired to a main window, and
// how it quits and closes. Maximising changes Qt's window state there but not the geometry.
// Saves window-frame-screenshot.png in this test's build folder.
namespace {

// A separate name for waits on a document opening through a plug-in, kept equal to the general
// retry timeout.
constexpr int documentTimeoutMs = zelmora::Test::tryTimeoutMs;
// Against a frame that never stops repainting; a busy machine may deliver paints late.
constexpr int quietTimeoutMs = zelmora::Test::tryTimeoutMs;

// Well inside the 1280 x 1024 screen and clear of the resting pointer.
const QRect placement(100, 100, 800, 600);
// Outside placement, which covers x 100 to 900 and y 100 to 700, so a new frame never starts under
// the pointer.
const QPoint restingPointer(1250, 1000);

template<typename T = QWidget>
T* part(const QWidget& frame, const char* name)
{
    // Null when no descendant has that name or it is not a T.
    return frame.findChild<T*>(QString::fromLatin1(name));
}

QMargins borderMargins(const QWidget& frame)
{
    // The grid layout's margins are the frame's visible border: the tests expect 3 on first show,
    // 0 while maximised and 4 after a restore.
    return part<QGridLayout>(frame, "gridLayout")->contentsMargins();
}

bool showAt(QWidget& frame, const QRect& geometry)
{
    // Setting the geometry before show lets the first exposure use it; the second wait covers a
    // platform that applies the geometry after exposing the window.
    frame.setGeometry(geometry);
    frame.show();
    return QTest::qWaitForWindowExposed(&frame)
        && QTest::qWaitFor([&] { return frame.geometry() == geometry; });
}

// Pointer events through the frame's native window, at global positions, as the platform
// delivers them: the button stays down between press and release.
QPoint local(const QWidget& frame, const QPoint& global)
{
    // Maps through the QWindow rather than the widget, because QTest's window overloads take
    // coordinates in that window.
    return frame.windowHandle()->mapFromGlobal(global);
}
void press(const QWidget& frame, const QPoint& global)
{
    QTest::mousePress(frame.windowHandle(), Qt::LeftButton, {}, local(frame, global));
}
void moveTo(const QWidget& frame, const QPoint& global)
{
    QTest::mouseMove(frame.windowHandle(), local(frame, global));
}
void release(const QWidget& frame, const QPoint& global)
{
    QTest::mouseRelease(frame.windowHandle(), Qt::LeftButton, {}, local(frame, global));
}
void doubleClick(const QWidget& frame, const QPoint& global)
{
    QTest::mouseDClick(frame.windowHandle(), Qt::LeftButton, {}, local(frame, global));
}

QAction* entryWithText(const QMenu& menu, const QString& text)
{
    // Returns the first action whose text matches exactly, or null when none does.
    for (QAction* const action : menu.actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

QMenu* bookmarksMenu(const QWidget& frame)
{
    // The Bookmarks entry lives in the frame's app menu; the tests check and trigger its submenu.
    const QAction* const entry
        = entryWithText(*frame.findChild<AppMenu*>()->menu(), QStringLiteral("Bookmarks"));
    return entry ? entry->menu() : nullptr;
}

// The bookmark dialog has no meta-object of its own, so findChild cannot tell it apart.
BookmarkDialog* bookmarkDialogIn(const QWidget& window)
{
    // Returns the first bookmark dialog among all descendant dialogs, or null while none is open.
    for (QDialog* const dialog : window.findChildren<QDialog*>()) {
        if (auto* const bookmark = dynamic_cast<BookmarkDialog*>(dialog))
            return bookmark;
    }
    return nullptr;
}

void triggerRecentFile(const QWidget& frame, const QString& path)
{
    // Saving a single path makes it the first entry of the recent-files menu.
    RecentFiles::save({path});
    QMenu* const recent = frame.findChild<AppMenu*>()->recentFiles();
    // Emitting aboutToShow without opening the menu lets it build its actions from the saved list
    // before the first one is triggered.
    emit recent->aboutToShow();
    recent->actions().first()->trigger();
}

// A content that notes whether the frame was still shown when it was closed.
class ClosingContent : public QWidget
{
public:
    // Counts the close events that reach the content; the test expects exactly one.
    int closes = 0;
    bool frameWasVisible = false;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        ++closes;
        // window() is the frame here, since the frame reparents the content into itself.
        frameWasVisible = window()->isVisible();
        QWidget::closeEvent(event);
    }
};

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Counts without consuming: returning false lets every paint reach the widget.
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

// Runs the application's event loop as main does; ends it with 1 if nothing else has within two
// minutes, so that a loop left running fails instead of hanging.
int runEventLoop()
{
    // The timer is tied to guard, which is destroyed when exec returns, so a pending exit(1)
    // cannot fire into a later test's loop.
    QObject guard;
    QTimer::singleShot(120000, &guard, [] { QCoreApplication::exit(1); });
    // Returns 0 when the loop ends normally and 1 when the guard's timer ends it.
    return QApplication::exec();
}

} // namespace

class TestCustomWindowFrame : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void form();
    void doubleClickInTheTitleBarMaximisesAndRestores();
    void windowButtons_data();
    void windowButtons();
    void restoredFromMinimisedByAnotherStart();
    void draggingTheTitleBarMovesTheFrame();
    void draggingAMaximisedFrameRestoresIt();
    void resizingFromAnEdge_data();
    void resizingFromAnEdge();
    void pointerAwayFromTheEdgesShowsTheArrow();
    void languageChangeSetsTheTitleAgain();
    void anIdleFrameStopsRepainting();
    void mainWindowContentIsWiredToTheMenu();
    void otherContentLeavesTheMenuAlone_data();
    void otherContentLeavesTheMenuAlone();
    void screenshotWithADocument();
    void showMainWindowFrameShowsTheContent();
    void closingTheFrameClosesTheContentFirst();
    void closeButtonQuitsTheApplication();

private:
    // A main window that opens PDF files through the program's own plug-in.
    static std::unique_ptr<MainWindow> pdfMainWindow();
    QString makeDocument(const QString& name) const;

    // One folder for the whole test object, so documents made by one test stay on disk until the
    // object is destroyed.
    QTemporaryDir m_folder;
};

void TestCustomWindowFrame::initTestCase()
{
    Q_INIT_RESOURCE(shell);
    QVERIFY(m_folder.isValid());
}

void TestCustomWindowFrame::init()
{
    // Moving the pointer before each test keeps a cursor shape or a hover from one test from
    // carrying into the next.
    QCursor::setPos(restingPointer);
    // The platform may apply the new position later, so the test waits until it reads back.
    QTRY_COMPARE_WITH_TIMEOUT(QCursor::pos(), restingPointer, zelmora::Test::tryTimeoutMs);
}

std::unique_ptr<MainWindow> TestCustomWindowFrame::pdfMainWindow()
{
    auto window = std::make_unique<MainWindow>();
    // Loads plug-ins into this window's manager, so that documents open as they do in the program.
    window->pluginManager()->loadPluginsFrom({QStringLiteral(BRISQUEL_PLUGIN_DIR)});
    return window;
}

QString TestCustomWindowFrame::makeDocument(const QString& name) const
{
    // Returns the saved path, or an empty string when saving fails, which callers check.
    return needlesDocument(2, 12).saveIn(m_folder.path(), name);
}

void TestCustomWindowFrame::form()
{
    auto* const content = new QWidget;
    // The frame reparents the content under mainWidget, as checked below.
    CustomWindowFrame frame(content);
    QVERIFY(showAt(frame, placement));

    QCOMPARE(frame.objectName(), QStringLiteral("CustomWindowFrame"));
    // Pairs an object name with the class that part must inherit; QVERIFY2 names the failing part.
    const QList<QPair<const char*, const char*>> tree {
        {"centralwidget", "QWidget"},    {"frame_backgrond", "QFrame"},
        {"frame_title", "QFrame"},       {"frame_head", "QFrame"},
        {"label_icon", "QLabel"},        {"label_title", "QLabel"},
        {"frame_buttons", "QFrame"},     {"btn_menu", "QPushButton"},
        {"btn_minimize", "QPushButton"}, {"btn_maximize", "QPushButton"},
        {"btn_close", "QPushButton"},    {"mainWidget", "QWidget"}};
    for (const auto& [name, className] : tree) {
        const QWidget* const widget = part(frame, name);
        QVERIFY2(widget && widget->inherits(className), name);
    }
    QCOMPARE(frame.centralWidget(), part(frame, "centralwidget"));
    QCOMPARE(content->parentWidget(), part(frame, "mainWidget"));
    QCOMPARE(part(frame, "frame_title")->height(), 31);
    QCOMPARE(borderMargins(frame), QMargins(3, 3, 3, 3));

    // Exactly these two flags and no others.
    QCOMPARE(frame.windowFlags(), Qt::Window | Qt::FramelessWindowHint);
    // The translucent background lets the drop shadow of the background frame show around it.
    QVERIFY(frame.testAttribute(Qt::WA_TranslucentBackground));
    const auto* const shadow = qobject_cast<QGraphicsDropShadowEffect*>(
        part(frame, "frame_backgrond")->graphicsEffect());
    QVERIFY(shadow);
    QCOMPARE(shadow->blurRadius(), 8.0);
    QCOMPARE(shadow->color(), QColor(100, 100, 100, 140));

    QVERIFY(!part<QLabel>(frame, "label_icon")->pixmap().isNull());
    for (const char* name : {"btn_minimize", "btn_maximize", "btn_close"}) {
        const auto* const button = part<QPushButton>(frame, name);
        QVERIFY2(!button->icon().isNull() && button->text().isEmpty(), name);
    }
    // The menu button has no icon, but it carries the app menu.
    QVERIFY(part<QPushButton>(frame, "btn_menu")->icon().isNull());
    QVERIFY(part<QPushButton>(frame, "btn_menu")->menu());
    QCOMPARE(part<QLabel>(frame, "label_title")->text(), APPLICATION_NAME);
    QCOMPARE(frame.windowTitle(), APPLICATION_NAME);
}

void TestCustomWindowFrame::doubleClickInTheTitleBarMaximisesAndRestores()
{
    CustomWindowFrame frame(nullptr);
    QVERIFY(showAt(frame, placement));
    // y 15 lies within the 31-pixel title bar.
    const QPoint titleBar = frame.mapToGlobal(QPoint(300, 15));

    doubleClick(frame, titleBar);
    QTRY_VERIFY_WITH_TIMEOUT(frame.isMaximized(), zelmora::Test::tryTimeoutMs);
    QCOMPARE(borderMargins(frame), QMargins(0, 0, 0, 0));

    doubleClick(frame, titleBar);
    QTRY_VERIFY_WITH_TIMEOUT(!frame.isMaximized(), zelmora::Test::tryTimeoutMs);
    QCOMPARE(borderMargins(frame), QMargins(4, 4, 4, 4));

    // Below the title bar a double-click does nothing.
    doubleClick(frame, frame.mapToGlobal(QPoint(300, 200)));
    // Gives a wrongly triggered maximise time to happen before the negative check.
    QTest::qWait(50);
    QVERIFY(!frame.isMaximized());
}

void TestCustomWindowFrame::windowButtons_data()
{
    QTest::addColumn<bool>("withContent");
    QTest::newRow("no content") << false;
    QTest::newRow("content") << true;
}

// Clicked as the platform delivers it: the buttons leave the keyboard with the content.
void TestCustomWindowFrame::windowButtons()
{
    QFETCH(bool, withContent);
    // Without content, focusWidget stays null, so the focus checks compare against nullptr.
    QLineEdit* const content = withContent ? new QLineEdit : nullptr;
    CustomWindowFrame frame(content);
    QVERIFY(showAt(frame, placement));
    if (content)
        content->setFocus();
    // Clicks go to the native window at the button's centre in frame coordinates, so the buttons'
    // focus handling takes part as it would for a user.
    const auto click = [&frame](const char* name) {
        const QWidget* const button = part(frame, name);
        QTest::mouseClick(frame.windowHandle(), Qt::LeftButton, {},
                          button->mapTo(&frame, button->rect().center()));
    };

    click("btn_maximize");
    QTRY_VERIFY_WITH_TIMEOUT(frame.isMaximized(), zelmora::Test::tryTimeoutMs);
    QCOMPARE(borderMargins(frame), QMargins(0, 0, 0, 0));
    // A click on a window button must leave the keyboard focus in the content.
    QCOMPARE(frame.focusWidget(), content);
    click("btn_maximize");
    QTRY_VERIFY_WITH_TIMEOUT(!frame.isMaximized(), zelmora::Test::tryTimeoutMs);
    QCOMPARE(borderMargins(frame), QMargins(4, 4, 4, 4));
    QCOMPARE(frame.focusWidget(), content);

    click("btn_minimize");
    QTRY_VERIFY_WITH_TIMEOUT(frame.isMinimized(), zelmora::Test::tryTimeoutMs);
    QCOMPARE(frame.focusWidget(), content);
}

// A second start brings a minimised window back to normal; the frame follows the real state, so
// its border comes back and one click on maximise maximises again.
void TestCustomWindowFrame::restoredFromMinimisedByAnotherStart()
{
    CustomWindowFrame frame(nullptr);
    QVERIFY(showAt(frame, placement));
    auto* const maximize = part<QPushButton>(frame, "btn_maximize");
    maximize->click();
    QTRY_VERIFY_WITH_TIMEOUT(frame.isMaximized(), zelmora::Test::tryTimeoutMs);
    part<QPushButton>(frame, "btn_minimize")->click();
    QTRY_VERIFY_WITH_TIMEOUT(frame.isMinimized(), zelmora::Test::tryTimeoutMs);

    // showNormal leaves the minimised state without using the frame's own buttons.
    frame.showNormal();
    QTRY_VERIFY_WITH_TIMEOUT(!frame.isMinimized() && !frame.isMaximized(),
                             zelmora::Test::tryTimeoutMs);
    // The border comes back because the frame follows the window's real state, not its last own
    // toggle.
    QCOMPARE(borderMargins(frame), QMargins(4, 4, 4, 4));

    // One click maximises again; a frame that still believed itself maximised would restore
    // instead.
    maximize->click();
    QTRY_VERIFY_WITH_TIMEOUT(frame.isMaximized(), zelmora::Test::tryTimeoutMs);
    QCOMPARE(borderMargins(frame), QMargins(0, 0, 0, 0));
}

void TestCustomWindowFrame::draggingTheTitleBarMovesTheFrame()
{
    CustomWindowFrame frame(nullptr);
    QVERIFY(showAt(frame, placement));
    const QPoint start = frame.mapToGlobal(QPoint(300, 15));

    press(frame, start);
    // The frame follows the pointer's offset from the press, not its absolute position.
    moveTo(frame, start + QPoint(20, 10));
    QTRY_COMPARE_WITH_TIMEOUT(frame.pos(), placement.topLeft() + QPoint(20, 10),
                              zelmora::Test::tryTimeoutMs);
    moveTo(frame, start + QPoint(-30, 45));
    QTRY_COMPARE_WITH_TIMEOUT(frame.pos(), placement.topLeft() + QPoint(-30, 45),
                              zelmora::Test::tryTimeoutMs);
    release(frame, start + QPoint(-30, 45));
    // Dragging moves the frame without resizing it.
    QCOMPARE(frame.size(), placement.size());

    // Once released, moving the pointer no longer moves the frame.
    moveTo(frame, start + QPoint(60, 60));
    QTest::qWait(50);
    QCOMPARE(frame.pos(), placement.topLeft() + QPoint(-30, 45));
}

void TestCustomWindowFrame::draggingAMaximisedFrameRestoresIt()
{
    CustomWindowFrame frame(nullptr);
    QVERIFY(showAt(frame, placement));
    frame.toggleMaximized();
    QTRY_VERIFY_WITH_TIMEOUT(frame.isMaximized(), zelmora::Test::tryTimeoutMs);
    // Without a window manager the frame keeps its size, so the restored width is 800: the
    // pointer three quarters across must end up 600 pixels right of the left edge.
    const QPoint pressed = frame.mapToGlobal(QPoint(200, 15));
    const QPoint dragged = frame.mapToGlobal(QPoint(600, 20));

    press(frame, pressed);
    moveTo(frame, dragged);
    // The first move after the press restores the frame.
    QTRY_VERIFY_WITH_TIMEOUT(!frame.isMaximized(), zelmora::Test::tryTimeoutMs);
    QCOMPARE(borderMargins(frame), QMargins(4, 4, 4, 4));
    QTRY_COMPARE_WITH_TIMEOUT(frame.pos(), QPoint(dragged.x() - 600, dragged.y() - 10),
                              zelmora::Test::tryTimeoutMs);
    release(frame, dragged);
}

void TestCustomWindowFrame::resizingFromAnEdge_data()
{
    QTest::addColumn<QPoint>("grip");
    QTest::addColumn<Qt::CursorShape>("shape");
    QTest::addColumn<QPoint>("travel");
    QTest::addColumn<QRect>("expected");
    // Grips 1 and 3 pixels inside the edges; the opposite edges stay put.
    QTest::newRow("left edge, 50 in")
        << QPoint(1, 300) << Qt::SizeHorCursor << QPoint(50, 20) << QRect(150, 100, 750, 600);
    // Left edge, 3 pixels in, moved by −70: x goes from 100 to 30 and the width from 800 to 870;
    // in the row above, the 20-pixel vertical travel is ignored on a side edge.
    QTest::newRow("left edge, 70 out")
        << QPoint(3, 300) << Qt::SizeHorCursor << QPoint(-70, 0) << QRect(30, 100, 870, 600);
    // Top-left corner moved by (40, 30): the origin becomes (140, 130) and the size 760 × 570.
    QTest::newRow("top-left corner")
        << QPoint(1, 2) << Qt::SizeFDiagCursor << QPoint(40, 30) << QRect(140, 130, 760, 570);
    // The bottom-right grip sits at 800 − 3, 600 − 2; moving it by (−40, −25) keeps the origin and
    // gives 760 × 575.
    QTest::newRow("bottom-right corner")
        << QPoint(797, 598) << Qt::SizeFDiagCursor << QPoint(-40, -25) << QRect(100, 100, 760, 575);
}

void TestCustomWindowFrame::resizingFromAnEdge()
{
    QFETCH(QPoint, grip);
    QFETCH(Qt::CursorShape, shape);
    QFETCH(QPoint, travel);
    QFETCH(QRect, expected);
    CustomWindowFrame frame(nullptr);
    QVERIFY(showAt(frame, placement));
    const QPoint start = frame.mapToGlobal(grip);

    QCursor::setPos(start);
    // The cursor shape is set on hover, so waiting for it ensures the frame has seen the pointer
    // over the edge before the press.
    QTRY_COMPARE_WITH_TIMEOUT(frame.cursor().shape(), shape, zelmora::Test::tryTimeoutMs);
    press(frame, start);
    // Two moves, the first halfway (by integer division), so the resize follows the pointer over
    // more than one step.
    moveTo(frame, start + travel / 2);
    moveTo(frame, start + travel);
    QTRY_COMPARE_WITH_TIMEOUT(frame.geometry(), expected, zelmora::Test::tryTimeoutMs);
    release(frame, start + travel);
}

void TestCustomWindowFrame::pointerAwayFromTheEdgesShowsTheArrow()
{
    CustomWindowFrame frame(new QWidget);
    QVERIFY(showAt(frame, placement));
    // x 2 is in the resize zone and x 4 is outside it; the resizing rows show that x 3 still
    // counts.
    const QPoint edge = frame.mapToGlobal(QPoint(2, 300));
    QCursor::setPos(edge);
    QTRY_COMPARE_WITH_TIMEOUT(frame.cursor().shape(), Qt::SizeHorCursor,
                              zelmora::Test::tryTimeoutMs);
    QCursor::setPos(edge + QPoint(2, 0));
    QTRY_COMPARE_WITH_TIMEOUT(frame.cursor().shape(), Qt::ArrowCursor, zelmora::Test::tryTimeoutMs);

    // A left press 4 pixels inside starts no resize: the frame keeps its geometry.
    const QPoint inside = frame.mapToGlobal(QPoint(4, 300));
    // A press outside the zone starts no resize.
    press(frame, inside);
    moveTo(frame, inside + QPoint(50, 0));
    release(frame, inside + QPoint(50, 0));
    // Gives a wrongly started resize time to change the geometry before the check.
    QTest::qWait(50);
    QCOMPARE(frame.geometry(), placement);

    // Past the minimum width the left edge stops, the right edge stays.
    QCursor::setPos(edge);
    QTRY_COMPARE_WITH_TIMEOUT(frame.cursor().shape(), Qt::SizeHorCursor,
                              zelmora::Test::tryTimeoutMs);
    press(frame, edge);
    // Pulls the left edge almost to the right one, far past the minimum width.
    moveTo(frame, edge + QPoint(placement.width() - 10, 0));
    QTRY_COMPARE_WITH_TIMEOUT(frame.width(), frame.minimumWidth(), zelmora::Test::tryTimeoutMs);
    QCOMPARE(frame.geometry().right(), placement.right());
    // The frame has moved, so the release point is mapped again from its new position.
    release(frame, frame.mapToGlobal(QPoint(2, 300)));
}

void TestCustomWindowFrame::languageChangeSetsTheTitleAgain()
{
    CustomWindowFrame frame(nullptr);
    auto* const title = part<QLabel>(frame, "label_title");
    // Stale text in both places shows that the language change sets them again.
    title->setText(QStringLiteral("stale"));
    frame.setWindowTitle(QStringLiteral("stale"));
    MultiLanguage::instance()->setLanguage(1);
    QCOMPARE(title->text(), APPLICATION_NAME);
    QCOMPARE(frame.windowTitle(), APPLICATION_NAME);
}

void TestCustomWindowFrame::anIdleFrameStopsRepainting()
{
    auto* const content = new QWidget;
    CustomWindowFrame frame(content);
    PaintCounter frameCounter;
    PaintCounter contentCounter;
    // The filters go in before show, so the first paints are counted.
    frame.installEventFilter(&frameCounter);
    content->installEventFilter(&contentCounter);
    QVERIFY(showAt(frame, placement));
    QTRY_VERIFY_WITH_TIMEOUT(frameCounter.paints > 0 && contentCounter.paints > 0,
                             zelmora::Test::tryTimeoutMs);

    // The content repaints the translucent frame beneath it; that must not schedule the content
    // again, or both would repaint for as long as the window shows.
    const auto quiet = [&] {
        // Quiet means 200 milliseconds without a paint in either widget.
        const int before = frameCounter.paints + contentCounter.paints;
        QTest::qWait(200);
        return frameCounter.paints + contentCounter.paints == before;
    };
    // qWaitFor repeats the quiet check until one passes or the timeout runs out.
    QVERIFY(QTest::qWaitFor(quiet, quietTimeoutMs));

    // A repaint of the frame's own border still schedules one of the content.
    const int contentPaints = contentCounter.paints;
    // The 3 × 3 pixels at the top left lie in the frame's border, outside the content.
    frame.update(QRect(0, 0, 3, 3));
    QTRY_VERIFY_WITH_TIMEOUT(contentCounter.paints > contentPaints, zelmora::Test::tryTimeoutMs);
    // After that single content repaint, both widgets must settle again.
    QVERIFY(QTest::qWaitFor(quiet, quietTimeoutMs));
}

void TestCustomWindowFrame::mainWindowContentIsWiredToTheMenu()
{
    const QString document = makeDocument(QStringLiteral("menu.pdf"));
    QVERIFY(!document.isEmpty());
    std::unique_ptr<MainWindow> owned = pdfMainWindow();
    // The raw pointer is taken before release, since the frame owns the window afterwards.
    MainWindow* const window = owned.get();
    CustomWindowFrame frame(owned.release());
    QVERIFY(showAt(frame, QRect(40, 40, 1100, 820)));
    QMenu* const bookmarks = bookmarksMenu(frame);
    QVERIFY(bookmarks);
    // No document yet: the frame passed the window's state on at once.
    QVERIFY(!bookmarks->isEnabled());

    triggerRecentFile(frame, document);
    auto* const tabs = part<BrowserTabWidget>(*window, "tabWidget");
    QTRY_COMPARE_WITH_TIMEOUT(tabs->count(), 1, documentTimeoutMs);
    // Opening a document enables the Bookmarks menu through the frame.
    QTRY_VERIFY_WITH_TIMEOUT(bookmarks->isEnabled(), zelmora::Test::tryTimeoutMs);

    entryWithText(*bookmarks, QStringLiteral("Add Bookmarks"))->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(bookmarkDialogIn(*window), zelmora::Test::tryTimeoutMs);
    // Rejecting the dialog closes it before the next menu entry is tried.
    bookmarkDialogIn(*window)->reject();

    QStringList answered;
    // Records the class of each modal that appears and closes it, so the modal's own loop returns.
    const ModalAnswerer answerer([&answered](QWidget* modal) {
        answered.append(QString::fromLatin1(modal->metaObject()->className()));
        modal->close();
        return true;
    });
    entryWithText(*bookmarks, QStringLiteral("Manage Bookmarks"))->trigger();
    // Manage Bookmarks must open exactly one modal, of class BookmarkListDialog.
    QTRY_COMPARE_WITH_TIMEOUT(answered, QStringList {QStringLiteral("BookmarkListDialog")},
                              zelmora::Test::tryTimeoutMs);

    // Deleting the page removes its tab; with no document left, the menu is disabled again.
    tabs->widget(0)->deleteLater();
    QTRY_COMPARE_WITH_TIMEOUT(tabs->count(), 0, zelmora::Test::tryTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(!bookmarks->isEnabled(), zelmora::Test::tryTimeoutMs);
}

void TestCustomWindowFrame::otherContentLeavesTheMenuAlone_data()
{
    QTest::addColumn<bool>("withContent");
    QTest::newRow("no content") << false;
    QTest::newRow("plain widget") << true;
}

void TestCustomWindowFrame::otherContentLeavesTheMenuAlone()
{
    QFETCH(bool, withContent);
    CustomWindowFrame frame(withContent ? new QWidget : nullptr);
    QVERIFY(showAt(frame, placement));
    QMenu* const bookmarks = bookmarksMenu(frame);
    QVERIFY(bookmarks);
    // Without a MainWindow content, the menu stays enabled.
    QVERIFY(bookmarks->isEnabled());

    // Closes any modal that appears, so a stray dialog cannot block the test.
    const ModalAnswerer answerer([](QWidget* modal) { return modal->close(); });
    triggerRecentFile(frame, makeDocument(QStringLiteral("ignored.pdf")));
    entryWithText(*bookmarks, QStringLiteral("Add Bookmarks"))->trigger();
    entryWithText(*bookmarks, QStringLiteral("Manage Bookmarks"))->trigger();
    QTest::qWait(100);
    // No modal appeared: recent files and bookmarks do nothing without a MainWindow.
    QCOMPARE(answerer.answered(), 0);
    QVERIFY(bookmarks->isEnabled());
}

void TestCustomWindowFrame::screenshotWithADocument()
{
    const QString document = makeDocument(QStringLiteral("screenshot.pdf"));
    std::unique_ptr<MainWindow> owned = pdfMainWindow();
    MainWindow* const window = owned.get();
    CustomWindowFrame frame(owned.release());
    QVERIFY(showAt(frame, QRect(40, 40, 1100, 820)));
    window->openDocument(document);
    auto* const tabs = part<BrowserTabWidget>(*window, "tabWidget");
    QTRY_COMPARE_WITH_TIMEOUT(tabs->count(), 1, documentTimeoutMs);

    const QImage shot = grabWhenDrawn(frame, documentTimeoutMs);
    QVERIFY(!shot.isNull());
    QVERIFY(shot.save(QStringLiteral(ZELMORA_SCREENSHOT_DIR) + "/window-frame-screenshot.png"));
}

void TestCustomWindowFrame::showMainWindowFrameShowsTheContent()
{
    const auto frames = [] {
        QList<CustomWindowFrame*> shown;
        for (QWidget* const widget : QApplication::topLevelWidgets()) {
            if (auto* const frame = qobject_cast<CustomWindowFrame*>(widget))
                shown.append(frame);
        }
        return shown;
    };
    showMainWindowFrame(nullptr);
    // Null content shows no frame.
    QVERIFY(frames().isEmpty());

    auto* const content = new QWidget;
    showMainWindowFrame(content);
    QCOMPARE(frames().size(), 1);
    CustomWindowFrame* const frame = frames().first();
    QVERIFY(frame->isVisible());
    // One content gives exactly one frame, which holds it.
    QVERIFY(frame->isAncestorOf(content));

    // As at the end of the program: the content goes, the frame stays and still closes.
    delete content;
    // Both the repaint and the close run after the content has been deleted.
    frame->update();
    QVERIFY(frame->close());
    QVERIFY(!frame->isVisible());
}

void TestCustomWindowFrame::closingTheFrameClosesTheContentFirst()
{
    auto* const content = new ClosingContent;
    CustomWindowFrame frame(content);
    QVERIFY(showAt(frame, placement));

    // The last window closing ends the event loop, as it ends the program.
    QTimer::singleShot(0, &frame, &QWidget::close);
    // The close is queued, so it runs inside this loop; 0 shows the loop ended because the last
    // window closed, not because of the guard.
    QCOMPARE(runEventLoop(), 0);
    QCOMPARE(content->closes, 1);
    // The content saw the frame still visible, so it was closed before the frame was hidden.
    QVERIFY(content->frameWasVisible);
    QVERIFY(!frame.isVisible());
}

void TestCustomWindowFrame::closeButtonQuitsTheApplication()
{
    CustomWindowFrame frame(nullptr);
    QVERIFY(showAt(frame, placement));
    QSignalSpy quitting(qApp, &QCoreApplication::aboutToQuit);

    // Queued, so the click runs inside the event loop started on the next line.
    QTimer::singleShot(0, part<QPushButton>(frame, "btn_close"), &QPushButton::click);
    QCOMPARE(runEventLoop(), 0);
    // One click makes the application quit exactly once.
    QCOMPARE(quitting.count(), 1);
}

ZELMORA_TEST_MAIN(TestCustomWindowFrame)

#include "tst_customwindowframe.moc"
