/*
 * Drives a DocumentView placed inside a parent widget with real key clicks, wheel events, mouse
 * buttons and link slots, then checks the scroll bar values, the current page, the scale factor,
 * the rotation, the history and the signals the view emits. Each test function gets a fresh parent
 * and view from init, and cleanup deletes them by deleting the parent, so no scroll position, zoom
 * or history carries over between rows. Recorders on the parent catch key presses and mouse
 * presses that the view does not consume. An empty record is how a test shows the view took the
 * input itself. Each data-driven test pairs a _data function that builds a row table with a body
 * that fetches the columns by name.
 */
#include "tests/support/testenvironment.h"
#include "tests/support/trytimeout.h"
#include "tests/viewer/model/pdf/messageboxcloser.h"
#include "tests/viewer/viewinputsupport.h"
#include "viewer/documentview.h"
#include "viewer/render/pageitem.h"

#include <memory>

#include <QScrollBar>
#include <QSignalSpy>

using namespace zelmora;
using namespace zelmora::Test;

namespace {

// The inputs that pageByPageFlipsAtTheEnds can send. deliver turns each into one key click or one
// wheel notch of 120 units.
enum class Input { PageUp, PageDown, KeypadPageDown, WheelUp, WheelDown };

// Where the vertical bar stands. putOnPage sets AtBottom to the maximum and anything else to the
// minimum, so Between only appears as an expected result, never as a start.
enum class Bar { AtTop, Between, AtBottom };

} // namespace

// Registered with the meta-type system so both enums can be columns in QTest data tables and be
// fetched with QFETCH.
Q_DECLARE_METATYPE(Input)
Q_DECLARE_METATYPE(Bar)

// The input side of the document view with the default settings: navigation keys, the wheel
// and its modifiers, the back and forward buttons and links. The view is a child of a parent
// widget that records what the view leaves to it.
class TestDocumentViewInput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void mappedKeysScrollLikeThePlainKeys_data();
    void mappedKeysScrollLikeThePlainKeys();
    void keysWithoutScrollRangeMoveToTheNeighbour_data();
    void keysWithoutScrollRangeMoveToTheNeighbour();
    void pageByPageFlipsAtTheEnds_data();
    void pageByPageFlipsAtTheEnds();

    void wheelModifiersZoomAndTurn_data();
    void wheelModifiersZoomAndTurn();
    void zoomingByWheelLeavesAFitMode();
    void altWheelScrollsHorizontally_data();
    void altWheelScrollsHorizontally();

    void backAndForwardButtonsWalkTheHistory();

    void pageLinksJumpOrAskForATab();
    void linksToOtherFilesResolveAgainstTheFolder_data();
    void linksToOtherFilesResolveAgainstTheFolder();
    void urlLinksAreRefusedWhileOpeningIsOff_data();
    void urlLinksAreRefusedWhileOpeningIsOff();

private:
    // Dereferences m_view without a check, so it is only valid between init and cleanup.
    DocumentView& view() { return *m_view; }
    // Takes a 1-based page number, the same numbering as the view's page API, so page 1 is index 0
    // of pageItems.
    PageItem& item(int page) { return *pageItems(*m_view).at(page - 1); }
    void putOnPage(int page, Bar bar);
    void deliver(Input input);

    // Holds the saved PDF and is also the folder against which
    // linksToOtherFilesResolveAgainstTheFolder expects relative file links to be resolved.
    QTemporaryDir m_folder;
    QString m_path;
    // Owns the view through Qt parenthood. m_view is a non-owning pointer into it and must not be
    // deleted on its own.
    std::unique_ptr<QWidget> m_parent;
    DocumentView* m_view = nullptr;
    // Both recorders watch the parent widget. A key or press that shows up in them is one the view
    // left unhandled.
    std::unique_ptr<EventRecorder> m_keysPassedOn;
    std::unique_ptr<EventRecorder> m_pressesPassedOn;
};

