/*
 * Tests for three widgets. ToolTipMenu shows an action's tool tip on a tool-tip event only when
 * the action carries data, and hides a shown tip on any later event. ProxyStyle can force
 * scrollable menus while passing other hints through to its base style. Splitter emits
 * currentWidgetChanged with the part that contains the newly focused widget.
 */
#include "tests/support/testenvironment.h"
#include "tests/support/trytimeout.h"
#include "viewer/widgets/proxystyle.h"
#include "viewer/widgets/splitter.h"
#include "viewer/widgets/tooltipmenu.h"

#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QToolTip>

using namespace zelmora;

class TestWidgets : public QObject
{
    Q_OBJECT

private slots:
    void toolTipMenuShowsActionToolTip();

    void proxyStyleScrollableMenus();

    void splitterTracksFocus();
};

void TestWidgets::toolTipMenuShowsActionToolTip()
{
    ToolTipMenu menu;
    QAction* const withData = menu.addAction("With data");
    withData->setData(42);
    withData->setToolTip("The tool tip with data");
    QAction* const withoutData = menu.addAction("Without data");
    withoutData->setToolTip("The tool tip without data");

    menu.popup(QPoint(100, 100));
    QVERIFY(QTest::qWaitForWindowExposed(&menu));

    // The action is made active first, then the tool-tip event is sent at the centre of its
    // rectangle.
    const auto sendToolTipEvent = [&menu](QAction* action) {
        menu.setActiveAction(action);
        const QPoint pos = menu.actionGeometry(action).center();
        QHelpEvent event(QEvent::ToolTip, pos, menu.mapToGlobal(pos));
        QCoreApplication::sendEvent(&menu, &event);
    };

    sendToolTipEvent(withData);
    QVERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), QString("The tool tip with data"));

    sendToolTipEvent(withoutData);
    // For the action without data the tip doesn't show its text, and the tip shown before is
    // hidden.
    QCOMPARE_NE(QToolTip::text(), QString("The tool tip without data"));
    QTRY_VERIFY_WITH_TIMEOUT(!QToolTip::isVisible(), zelmora::Test::tryTimeoutMs);

    // Any other event hides a shown tool tip as well.
    sendToolTipEvent(withData);
    QVERIFY(QToolTip::isVisible());
    // QEvent::User stands for any event that is not a tool-tip event.
    QEvent other(QEvent::User);
    QCoreApplication::sendEvent(&menu, &other);
    QTRY_VERIFY_WITH_TIMEOUT(!QToolTip::isVisible(), zelmora::Test::tryTimeoutMs);
}

void TestWidgets::proxyStyleScrollableMenus()
{
    ProxyStyle style;
    QVERIFY(style.baseStyle() != nullptr);
    const int baseScrollable = style.baseStyle()->styleHint(QStyle::SH_Menu_Scrollable);
    const int baseDelay = style.baseStyle()->styleHint(QStyle::SH_ToolTip_WakeUpDelay);

    // Until it is forced, the hint comes from the base style; turning it off later restores the
    // base value, not 0.
    QCOMPARE(style.styleHint(QStyle::SH_Menu_Scrollable), baseScrollable);

    style.setScrollableMenus(true);
    QCOMPARE(style.styleHint(QStyle::SH_Menu_Scrollable), 1);
    QCOMPARE(style.styleHint(QStyle::SH_ToolTip_WakeUpDelay), baseDelay);

    style.setScrollableMenus(false);
    QCOMPARE(style.styleHint(QStyle::SH_Menu_Scrollable), baseScrollable);
}

void TestWidgets::splitterTracksFocus()
{
    // A window with a splitter of three parts, the last a container, and an edit beside it.
    QWidget window;
    auto* const layout = new QHBoxLayout(&window);
    auto* const splitter = new Splitter(Qt::Horizontal);
    layout->addWidget(splitter);
    auto* const outside = new QLineEdit;
    layout->addWidget(outside);

    auto* const first = new QLineEdit;
    auto* const second = new QLineEdit;
    auto* const container = new QWidget;
    // Focus in nested must report container, the direct part of the splitter, not nested itself.
    auto* const nested = new QLineEdit(container);
    splitter->addWidget(first);
    splitter->addWidget(second);
    splitter->addWidget(container);

    window.show();
    window.activateWindow();
    // Focus is only given to widgets of an active window, so the test waits for activation before
    // setting any.
    QVERIFY(QTest::qWaitForWindowActive(&window));

    QSignalSpy spy(splitter, &Splitter::currentWidgetChanged);
    const auto focus = [](QWidget* widget) {
        widget->setFocus();
        // Focus changes take effect through the event loop, hence the retrying comparison.
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), widget, zelmora::Test::tryTimeoutMs);
    };

    focus(second);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).value<QWidget*>(), second);

    focus(nested);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(1).at(0).value<QWidget*>(), container);

    // Focus leaving the splitter and coming back to the same part changes nothing.
    focus(outside);
    focus(nested);
    QCOMPARE(spy.count(), 2);

    focus(first);
    QCOMPARE(spy.count(), 3);
    QCOMPARE(spy.at(2).at(0).value<QWidget*>(), first);

    // A handle is a child of the splitter but not one of its parts.
    splitter->on_focusChanged(first, splitter->handle(1));
    QCOMPARE(spy.count(), 3);
}

ZELMORA_TEST_MAIN(TestWidgets)
#include "tst_widgets.moc"
