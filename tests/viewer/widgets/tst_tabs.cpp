/*
 * Tests for TabWidget and TabBar. The bar shows for one or two tabs according to the bar policy.
 * nextTab and previousTab cycle with wrap-around. A middle click requests a close. A Shift-drag
 * past the start-drag distance requests a drag. A context menu on a tab requests one with its
 * global position and index. Spreading stretches each tab to an equal share of the bar's length
 * without shrinking any. Fixture builds a shown widget with tabs of differing width, and drags are
 * simulated with raw move events because QTest moves carry no held button.
 */
#include "tests/support/testenvironment.h"
#include "viewer/widgets/tabbar.h"
#include "viewer/widgets/tabwidget.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QSignalSpy>

using namespace zelmora;

class TestTabs : public QObject
{
    Q_OBJECT

private slots:
    void tabBarVisibility_data();
    void tabBarVisibility();

    void tabCycling_data();
    void tabCycling();

    void middleClickCloses();

    void shiftDragRequests_data();
    void shiftDragRequests();
    void releaseClearsPendingDrag();

    void contextMenuRequests();

    void spreadTabs_data();
    void spreadTabs();
    void spreadTabsLaysOutAgain();
};

namespace {

// Opens the size hint to the test.
class ProbeTabBar : public TabBar
{
public:
    using TabBar::TabBar;
    using TabBar::tabSizeHint;
};

// A shown tab widget with tabs titled "0", "1", ... of different lengths.
struct Fixture
{
    // The titles are "0", "11", "222" and so on, so the tab widths differ. The widget is shown so
    // that tab rectangles are laid out before tests read them.
    explicit Fixture(int tabCount)
    {
        tabWidget.resize(600, 300);
        for (int index = 0; index < tabCount; ++index) {
            tabWidget.addTab(new QLabel, QString::number(index).repeated(index + 1));
        }
        tabWidget.show();
    }

    // qobject_cast yields null if the widget's bar is not a TabBar.
    TabBar* bar() const { return qobject_cast<TabBar*>(tabWidget.tabBar()); }
    QPoint tabCenter(int index) const { return bar()->tabRect(index).center(); }

    TabWidget tabWidget;
};

// QTest sends moves without buttons held; a drag is a move with the left button down.
void moveWithLeftButton(QWidget* widget, QPoint pos)
{
    // The move holds the left button but reports no changing button, and always carries Shift
    // whatever the press had.
    QMouseEvent event(QEvent::MouseMove, pos, widget->mapToGlobal(pos), Qt::NoButton,
                      Qt::LeftButton, Qt::ShiftModifier);
    QCoreApplication::sendEvent(widget, &event);
}

} // namespace

void TestTabs::tabBarVisibility_data()
{
    QTest::addColumn<int>("policy");
    QTest::addColumn<bool>("visibleWithOne");
    QTest::addColumn<bool>("visibleWithTwo");

    // Policy 0 hides the bar with a single tab; policy 1 shows it at any count.
    QTest::newRow("policy 0") << 0 << false << true;
    QTest::newRow("policy 1") << 1 << true << true;
}

void TestTabs::tabBarVisibility()
{
    QFETCH(int, policy);
    QFETCH(bool, visibleWithOne);
    QFETCH(bool, visibleWithTwo);

    TabWidget tabWidget;
    tabWidget.setTabBarPolicy(policy);
    // isVisible is false while an ancestor is hidden, so the widget is shown before any bar
    // visibility is read.
    tabWidget.show();

    tabWidget.addTab(new QLabel, "first");
    QCOMPARE(tabWidget.tabBar()->isVisible(), visibleWithOne);

    tabWidget.addTab(new QLabel, "second");
    QCOMPARE(tabWidget.tabBar()->isVisible(), visibleWithTwo);

    tabWidget.removeTab(0);
    // Going back from two tabs to one restores the one-tab visibility, so the policy is applied on
    // removal as well as on adding.
    QCOMPARE(tabWidget.tabBar()->isVisible(), visibleWithOne);
}

void TestTabs::tabCycling_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<int>("expected");

    // With three tabs, next from index 2 wraps to 0 and previous from 0 wraps to 2.
    QTest::newRow("next from first") << 0 << true << 1;
    QTest::newRow("next from last wraps") << 2 << true << 0;
    QTest::newRow("previous from last") << 2 << false << 1;
    QTest::newRow("previous from first wraps") << 0 << false << 2;
}