void TestDocumentViewInput::initTestCase()
{
    QVERIFY(m_folder.isValid());
    // The PDF is written once for the whole run and opened again by each init.
    m_path = saveInputPdf(m_folder.path());
    QVERIFY(!m_path.isEmpty());
}

void TestDocumentViewInput::init()
{
    m_parent = std::make_unique<QWidget>();
    // The view is made as a child so that resetting m_parent also deletes it.
    m_view = new DocumentView(m_parent.get());
    QVERIFY(showInParent(*m_parent, *m_view, m_path));
    // The recorders are made only after the view has been shown, so they see nothing but the input
    // that the test itself sends.
    m_keysPassedOn = std::make_unique<EventRecorder>(m_parent.get(), QSet<int> {QEvent::KeyPress});
    m_pressesPassedOn
        = std::make_unique<EventRecorder>(m_parent.get(), QSet<int> {QEvent::MouseButtonPress});
}

void TestDocumentViewInput::cleanup()
{
    // The recorders are released first, while the parent they watch still exists. Resetting the
    // parent then deletes the view, so m_view is cleared to leave no dangling pointer.
    m_keysPassedOn.reset();
    m_pressesPassedOn.reset();
    m_parent.reset();
    m_view = nullptr;
}

void TestDocumentViewInput::putOnPage(int page, Bar bar)
{
    // Jumps to the page and then forces the bar to one end, so the starting position is known
    // whatever offset the jump left.
    view().jumpToPage(page, false, 0.0, 0.0);
    QScrollBar* vertical = view().verticalScrollBar();
    vertical->setValue(bar == Bar::AtBottom ? vertical->maximum() : vertical->minimum());
}

void TestDocumentViewInput::deliver(Input input)
{
    switch (input) {
    case Input::PageUp:
        QTest::keyClick(m_view, Qt::Key_PageUp);
        break;
    case Input::PageDown:
        QTest::keyClick(m_view, Qt::Key_PageDown);
        break;
    case Input::KeypadPageDown:
        QTest::keyClick(m_view, Qt::Key_PageDown, Qt::KeypadModifier);
        break;
    case Input::WheelUp:
        // A positive vertical delta is one notch turned away from the user (up), and a negative
        // delta is one notch toward the user (down).
        sendWheel(view(), QPoint(0, 120), Qt::NoModifier);
        break;
    case Input::WheelDown:
        sendWheel(view(), QPoint(0, -120), Qt::NoModifier);
        break;
    }
}

void TestDocumentViewInput::mappedKeysScrollLikeThePlainKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<Qt::Orientation>("orientation");
    // Single steps of the bar, or -2 / 2 for a page step back or forward.
    QTest::addColumn<int>("steps");

    // Each keypad row uses the same key code as its plain row, with KeypadModifier added, and must
    // scroll exactly like the plain key.
    QTest::newRow("down") << int(Qt::Key_Down) << Qt::KeyboardModifiers() << Qt::Vertical << 1;
    QTest::newRow("keypad down") << int(Qt::Key_Down) << Qt::KeyboardModifiers(Qt::KeypadModifier)
                                 << Qt::Vertical << 1;
    QTest::newRow("up") << int(Qt::Key_Up) << Qt::KeyboardModifiers() << Qt::Vertical << -1;
    QTest::newRow("page down") << int(Qt::Key_PageDown) << Qt::KeyboardModifiers() << Qt::Vertical
                               << 2;
    QTest::newRow("page up") << int(Qt::Key_PageUp) << Qt::KeyboardModifiers() << Qt::Vertical
                             << -2;
    QTest::newRow("right") << int(Qt::Key_Right) << Qt::KeyboardModifiers() << Qt::Horizontal << 1;
    QTest::newRow("keypad left") << int(Qt::Key_Left) << Qt::KeyboardModifiers(Qt::KeypadModifier)
                                 << Qt::Horizontal << -1;
}

