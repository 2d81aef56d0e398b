/*
 * Checks the browser tab bar's add square and how the tab widget keeps its list of open files.
 * ProbeTabBar exposes the protected size hints and records the last repainted region. sendMouse
 * delivers raw pointer events synchronously, pluginPage builds page widgets that carry a source
 * path property, and pixelAt samples a fresh rendering. addButtonRect gives the square's geometry
 * at any time, but plusRect stays null until the bar has painted, and presses only count against
 * that painted rect. The closing tests add tabs and paths separately, then check that closing a
 * tab drops only the path its widget carries.
 */
#include "main/browsertabbar.h"
#include "main/browsertabwidget.h"
#include "main/documenttabwidget.h"
#include "tests/support/testenvironment.h"
#include "tests/support/trytimeout.h"

#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPointer>
#include <QSignalSpy>

namespace {

// Expected fill of the square when the pointer is elsewhere; grabbed pixels are compared against
// it exactly.
const QColor squareColour(0xe6, 0xe6, 0xe6);
const QColor hoveredSquareColour(0xE7, 0xED, 0xF3);

// Opens the protected size hint and remembers what was last repainted.
class ProbeTabBar : public BrowserTabBar
{
public:
    using BrowserTabBar::tabSizeHint;

    // Calls QTabBar's own hint and bypasses BrowserTabBar's override, so the tests get the
    // unclamped tab height to size the bar from.
    QSize baseTabSizeHint(int index) const { return QTabBar::tabSizeHint(index); }
    QRect lastPaintedRect() const { return m_lastPaintedRect; }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // Recorded before delegating, so the hover test can wait until a repaint covering the
        // square has actually happened.
        m_lastPaintedRect = event->rect();
        BrowserTabBar::paintEvent(event);
    }

private:
    QRect m_lastPaintedRect;
};

void sendMouse(QWidget* target, QEvent::Type type, const QPoint& position, Qt::MouseButton button)
{
    // Only a press reports the button as held; a release or a move reports no button down, as Qt
    // expects once a button is up.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? button : Qt::NoButton;
    QMouseEvent event(type, QPointF(position), QPointF(target->mapToGlobal(position)), button,
                      buttons, Qt::NoModifier);
    // sendEvent delivers at once, so the checks on the following lines already see the effect.
    QApplication::sendEvent(target, &event);
}

// A plug-in's document widget, which carries its path in a dynamic property.
QWidget* pluginPage(const QString& sourcePath)
{
    auto* const page = new QWidget;
    // An empty path leaves the property unset, which the "no source path" row uses for a page that
    // matches no file.
    if (!sourcePath.isEmpty()) {
        page->setProperty("sourceFilePath", sourcePath);
    }
    return page;
}

QColor pixelAt(QWidget* widget, const QPoint& position)
{
    // grab renders the widget now, so the colour reflects the current hover state rather than a
    // pending paint.
    return widget->grab().toImage().pixelColor(position);
}

} // namespace

class TestBrowserTabWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void squareSitsInsideAnEmptyBar();
    void squareFollowsTheLastTab();
    void pressCountsOnlyOnTheSquareAsLastPainted();
    void clickOnTheSquareAsksForFiles();
    void hoverRepaintsTheSquare();
    void tabsShareTheBarWithinLimits_data();
    void tabsShareTheBarWithinLimits();
    void closeButtonImageIsBundled();

    void addOpenFileSkipsExactDuplicates_data();
    void addOpenFileSkipsExactDuplicates();
    void closingATabForgetsItsPath_data();
    void closingATabForgetsItsPath();
    void closingTheLastTabReportsAfterItsWidgetIsGone();
    void closingADocumentTabWithoutSourceKeepsTheList();
};

void TestBrowserTabWidget::initTestCase()
{
    // The shell's resources live in a static library; the application starts them the same way.
    Q_INIT_RESOURCE(shell);
}

void TestBrowserTabWidget::squareSitsInsideAnEmptyBar()
{
    BrowserTabBar bar;
    bar.resize(300, 40);

    // With no tabs the square sits at the bar's start, centred in the 40-pixel height: (40 − 30) /
    // 2 = 5.
    QCOMPARE(bar.addButtonRect(), QRect(5, 5, 30, 30));
    // addButtonRect comes from the layout, but plusRect is set only by painting, so it is still
    // null here.
    QVERIFY(bar.plusRect().isNull());

    const QImage painted = bar.grab().toImage();
    QCOMPARE(bar.plusRect(), QRect(5, 5, 30, 30));
    // Pixel (7, 7) is two pixels inside the square's corner, clear of the glyph in its middle.
    QCOMPARE(painted.pixelColor(7, 7), squareColour);
    // The centre must be at least 60 grey levels darker than the fill, which shows that a glyph is
    // drawn there.
    QVERIFY(qGray(painted.pixel(bar.plusRect().center())) < qGray(squareColour.rgb()) - 60);
}