void TestTabs::tabCycling()
{
    QFETCH(int, current);
    QFETCH(bool, forward);
    QFETCH(int, expected);

    Fixture fixture(3);
    fixture.tabWidget.setCurrentIndex(current);

    if (forward) {
        fixture.tabWidget.nextTab();
    } else {
        fixture.tabWidget.previousTab();
    }

    QCOMPARE(fixture.tabWidget.currentIndex(), expected);

    // With no tabs, cycling leaves the current index at -1 rather than selecting anything.
    TabWidget empty;
    empty.nextTab();
    empty.previousTab();
    QCOMPARE(empty.currentIndex(), -1);
}

void TestTabs::middleClickCloses()
{
    Fixture fixture(3);
    QSignalSpy closeSpy(fixture.bar(), &QTabBar::tabCloseRequested);

    // The click on tab 1's centre must yield a single request carrying index 1.
    QTest::mouseClick(fixture.bar(), Qt::MiddleButton, {}, fixture.tabCenter(1));
    QCOMPARE(closeSpy.count(), 1);
    QCOMPARE(closeSpy.at(0).at(0).toInt(), 1);

    // Beyond the last tab nothing is closed.
    const QPoint pastTabs = fixture.bar()->tabRect(2).topRight() + QPoint(20, 2);
    QCOMPARE(fixture.bar()->tabAt(pastTabs), -1);
    QTest::mouseClick(fixture.bar(), Qt::MiddleButton, {}, pastTabs);
    QCOMPARE(closeSpy.count(), 1);
    // Three tabs remain, so not even the first request removed a tab; the bar only asks.
    QCOMPARE(fixture.tabWidget.count(), 3);
}

void TestTabs::shiftDragRequests_data()
{
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("distance");
    QTest::addColumn<bool>("requested");

    // The Shift row at exactly the start-drag distance requests and the one a pixel shorter does
    // not, so reaching the distance is enough.
    const int startDistance = QApplication::startDragDistance();

    QTest::newRow("Shift, start-drag distance")
        << Qt::KeyboardModifiers(Qt::ShiftModifier) << startDistance << true;
    QTest::newRow("Shift, shorter move")
        << Qt::KeyboardModifiers(Qt::ShiftModifier) << startDistance - 1 << false;
    QTest::newRow("no modifier") << Qt::KeyboardModifiers() << startDistance + 5 << false;
    QTest::newRow("Ctrl+Shift") << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier)
                                << startDistance + 5 << false;
}

void TestTabs::shiftDragRequests()
{
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, distance);
    QFETCH(bool, requested);

    Fixture fixture(3);
    QSignalSpy barSpy(fixture.bar(), &TabBar::tabDragRequested);
    QSignalSpy widgetSpy(&fixture.tabWidget, &TabWidget::tabDragRequested);

    const QPoint start = fixture.tabCenter(1);
    // The moves always carry Shift, yet the rows without Shift, or with Ctrl+Shift, expect no
    // request, so the modifiers at the press are what count.
    QTest::mousePress(fixture.bar(), Qt::LeftButton, modifiers, start);

    // The distance is split over both axes, as the Manhattan length counts.
    const int dx = distance / 2;
    // For example, a distance of 11 gives dx = 5 and a move of (5, 6), whose Manhattan length is
    // 11.
    moveWithLeftButton(fixture.bar(), start + QPoint(dx, distance - dx));

    QCOMPARE(barSpy.count(), requested ? 1 : 0);
    QCOMPARE(widgetSpy.count(), requested ? 1 : 0);
    if (requested) {
        // The widget passes on the bar's request with the index of the pressed tab.
        QCOMPARE(widgetSpy.at(0).at(0).toInt(), 1);

        // One request per press.
        moveWithLeftButton(fixture.bar(), start + QPoint(3 * distance, 0));
        QCOMPARE(widgetSpy.count(), 1);
    }

    // The release ends the press so that the fixture is torn down without a pending drag.
    QTest::mouseRelease(fixture.bar(), Qt::LeftButton, modifiers, start);
}

void TestTabs::releaseClearsPendingDrag()
{
    Fixture fixture(3);
    QSignalSpy spy(&fixture.tabWidget, &TabWidget::tabDragRequested);

    const QPoint start = fixture.tabCenter(1);
    // A Shift press with a one-pixel move stays under the threshold. After the release, a
    // button-held move far beyond the distance must not request, because the release forgot the
    // press.
    QTest::mousePress(fixture.bar(), Qt::LeftButton, Qt::ShiftModifier, start);
    moveWithLeftButton(fixture.bar(), start + QPoint(1, 0));
    QTest::mouseRelease(fixture.bar(), Qt::LeftButton, Qt::ShiftModifier, start + QPoint(1, 0));

    moveWithLeftButton(fixture.bar(), start + QPoint(4 * QApplication::startDragDistance(), 0));
    QCOMPARE(spy.count(), 0);
}