void TestDocumentViewInput::mappedKeysScrollLikeThePlainKeys()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(Qt::Orientation, orientation);
    QFETCH(int, steps);

    // Continuous and zoomed in: both bars have room in both directions.
    view().setContinuousMode(true);
    // Eight times zoom gives both bars a range in continuous mode.
    view().setScaleFactor(8.0);
    QScrollBar* bar
        = orientation == Qt::Vertical ? view().verticalScrollBar() : view().horizontalScrollBar();
    // The bar may only become visible after the layout change is processed, hence the timed wait.
    QTRY_VERIFY_WITH_TIMEOUT(bar->isVisible(), zelmora::Test::tryTimeoutMs);
    // More than two page steps of range means a start at the midpoint leaves room for a page step
    // either way without clamping. For example, a range of 0 to 1000 with a page step of 400
    // starts at 500 and ends at 900 or 100.
    QVERIFY(bar->maximum() - bar->minimum() > 2 * bar->pageStep());
    bar->setValue((bar->minimum() + bar->maximum()) / 2);
    const int start = bar->value();

    QTest::keyClick(m_view, Qt::Key(key), modifiers);

    // A magnitude of 2 selects the page step and 1 the single step, and the sign picks the
    // direction. For example, steps -1 with a single step of 20 from 500 expects 480.
    const int step = qAbs(steps) == 2 ? bar->pageStep() : bar->singleStep();
    QCOMPARE(bar->value(), start + (steps > 0 ? step : -step));
    // The mapped key must be consumed by the view, not passed to the parent.
    QVERIFY(m_keysPassedOn->received().isEmpty());
}

void TestDocumentViewInput::keysWithoutScrollRangeMoveToTheNeighbour_data()
{
    QTest::addColumn<bool>("continuous");
    QTest::addColumn<qreal>("scaleFactor");
    QTest::addColumn<int>("startPage");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("expectedPage");

    // At zoom 1 a page fits the viewport in both directions.
    QTest::newRow("down") << false << 1.0 << 1 << int(Qt::Key_Down) << 2;
    // Each neighbour case starts one page away from page 2 and expects page 2, from either side
    // and along either axis.
    QTest::newRow("up") << false << 1.0 << 3 << int(Qt::Key_Up) << 2;
    QTest::newRow("right") << false << 1.0 << 1 << int(Qt::Key_Right) << 2;
    QTest::newRow("left") << false << 1.0 << 3 << int(Qt::Key_Left) << 2;
    // At the first or last page there is no neighbour, so the page stays put and the signal check
    // below is skipped.
    QTest::newRow("down on the last page") << false << 1.0 << 4 << int(Qt::Key_Down) << 4;
    QTest::newRow("up on the first page") << false << 1.0 << 1 << int(Qt::Key_Up) << 1;
    // At half size the whole document fits.
    QTest::newRow("continuous down") << true << 0.5 << 1 << int(Qt::Key_Down) << 2;
    // With the whole document fitting in continuous mode, Up from page 4 moves to page 3 instead
    // of scrolling.
    QTest::newRow("continuous up") << true << 0.5 << 4 << int(Qt::Key_Up) << 3;
}