void TestBrowserTabWidget::squareFollowsTheLastTab()
{
    BrowserTabWidget tabs;
    tabs.resize(800, 300);
    tabs.addTab(pluginPage(QString()), QStringLiteral("first.djvu"));
    tabs.addTab(pluginPage(QString()), QStringLiteral("second.djvu"));
    tabs.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tabs));

    BrowserTabBar* const bar = tabs.browserTabBar();
    QCOMPARE(tabs.tabBar(), bar);
    const QRect last = bar->tabRect(1);
    const QRect square = bar->addButtonRect();
    // left + width is one past the last tab's right edge, so the square touches that tab without
    // overlapping it.
    QCOMPARE(square.left(), last.left() + last.width());
    QCOMPARE(square.top(), (bar->height() - last.height()) / 2);
    // As wide as a tab is tall, and one pixel less in height.
    QCOMPARE(square.size(), QSize(last.height(), last.height() - 1));
    QVERIFY(!square.intersects(bar->tabRect(0)));
    QVERIFY(square.right() < bar->width());

    // plusRect appears only after the shown window paints, which may come later than exposure,
    // hence the retry.
    QTRY_COMPARE_WITH_TIMEOUT(bar->plusRect(), square, zelmora::Test::tryTimeoutMs);
    QCOMPARE(pixelAt(bar, square.topLeft() + QPoint(2, 2)), squareColour);
}

void TestBrowserTabWidget::pressCountsOnlyOnTheSquareAsLastPainted()
{
    BrowserTabBar bar;
    bar.resize(300, 40);
    const QSignalSpy requested(&bar, &BrowserTabBar::addTabRequested);
    const QPoint inside = bar.addButtonRect().center();

    // Nothing has been painted yet, so the press is the tab bar's own.
    sendMouse(&bar, QEvent::MouseButtonPress, inside, Qt::LeftButton);
    sendMouse(&bar, QEvent::MouseButtonRelease, inside, Qt::LeftButton);
    QCOMPARE(requested.count(), 0);

    // After this paint, plusRect matches the square, so presses on it now count.
    bar.grab();
    sendMouse(&bar, QEvent::MouseButtonPress, inside, Qt::RightButton);
    // (200, 20) lies right of the square, which spans x 5 to 34 in this bar.
    sendMouse(&bar, QEvent::MouseButtonPress, QPoint(200, 20), Qt::LeftButton);
    QCOMPARE(requested.count(), 0);

    // The signal fires on the press itself; no release is sent.
    sendMouse(&bar, QEvent::MouseButtonPress, inside, Qt::LeftButton);
    QCOMPARE(requested.count(), 1);
}

void TestBrowserTabWidget::clickOnTheSquareAsksForFiles()
{
    BrowserTabWidget tabs;
    tabs.resize(600, 300);
    tabs.addTab(pluginPage(QString()), QStringLiteral("first.djvu"));
    const QSignalSpy clicked(&tabs, &BrowserTabWidget::addFileClicked);
    tabs.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tabs));
    BrowserTabBar* const bar = tabs.browserTabBar();
    // A click before the first paint would meet a null plusRect and emit nothing.
    QTRY_VERIFY_WITH_TIMEOUT(!bar->plusRect().isNull(), zelmora::Test::tryTimeoutMs);

    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->plusRect().center());

    QCOMPARE(clicked.count(), 1);
    // The signal only asks for files: the widget adds no tab by itself and keeps the current one.
    QCOMPARE(tabs.count(), 1);
    QCOMPARE(tabs.currentIndex(), 0);
}