void TestTabs::contextMenuRequests()
{
    Fixture fixture(3);
    QSignalSpy spy(&fixture.tabWidget, &TabWidget::tabContextMenuRequested);

    const QPoint pos = fixture.tabCenter(2);
    // The request carries the global position of the event and the index of the tab under it.
    QContextMenuEvent onTab(QContextMenuEvent::Mouse, pos, fixture.bar()->mapToGlobal(pos));
    QCoreApplication::sendEvent(fixture.bar(), &onTab);

    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toPoint(), fixture.bar()->mapToGlobal(pos));
    QCOMPARE(spy.at(0).at(1).toInt(), 2);

    const QPoint pastTabs = fixture.bar()->tabRect(2).topRight() + QPoint(20, 2);
    QContextMenuEvent offTabs(QContextMenuEvent::Mouse, pastTabs,
                              fixture.bar()->mapToGlobal(pastTabs));
    // A context menu beyond the last tab produces no request.
    QCoreApplication::sendEvent(fixture.bar(), &offTabs);
    QCOMPARE(spy.count(), 1);
}

void TestTabs::spreadTabs_data()
{
    QTest::addColumn<QTabWidget::TabPosition>("position");
    QTest::addColumn<bool>("spread");

    QTest::newRow("north, spread") << QTabWidget::North << true;
    QTest::newRow("north, not spread") << QTabWidget::North << false;
    QTest::newRow("west, spread") << QTabWidget::West << true;
    QTest::newRow("west, not spread") << QTabWidget::West << false;
}

void TestTabs::spreadTabs()
{
    QFETCH(QTabWidget::TabPosition, position);
    QFETCH(bool, spread);

    // West and East bars run vertically, so a tab's length is its height and its breadth is its
    // width there.
    const bool vertical = position == QTabWidget::West || position == QTabWidget::East;
    const auto length = [vertical](QSize size) {
        return vertical ? size.height() : size.width();
    };
    const auto breadth = [vertical](QSize size) {
        return vertical ? size.width() : size.height();
    };

    // The bar asks its parent for the flag; it need not be the tab widget's own bar.
    TabWidget tabWidget;
    tabWidget.setSpreadTabs(spread);
    // This bar is a child of the widget but not installed as its bar.
    ProbeTabBar bar(&tabWidget);
    bar.setShape(vertical ? QTabBar::RoundedWest : QTabBar::RoundedNorth);
    bar.addTab("a");
    bar.addTab("b");
    bar.addTab("a rather long title");

    // At a length of 30 the share of each tab is only 10, below the natural length of the tabs, so
    // these hints are the natural sizes whether or not the tabs are spread.
    bar.resize(vertical ? QSize(40, 30) : QSize(30, 40));
    const QSize shortNatural = bar.tabSizeHint(0);
    const QSize longNatural = bar.tabSizeHint(2);

    // At 900 the share is 300. The first check makes sure spreading visibly lengthens the short
    // tab. The second makes sure that at 30 the long tab was measured at its own size rather than
    // at the 10-point share.
    bar.resize(vertical ? QSize(40, 900) : QSize(900, 40));
    const int share = 900 / 3;
    QVERIFY(length(shortNatural) < share);
    QVERIFY(length(longNatural) > 30 / 3);

    QCOMPARE(length(bar.tabSizeHint(0)), spread ? share : length(shortNatural));
    // Spreading changes only the length; the breadth stays the natural one.
    QCOMPARE(breadth(bar.tabSizeHint(0)), breadth(shortNatural));

    // Never shorter than the tab needs.
    bar.resize(vertical ? QSize(40, 30) : QSize(30, 40));
    // The long tab, spread over a bar too short for it, reports exactly its natural size.
    QCOMPARE(bar.tabSizeHint(2), longNatural);
}

void TestTabs::spreadTabsLaysOutAgain()
{
    Fixture fixture(2);
    const int barWidth = fixture.bar()->width();
    QVERIFY(fixture.bar()->tabRect(0).width() < barWidth / 2);

    // Setting the flag alone, with no resize, must lay the bar out again: each of the two tabs
    // then takes half of the bar's width.
    fixture.tabWidget.setSpreadTabs(true);

    QCOMPARE(fixture.bar()->tabRect(0).width(), barWidth / 2);
}

ZELMORA_TEST_MAIN(TestTabs)
#include "tst_tabs.moc"