void TestDocumentViewInput::keysWithoutScrollRangeMoveToTheNeighbour()
{
    QFETCH(bool, continuous);
    QFETCH(qreal, scaleFactor);
    QFETCH(int, startPage);
    QFETCH(int, key);
    QFETCH(int, expectedPage);

    view().setContinuousMode(continuous);
    view().setScaleFactor(scaleFactor);
    view().jumpToPage(startPage, false);
    QCOMPARE(view().currentPage(), startPage);
    // Equal minimum and maximum means the vertical bar has no range, which is the precondition for
    // a key to turn the page instead of scrolling.
    QCOMPARE(view().verticalScrollBar()->minimum(), view().verticalScrollBar()->maximum());
    // The horizontal bar may only hide once events are processed after the zoom change, so it is
    // awaited.
    QTRY_VERIFY_WITH_TIMEOUT(!view().horizontalScrollBar()->isVisible(),
                             zelmora::Test::tryTimeoutMs);
    // The spy is made after the setup jump, so it counts only the change the key causes.
    QSignalSpy pageChanged(m_view, &DocumentView::currentPageChanged);

    QTest::keyClick(m_view, Qt::Key(key));

    QCOMPARE(view().currentPage(), expectedPage);
    if (expectedPage != startPage) {
        // A move to the neighbour is a jump that the history keeps.
        QCOMPARE(pageChanged.count(), 1);
        // Argument 1 of currentPageChanged must be true for a move made by a key.
        QCOMPARE(pageChanged.first().at(1).toBool(), true);
    }
    QVERIFY(m_keysPassedOn->received().isEmpty());
}

void TestDocumentViewInput::pageByPageFlipsAtTheEnds_data()
{
    QTest::addColumn<LayoutMode>("layoutMode");
    QTest::addColumn<int>("startPage");
    QTest::addColumn<Bar>("startBar");
    QTest::addColumn<Input>("input");
    QTest::addColumn<int>("expectedPage");
    QTest::addColumn<Bar>("expectedBar");

    // Each row gives a start page and bar position, one input, and the page and bar position
    // expected afterwards.
    QTest::newRow("skip forward at the bottom")
        << SinglePageMode << 1 << Bar::AtBottom << Input::PageDown << 2 << Bar::AtTop;
    QTest::newRow("keypad skip forward at the bottom")
        << SinglePageMode << 2 << Bar::AtBottom << Input::KeypadPageDown << 3 << Bar::AtTop;
    QTest::newRow("skip forward inside the page")
        << SinglePageMode << 1 << Bar::AtTop << Input::PageDown << 1 << Bar::Between;
    QTest::newRow("skip forward at the bottom of the last page")
        << SinglePageMode << 4 << Bar::AtBottom << Input::PageDown << 4 << Bar::AtBottom;
    QTest::newRow("skip backward at the top")
        << SinglePageMode << 3 << Bar::AtTop << Input::PageUp << 2 << Bar::AtBottom;
    QTest::newRow("skip backward inside the page")
        << SinglePageMode << 3 << Bar::AtBottom << Input::PageUp << 3 << Bar::Between;
    QTest::newRow("skip backward at the top of the first page")
        << SinglePageMode << 1 << Bar::AtTop << Input::PageUp << 1 << Bar::AtTop;
    // In TwoPagesMode, pages pair into rows 1–2 and 3–4. Skipping forward from the bottom of the
    // first row therefore lands on page 3 at the top.
    QTest::newRow("skip forward at the bottom of a row")
        << TwoPagesMode << 1 << Bar::AtBottom << Input::PageDown << 3 << Bar::AtTop;
    QTest::newRow("skip forward at the bottom of the last row")
        << TwoPagesMode << 3 << Bar::AtBottom << Input::PageDown << 3 << Bar::AtBottom;
    QTest::newRow("skip backward at the top of a row")
        << TwoPagesMode << 3 << Bar::AtTop << Input::PageUp << 1 << Bar::AtBottom;
    // Either page of a row may be the current one; the first and last rows stay put all the same.
    QTest::newRow("skip backward at the top of the first row, right page current")
        << TwoPagesMode << 2 << Bar::AtTop << Input::PageUp << 2 << Bar::AtTop;
    QTest::newRow("skip forward at the bottom of the last row, right page current")
        << TwoPagesMode << 4 << Bar::AtBottom << Input::PageDown << 4 << Bar::AtBottom;
    QTest::newRow("wheel down at the bottom of the last row")
        << TwoPagesMode << 3 << Bar::AtBottom << Input::WheelDown << 3 << Bar::AtBottom;
    QTest::newRow("wheel up at the top of the first row, right page current")
        << TwoPagesMode << 2 << Bar::AtTop << Input::WheelUp << 2 << Bar::AtTop;
    // Starting on the right page of the first row, the wheel still flips to the next row at its
    // top, just as it would from page 1.
    QTest::newRow("wheel down at the bottom of a row, right page current")
        << TwoPagesMode << 2 << Bar::AtBottom << Input::WheelDown << 3 << Bar::AtTop;
    QTest::newRow("wheel down at the bottom")
        << SinglePageMode << 1 << Bar::AtBottom << Input::WheelDown << 2 << Bar::AtTop;
    QTest::newRow("wheel up at the top")
        << SinglePageMode << 3 << Bar::AtTop << Input::WheelUp << 2 << Bar::AtBottom;
    QTest::newRow("wheel down at the bottom of the last page")
        << SinglePageMode << 4 << Bar::AtBottom << Input::WheelDown << 4 << Bar::AtBottom;
    QTest::newRow("wheel up at the top of the first page")
        << SinglePageMode << 1 << Bar::AtTop << Input::WheelUp << 1 << Bar::AtTop;
}