void TestBrowserTabWidget::hoverRepaintsTheSquare()
{
    ProbeTabBar bar;
    bar.resize(300, 40);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    const QRect square = bar.addButtonRect();
    const QPoint corner = square.topLeft() + QPoint(2, 2);

    sendMouse(&bar, QEvent::MouseMove, QPoint(200, 20), Qt::NoButton);
    QVERIFY(!bar.isAddButtonHovered());

    sendMouse(&bar, QEvent::MouseMove, square.center(), Qt::NoButton);
    QVERIFY(bar.isAddButtonHovered());
    // Hovering schedules a repaint of the square, and the grab below is only meaningful once it
    // has happened.
    QTRY_VERIFY_WITH_TIMEOUT(bar.lastPaintedRect().contains(square), zelmora::Test::tryTimeoutMs);
    QCOMPARE(pixelAt(&bar, corner), hoveredSquareColour);

    sendMouse(&bar, QEvent::MouseMove, QPoint(200, 20), Qt::NoButton);
    QVERIFY(!bar.isAddButtonHovered());
    QCOMPARE(pixelAt(&bar, corner), squareColour);

    sendMouse(&bar, QEvent::MouseMove, square.center(), Qt::NoButton);
    QVERIFY(bar.isAddButtonHovered());
    // A Leave event, as when the pointer exits the window straight from the square, clears the
    // hover without any move over the bar.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&bar, &leave);
    QVERIFY(!bar.isAddButtonHovered());
    QCOMPARE(pixelAt(&bar, corner), squareColour);
}

void TestBrowserTabWidget::tabsShareTheBarWithinLimits_data()
{
    // The bar is as wide as one tab height plus tabs × share + spare pixels.
    QTest::addColumn<int>("tabs");
    QTest::addColumn<int>("share");
    QTest::addColumn<int>("spare");
    QTest::addColumn<int>("width");

    // Three tabs share 302 pixels: each gets 100, and the 2 left over go to no tab.
    QTest::newRow("remainder dropped") << 3 << 100 << 2 << 100;
    QTest::newRow("exactly the widest") << 2 << 180 << 1 << 180;
    // A share of 1500 is clamped to the 180-pixel maximum.
    QTest::newRow("one tab in a wide bar") << 1 << 1500 << 0 << 180;
    QTest::newRow("exactly the narrowest") << 4 << 18 << 3 << 18;
    // A share of 2 pixels is raised to the 18-pixel minimum.
    QTest::newRow("very many tabs") << 120 << 2 << 0 << 18;
}

void TestBrowserTabWidget::tabsShareTheBarWithinLimits()
{
    QFETCH(int, tabs);
    QFETCH(int, share);
    QFETCH(int, spare);
    QFETCH(int, width);

    ProbeTabBar bar;
    for (int i = 0; i < tabs; ++i) {
        bar.addTab(QStringLiteral("document %1.djvu").arg(i));
    }
    // The unclamped height of tab 0 is the part of the bar's width that is not shared among the
    // tabs.
    const QSize base = bar.baseTabSizeHint(0);
    bar.resize(base.height() + tabs * share + spare, 40);

    QCOMPARE(bar.tabSizeHint(0), QSize(width, base.height()));
    // The last tab gets the same width as the first, so no tab receives the leftover pixels.
    QCOMPARE(bar.tabSizeHint(tabs - 1).width(), width);
}

void TestBrowserTabWidget::closeButtonImageIsBundled()
{
    // Read from the resource registered in initTestCase; if it were missing, the image would be
    // null and the size check would fail.
    const QImage image(QStringLiteral(":/img/icons8-close-24.png"));

    QCOMPARE(image.size(), QSize(24, 24));
    QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
    QCOMPARE(image.pixelColor(12, 12).alpha(), 255);
}

void TestBrowserTabWidget::addOpenFileSkipsExactDuplicates_data()
{
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QStringList>("listed");

    QTest::newRow("in order") << QStringList {"/docs/b.djvu", "/docs/a.djvu"}
                              << QStringList {"/docs/b.djvu", "/docs/a.djvu"};
    QTest::newRow("same path twice")
        << QStringList {"/docs/a.djvu", "/docs/a.djvu"} << QStringList {"/docs/a.djvu"};
    // Paths are compared case-sensitively, so both spellings stay.
    QTest::newRow("differs in case") << QStringList {"/docs/a.djvu", "/docs/A.djvu"}
                                     << QStringList {"/docs/a.djvu", "/docs/A.djvu"};
}

void TestBrowserTabWidget::addOpenFileSkipsExactDuplicates()
{
    QFETCH(QStringList, added);
    QFETCH(QStringList, listed);

    BrowserTabWidget tabs;
    for (const QString& path : added) {
        tabs.addOpenFile(path);
    }

    QCOMPARE(tabs.openFiles(), listed);
}