void TestDocumentViewInput::pageByPageFlipsAtTheEnds()
{
    QFETCH(LayoutMode, layoutMode);
    QFETCH(int, startPage);
    QFETCH(Bar, startBar);
    QFETCH(Input, input);
    QFETCH(int, expectedPage);
    QFETCH(Bar, expectedBar);

    view().setLayoutMode(layoutMode);
    // Eight times the size: every page is taller than two viewports.
    view().setScaleFactor(8.0);
    // The zoom is set before positioning, so the bar's range is final when it is moved to an end.
    putOnPage(startPage, startBar);
    QScrollBar* vertical = view().verticalScrollBar();
    // A range larger than one page step means a single page step from either end stops strictly
    // between the ends, which the Between rows need.
    QVERIFY(vertical->maximum() - vertical->minimum() > vertical->pageStep());

    deliver(input);

    QCOMPARE(view().currentPage(), expectedPage);
    switch (expectedBar) {
    case Bar::AtTop:
        QCOMPARE(vertical->value(), vertical->minimum());
        break;
    case Bar::AtBottom:
        QCOMPARE(vertical->value(), vertical->maximum());
        break;
    case Bar::Between:
        QVERIFY(vertical->value() > vertical->minimum());
        QVERIFY(vertical->value() < vertical->maximum());
        break;
    }
    QVERIFY(m_keysPassedOn->received().isEmpty());
}

void TestDocumentViewInput::wheelModifiersZoomAndTurn_data()
{
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QPoint>("angleDelta");
    QTest::addColumn<qreal>("expectedScaleFactor");
    QTest::addColumn<Rotation>("expectedRotation");

    const Qt::KeyboardModifiers control(Qt::ControlModifier);
    const Qt::KeyboardModifiers shift(Qt::ShiftModifier);
    // One notch from the start scale of 1.0 multiplies the scale by 1.1 when turned up and divides
    // it by 1.1 when turned down.
    QTest::newRow("ctrl up zooms in") << control << QPoint(0, 120) << 1.1 << Rotation0;
    QTest::newRow("ctrl down zooms out") << control << QPoint(0, -120) << 1.0 / 1.1 << Rotation0;
    // The horizontal wheel counts reversed: turned right it zooms out.
    QTest::newRow("ctrl right zooms out") << control << QPoint(120, 0) << 1.0 / 1.1 << Rotation0;
    // Shift turns by a quarter turn: down or right goes clockwise to Rotation90, and up goes
    // counter-clockwise to Rotation270.
    QTest::newRow("shift down turns clockwise") << shift << QPoint(0, -120) << 1.0 << Rotation90;
    QTest::newRow("shift up turns counter-clockwise")
        << shift << QPoint(0, 120) << 1.0 << Rotation270;
    QTest::newRow("shift right turns clockwise") << shift << QPoint(120, 0) << 1.0 << Rotation90;
    // Settings match modifiers exactly, not by a shared bit.
    QTest::newRow("ctrl shift does neither")
        << (control | shift) << QPoint(0, 120) << 1.0 << Rotation0;
}

void TestDocumentViewInput::wheelModifiersZoomAndTurn()
{
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QPoint, angleDelta);
    QFETCH(qreal, expectedScaleFactor);
    QFETCH(Rotation, expectedRotation);

    QSignalSpy scaleFactorChanged(m_view, &DocumentView::scaleFactorChanged);
    QSignalSpy rotationChanged(m_view, &DocumentView::rotationChanged);

    sendWheel(view(), angleDelta, modifiers);

    // Compared fuzzily because 1.0 / 1.1 is not exact in floating point.
    QVERIFY(qFuzzyCompare(view().scaleFactor(), expectedScaleFactor));
    QCOMPARE(view().rotation(), expectedRotation);
    // No signal is expected when the value stays at its starting 1.0 or Rotation0, so a change
    // that is not real must not be announced.
    QCOMPARE(scaleFactorChanged.count(), expectedScaleFactor == 1.0 ? 0 : 1);
    QCOMPARE(rotationChanged.count(), expectedRotation == Rotation0 ? 0 : 1);
    // The rotation must also reach page 1's render parameters, not only the view's own property.
    QCOMPARE(item(1).renderParameters().rotation(), expectedRotation);
}

void TestDocumentViewInput::zoomingByWheelLeavesAFitMode()
{
    // Fit-to-width gives page 1 a scale other than 1.0, so a zoom from the fitted value can be
    // told apart from a zoom from 1.0.
    view().setScaleMode(FitToPageWidthMode);
    const qreal fitted = item(1).renderParameters().scaleFactor();
    QVERIFY(!qFuzzyCompare(fitted, 1.0));

    QVERIFY(sendWheel(view(), QPoint(0, 120), Qt::ControlModifier));

    // Ctrl plus wheel leaves the fit mode for ScaleFactorMode and multiplies the fitted scale. For
    // example, a fitted 1.4 becomes 1.54.
    QCOMPARE(view().scaleMode(), ScaleFactorMode);
    QVERIFY(qFuzzyCompare(view().scaleFactor(), fitted * 1.1));
    QVERIFY(qFuzzyCompare(item(1).renderParameters().scaleFactor(), fitted * 1.1));
}

void TestDocumentViewInput::altWheelScrollsHorizontally_data()
{
    QTest::addColumn<QPoint>("angleDelta");
    QTest::addColumn<int>("direction");

    QTest::newRow("down scrolls right") << QPoint(0, -120) << 1;
    QTest::newRow("up scrolls left") << QPoint(0, 120) << -1;
    // As a platform that turns an Alt wheel sideways itself delivers it.
    QTest::newRow("already sideways") << QPoint(-120, 0) << 1;
}

void TestDocumentViewInput::altWheelScrollsHorizontally()
{
    QFETCH(QPoint, angleDelta);
    QFETCH(int, direction);

    // Four times zoom gives both bars a range, so horizontal movement and the absence of vertical
    // movement can both be seen.
    view().setScaleFactor(4.0);
    QScrollBar* horizontal = view().horizontalScrollBar();
    QScrollBar* vertical = view().verticalScrollBar();
    QVERIFY(horizontal->maximum() > horizontal->minimum());
    QVERIFY(vertical->maximum() > 0);
    // Both bars start away from their ends, so a move in either direction is visible and not
    // clamped.
    horizontal->setValue((horizontal->minimum() + horizontal->maximum()) / 2);
    vertical->setValue(vertical->maximum() / 2);
    const int left = horizontal->value();
    const int top = vertical->value();

    QVERIFY(sendWheel(view(), angleDelta, Qt::AltModifier));

    // The change is reduced to its sign, so the expected direction can be checked without knowing
    // the bar's step size.
    QCOMPARE(horizontal->value() > left ? 1 : horizontal->value() < left ? -1 : 0, direction);
    // The Alt wheel must only scroll sideways: no vertical scroll, page change, zoom or rotation.
    QCOMPARE(vertical->value(), top);
    QCOMPARE(view().currentPage(), 1);
    QCOMPARE(view().scaleFactor(), 4.0);
    QCOMPARE(view().rotation(), Rotation0);
}