void TestBrowserTabWidget::closingATabForgetsItsPath_data()
{
    // One tab per entry of "sources"; an empty source is a widget without a path.
    QTest::addColumn<QStringList>("sources");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("remaining");

    QTest::newRow("first of two") << QStringList {"/docs/a.djvu", "/docs/b.djvu"}
                                  << QStringList {"/docs/a.djvu", "/docs/b.djvu"} << 0
                                  << QStringList {"/docs/b.djvu"};
    QTest::newRow("second of two")
        << QStringList {"/docs/a.djvu", "/docs/b.djvu"}
        << QStringList {"/docs/a.djvu", "/docs/b.djvu"} << 1 << QStringList {"/docs/a.djvu"};
    // Tab 0 carries no path, so closing it keeps every listed path, including one that no tab
    // carries.
    QTest::newRow("no source path")
        << QStringList {QString(), "/docs/b.djvu"} << QStringList {"/docs/a.djvu", "/docs/b.djvu"}
        << 0 << QStringList {"/docs/a.djvu", "/docs/b.djvu"};
    // Only the path matching the widget's exact case is removed.
    QTest::newRow("only the exact case")
        << QStringList {"/docs/A.djvu", "/docs/a.djvu"}
        << QStringList {"/docs/A.djvu", "/docs/a.djvu"} << 1 << QStringList {"/docs/A.djvu"};
}

void TestBrowserTabWidget::closingATabForgetsItsPath()
{
    QFETCH(QStringList, sources);
    QFETCH(QStringList, listed);
    QFETCH(int, index);
    QFETCH(QStringList, remaining);

    BrowserTabWidget tabs;
    const QSignalSpy allClosed(&tabs, &BrowserTabWidget::allTabClosed);
    for (const QString& source : sources) {
        tabs.addTab(pluginPage(source), QStringLiteral("document"));
    }
    for (const QString& path : listed) {
        tabs.addOpenFile(path);
    }
    // QPointer becomes null when the widget is deleted, which shows whether closing destroyed it.
    const QPointer<QWidget> closed = tabs.widget(index);

    // Emitting the tab bar's signal runs the same handling as a click on a close button.
    emit tabs.tabBar()->tabCloseRequested(index);

    // The widget is gone without running the event loop, so it was deleted at once rather than
    // deferred.
    QVERIFY(closed.isNull());
    QCOMPARE(tabs.count(), sources.size() - 1);
    QCOMPARE(tabs.openFiles(), remaining);
    QCOMPARE(allClosed.count(), 0);
}

void TestBrowserTabWidget::closingTheLastTabReportsAfterItsWidgetIsGone()
{
    BrowserTabWidget tabs;
    tabs.resize(600, 300);
    tabs.addTab(pluginPage(QStringLiteral("/docs/a.djvu")), QStringLiteral("a.djvu"));
    tabs.addOpenFile(QStringLiteral("/docs/a.djvu"));
    const QPointer<QWidget> page = tabs.widget(0);
    int reports = 0;
    bool pageGoneWhenReported = false;
    // Records the page's state at the moment of the report; checking after the click could not
    // tell the order.
    connect(&tabs, &BrowserTabWidget::allTabClosed, this, [&] {
        ++reports;
        pageGoneWhenReported = page.isNull();
    });
    tabs.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tabs));

    QTabBar* const bar = tabs.tabBar();
    // The style decides which side holds the close button, so both sides are tried.
    QWidget* closeButton = bar->tabButton(0, QTabBar::RightSide);
    if (closeButton == nullptr) {
        closeButton = bar->tabButton(0, QTabBar::LeftSide);
    }
    QVERIFY(closeButton != nullptr);
    QTest::mouseClick(closeButton, Qt::LeftButton);

    QCOMPARE(reports, 1);
    // The page must already be deleted when allTabClosed is reported.
    QVERIFY(pageGoneWhenReported);
    QCOMPARE(tabs.count(), 0);
    QVERIFY(tabs.openFiles().isEmpty());
}

void TestBrowserTabWidget::closingADocumentTabWithoutSourceKeepsTheList()
{
    BrowserTabWidget tabs;
    const QSignalSpy allClosed(&tabs, &BrowserTabWidget::allTabClosed);
    // Nothing is opened, so the tab knows no source path yet.
    tabs.addTab(new DocumentTabWidget, QStringLiteral("document"));
    tabs.addOpenFile(QStringLiteral("/docs/a.djvu"));
    const QPointer<QWidget> closed = tabs.widget(0);

    // Calls the slot directly, without going through the tab bar.
    tabs.onTabCloseRequested(0);

    QVERIFY(closed.isNull());
    QCOMPARE(tabs.openFiles(), QStringList {QStringLiteral("/docs/a.djvu")});
    // No tab remains, so the all-closed signal fires although no path was removed.
    QCOMPARE(allClosed.count(), 1);
}

ZELMORA_TEST_MAIN(TestBrowserTabWidget)
#include "tst_browsertabwidget.moc"