void TestDocumentViewInput::backAndForwardButtonsWalkTheHistory()
{
    QWidget* viewport = view().viewport();
    const QPoint centre = viewport->rect().center();
    QSignalSpy pageChanged(m_view, &DocumentView::currentPageChanged);
    QSignalSpy canJumpChanged(m_view, &DocumentView::canJumpChanged);

    // A button that the view does not handle reaches the parent: what "swallowed" is measured by.
    QTest::mouseClick(viewport, Qt::MiddleButton, Qt::NoModifier, centre);
    QCOMPARE(m_pressesPassedOn->received(), QList<int> {int(Qt::MiddleButton)});
    m_pressesPassedOn->clear();

    // Empty history: both buttons are taken and nothing moves.
    QTest::mouseClick(viewport, Qt::BackButton, Qt::NoModifier, centre);
    QTest::mouseClick(viewport, Qt::ForwardButton, Qt::NoModifier, centre);
    QCOMPARE(view().currentPage(), 1);
    QCOMPARE(pageChanged.count(), 0);
    QCOMPARE(canJumpChanged.count(), 0);
    QVERIFY(m_pressesPassedOn->received().isEmpty());

    // A jump with the default arguments adds a history entry, which the Back button below returns
    // from.
    view().jumpToPage(3);
    // Clears the spy so that only the changes the buttons cause are counted.
    pageChanged.clear();

    QTest::mouseClick(viewport, Qt::BackButton, Qt::NoModifier, centre);
    QCOMPARE(view().currentPage(), 1);
    QVERIFY(!view().canJumpBackward());
    QVERIFY(view().canJumpForward());

    QTest::mouseClick(viewport, Qt::ForwardButton, Qt::NoModifier, centre);
    QCOMPARE(view().currentPage(), 3);
    QVERIFY(view().canJumpBackward());
    QVERIFY(!view().canJumpForward());

    // Forward at the end of the history is consumed but moves nothing, so only two page changes
    // are counted: back to 1 and forward to 3.
    QTest::mouseClick(viewport, Qt::ForwardButton, Qt::NoModifier, centre);
    QCOMPARE(view().currentPage(), 3);
    QCOMPARE(pageChanged.count(), 2);
    QVERIFY(m_pressesPassedOn->received().isEmpty());
}

void TestDocumentViewInput::pageLinksJumpOrAskForATab()
{
    QSignalSpy pageChanged(m_view, &DocumentView::currentPageChanged);
    // The int overload of linkClicked carries the page that a link asks to open in a new tab.
    QSignalSpy newTab(m_view, qOverload<int>(&DocumentView::linkClicked));

    // With the new-tab flag set, the view only forwards the page number and stays on page 1.
    // Without it, the view jumps itself.
    emit item(1).linkClicked(true, 3, 0.0, 0.0);
    QCOMPARE(newTab.count(), 1);
    QCOMPARE(newTab.first().first().toInt(), 3);
    QCOMPARE(view().currentPage(), 1);
    QCOMPARE(pageChanged.count(), 0);

    emit item(1).linkClicked(false, 3, 0.0, 0.0);
    QCOMPARE(view().currentPage(), 3);
    QCOMPARE(pageChanged.count(), 1);
    QCOMPARE(pageChanged.first().at(1).toBool(), true);
    QVERIFY(view().canJumpBackward());
    QCOMPARE(newTab.count(), 1);

    // A link to a page out of range is ignored.
    emit item(3).linkClicked(false, 9, 0.0, 0.0);
    QCOMPARE(view().currentPage(), 3);
    QCOMPARE(pageChanged.count(), 1);

    // Going back lands on page 1, which shows that the link jump added a history entry.
    view().jumpBackward();
    QCOMPARE(view().currentPage(), 1);
}

void TestDocumentViewInput::linksToOtherFilesResolveAgainstTheFolder_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("newTab");
    // Relative to the document's folder unless absolute.
    QTest::addColumn<QString>("expected");

    QTest::newRow("beside") << QStringLiteral("chapter2.pdf") << false
                            << QStringLiteral("chapter2.pdf");
    QTest::newRow("below, new tab")
        << QStringLiteral("parts/b.pdf") << true << QStringLiteral("parts/b.pdf");
    QTest::newRow("above") << QStringLiteral("../other/c.pdf") << false
                           << QStringLiteral("../other/c.pdf");
    QTest::newRow("absolute") << QStringLiteral("/srv/books/d.pdf") << false
                              << QStringLiteral("/srv/books/d.pdf");
}

void TestDocumentViewInput::linksToOtherFilesResolveAgainstTheFolder()
{
    QFETCH(QString, fileName);
    QFETCH(bool, newTab);
    QFETCH(QString, expected);

    QSignalSpy linkClicked(m_view,
                           qOverload<bool, const QString&, int>(&DocumentView::linkClicked));
    // The slot is invoked by name through the meta-object with a file name and page 7. The page
    // must come out of the signal unchanged.
    QVERIFY(QMetaObject::invokeMethod(m_view, "onPagesLinkClicked", Q_ARG(bool, newTab),
                                      Q_ARG(QString, fileName), Q_ARG(int, 7)));

    QCOMPARE(linkClicked.count(), 1);
    const QList<QVariant> arguments = linkClicked.first();
    QCOMPARE(arguments.at(0).toBool(), newTab);
    // Both sides are cleaned, so ../ segments and separators compare equal. The emitted path must
    // match the absolute path built from the document's folder.
    QCOMPARE(QDir::cleanPath(arguments.at(1).toString()),
             QDir::cleanPath(QDir(m_folder.path()).absoluteFilePath(expected)));
    QCOMPARE(arguments.at(2).toInt(), 7);
    // A link to another file only emits the signal and does not move this view.
    QCOMPARE(view().currentPage(), 1);
}

void TestDocumentViewInput::urlLinksAreRefusedWhileOpeningIsOff_data()
{
    QTest::addColumn<QString>("url");

    QTest::newRow("web") << QStringLiteral("https://example.org/");
    QTest::newRow("mail") << QStringLiteral("mailto:someone@example.org");
    // A relative file name has no scheme. It is refused like the web and mail rows while opening
    // is off.
    QTest::newRow("relative file") << QStringLiteral("chapter2.pdf");
}

void TestDocumentViewInput::urlLinksAreRefusedWhileOpeningIsOff()
{
    QFETCH(QString, url);

    // The recorder is given every scheme the rows use, including the empty scheme of a relative
    // name. opened() staying empty shows that nothing was opened.
    const UrlRecorder opener({QStringLiteral("http"), QStringLiteral("https"),
                              QStringLiteral("mailto"), QStringLiteral("file"), QString()});
    // Collects the titles and texts of the message boxes shown while it exists.
    const MessageBoxCloser closer;
    // The default settings have URL opening off, so every row gets the same single refusal,
    // whatever its scheme.
    QVERIFY(QMetaObject::invokeMethod(m_view, "onPagesLinkClicked", Q_ARG(QString, url)));

    QCOMPARE(closer.titles(), QStringList {QStringLiteral("Information")});
    QCOMPARE(closer.texts(),
             QStringList {QStringLiteral("Opening URL is disabled in the settings.")});
    QVERIFY(opener.opened().isEmpty());
}

ZELMORA_TEST_MAIN(TestDocumentViewInput)
#include "tst_documentviewinput.moc"
