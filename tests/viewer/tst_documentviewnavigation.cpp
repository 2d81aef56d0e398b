/*
 * Checks how DocumentView moves between pages: direct jumps, the backward and forward history, the
 * next, previous, first and last commands in each layout, which pages page-by-page mode shows, how
 * scrolling changes the current page and how placing the search highlight scrolls without changing
 * it. Each test gets a new shown view on the same 11-page document, saved once in initTestCase and
 * opened in init, so every test starts at page 1 with an empty history. The tests drive the view
 * through its slots or its scroll bar. They check currentPage, the currentPageChanged and
 * canJumpChanged signals and the scene geometry.
 */
#include "tests/support/testenvironment.h"
#include "tests/support/trytimeout.h"
#include "tests/viewer/documentviewprobe.h"
#include "viewer/documentlayout.h"
#include "viewer/documentview.h"
#include "viewer/render/pageitem.h"

#include <cmath>
#include <memory>

#include <QGraphicsRectItem>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>

using namespace zelmora;
using namespace zelmora::Test;

namespace {

// Tolerance for positions given as a share of a page: on a page 1000 pixels high it allows 3
// pixels either way.
constexpr qreal positionTolerance = 0.003;

bool nearlyEqual(qreal a, qreal b, qreal tolerance)
{
    return std::abs(a - b) <= tolerance;
}

QRectF visibleSceneRect(const DocumentView& view)
{
    // Maps the viewport's rectangle into scene coordinates and takes its bounding box, the part of
    // the scene now in sight.
    return view.mapToScene(view.viewport()->rect()).boundingRect();
}

QGraphicsRectItem* highlightItem(const DocumentView& view)
{
    // Returns the first QGraphicsRectItem in the scene's item list, or null when there is none;
    // the highlight test takes it as the search highlight.
    const QList<QGraphicsItem*> items = view.scene()->items();
    for (QGraphicsItem* item : items) {
        if (auto* rectItem = dynamic_cast<QGraphicsRectItem*>(item)) {
            return rectItem;
        }
    }
    return nullptr;
}

} // namespace

// Jumps, the history, the page commands of every layout, page-by-page display, current-page
// tracking while scrolling and the search highlight, on an 800 × 600 view that starts from the
// default modes.
class TestDocumentViewNavigation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void jumpsOutsideTheDocumentDoNothing_data();
    void jumpsOutsideTheDocumentDoNothing();
    void jumpsToThePresentPlaceDoNothing();
    void historyWalksBackAndForth();
    void aTrackedJumpDropsTheFuture();
    void pageCommands_data();
    void pageCommands();

    void pageByPageShowsOnlyTheCurrentRow_data();
    void pageByPageShowsOnlyTheCurrentRow();
    void twoPageRowsStandSideBySide();
    void scrollingMakesTheDominantPageCurrent_data();
    void scrollingMakesTheDominantPageCurrent();
    void scrollingInPageByPageModeKeepsThePage();

    void placingTheHighlightKeepsTheCurrentPage();

private:
    QTemporaryDir m_folder;
    QString m_path;
    std::unique_ptr<DocumentView> m_view;
};

void TestDocumentViewNavigation::initTestCase()
{
    QVERIFY(m_folder.isValid());
    m_path = saveNavigationPdf(m_folder.path());
    QVERIFY(!m_path.isEmpty());
}

void TestDocumentViewNavigation::init()
{
    m_view = openShownView(m_path);
    QVERIFY(m_view);
    // Every test starts on page 1 with an empty history.
    QCOMPARE(m_view->currentPage(), 1);
}

void TestDocumentViewNavigation::cleanup()
{
    m_view.reset();
}

void TestDocumentViewNavigation::jumpsOutsideTheDocumentDoNothing_data()
{
    QTest::addColumn<int>("page");

    // Zero, 12 past the 11 pages and a negative number are all refused.
    QTest::newRow("zero") << 0;
    QTest::newRow("one past the end") << 12;
    QTest::newRow("negative") << -3;
}

void TestDocumentViewNavigation::jumpsOutsideTheDocumentDoNothing()
{
    QFETCH(int, page);

    DocumentView& view = *m_view;
    // Untracked, so the history stays empty and canJumpBackward is still false at the end.
    view.jumpToPage(3, false, 0.0, 0.25);
    const int scrollValue = view.verticalScrollBar()->value();
    QSignalSpy pageChanged(&view, &DocumentView::currentPageChanged);
    QSignalSpy canJumpChanged(&view, &DocumentView::canJumpChanged);

    view.jumpToPage(page);
    // Both the default form and a tracked jump with offsets are ignored: no scroll, no signal, no
    // history entry.
    view.jumpToPage(page, true, 0.5, 0.5);

    QCOMPARE(view.currentPage(), 3);
    QCOMPARE(view.verticalScrollBar()->value(), scrollValue);
    QCOMPARE(pageChanged.count(), 0);
    QCOMPARE(canJumpChanged.count(), 0);
    QVERIFY(!view.canJumpBackward());
}

void TestDocumentViewNavigation::jumpsToThePresentPlaceDoNothing()
{
    DocumentView& view = *m_view;
    QSignalSpy pageChanged(&view, &DocumentView::currentPageChanged);
    QSignalSpy canJumpChanged(&view, &DocumentView::canJumpChanged);

    view.jumpToPage(1);
    // Page 1 with offsets of 0.005 and 0.008 still counts as the present place, so neither jump
    // emits or records history.
    view.jumpToPage(1, true, 0.005, 0.008);
    QCOMPARE(pageChanged.count(), 0);
    QCOMPARE(canJumpChanged.count(), 0);
    QVERIFY(!view.canJumpBackward());

    // A move to 0.3 within page 1 is a real jump: currentPageChanged fires although the number
    // stays 1, and the start enters the history.
    view.jumpToPage(1, true, 0.0, 0.3);
    QCOMPARE(pageChanged.count(), 1);
    QVERIFY(view.canJumpBackward());
    QVERIFY(nearlyEqual(viewPosition(view, 1).y(), 0.3, positionTolerance));

    // A page that stands for the current row is the present place too.
    view.setLayoutMode(MultiplePagesMode);
    view.jumpToPage(4, false, 0.0, 0.0);
    pageChanged.clear();
    canJumpChanged.clear();
    // Page 5 belongs to the row headed by page 4, so the tracked jump stays on 4 and emits
    // nothing.
    view.jumpToPage(5, true, 0.0, 0.0);
    QCOMPARE(view.currentPage(), 4);
    QCOMPARE(pageChanged.count(), 0);
    QCOMPARE(canJumpChanged.count(), 0);
}

void TestDocumentViewNavigation::historyWalksBackAndForth()
{
    DocumentView& view = *m_view;
    // Page 1's place on opening; pages 1 and 3, reached without offsets, come back to this same
    // share of their height.
    const QPointF start = viewPosition(view, 1);
    QSignalSpy pageChanged(&view, &DocumentView::currentPageChanged);
    QSignalSpy canJumpChanged(&view, &DocumentView::canJumpChanged);

    view.jumpToPage(3);
    view.jumpToPage(6, true, 0.0, 0.4);
    view.jumpToPage(9, true, 0.0, 0.25);
    QCOMPARE(view.currentPage(), 9);
    // Each tracked jump emits canJumpChanged with backward possible and forward not, even when
    // that pair has not changed.
    QCOMPARE(canJumpChanged.count(), 3);
    for (const QList<QVariant>& arguments : std::as_const(canJumpChanged)) {
        QCOMPARE(arguments, (QList<QVariant> {true, false}));
    }
    QCOMPARE(pageChanged.constLast(), (QList<QVariant> {9, true}));

    struct Stop
    {
        int page;
        qreal top;
    };
    // Each step back restores the page and its position, reports false as second argument and
    // emits canJumpChanged once.
    const QList<Stop> backward {{6, 0.4}, {3, start.y()}, {1, start.y()}};
    for (const Stop& stop : backward) {
        canJumpChanged.clear();
        view.jumpBackward();
        QCOMPARE(view.currentPage(), stop.page);
        QVERIFY(nearlyEqual(viewPosition(view, stop.page).y(), stop.top, positionTolerance));
        QCOMPARE(pageChanged.constLast(), (QList<QVariant> {stop.page, false}));
        QCOMPARE(canJumpChanged.count(), 1);
    }
    // At the start of the history only forward is possible.
    QCOMPARE(canJumpChanged.constLast(), (QList<QVariant> {false, true}));
    QVERIFY(!view.canJumpBackward());
    QVERIFY(view.canJumpForward());
    QVERIFY(nearlyEqual(viewPosition(view, 1).x(), start.x(), positionTolerance));

    canJumpChanged.clear();
    // A step back past the start changes nothing and emits nothing.
    view.jumpBackward();
    QCOMPARE(canJumpChanged.count(), 0);
    QCOMPARE(view.currentPage(), 1);

    // Forward retraces the same stops with their positions.
    const QList<Stop> forward {{3, start.y()}, {6, 0.4}, {9, 0.25}};
    for (const Stop& stop : forward) {
        view.jumpForward();
        QCOMPARE(view.currentPage(), stop.page);
        QVERIFY(nearlyEqual(viewPosition(view, stop.page).y(), stop.top, positionTolerance));
    }
    QCOMPARE(canJumpChanged.constLast(), (QList<QVariant> {true, false}));
    QVERIFY(!view.canJumpForward());

    canJumpChanged.clear();
    // A step forward past the end changes nothing and emits nothing.
    view.jumpForward();
    QCOMPARE(canJumpChanged.count(), 0);
    QCOMPARE(view.currentPage(), 9);
}

void TestDocumentViewNavigation::aTrackedJumpDropsTheFuture()
{
    DocumentView& view = *m_view;
    // History 1 → 4 → 7, then back to 4 leaves 7 ahead.
    view.jumpToPage(4);
    view.jumpToPage(7);
    view.jumpBackward();
    QVERIFY(view.canJumpForward());
    QSignalSpy canJumpChanged(&view, &DocumentView::canJumpChanged);

    // A new tracked jump from 4 drops 7 ahead; back now goes to 4, then to 1.
    view.jumpToPage(2);

    QCOMPARE(canJumpChanged.count(), 1);
    QCOMPARE(canJumpChanged.at(0), (QList<QVariant> {true, false}));
    QVERIFY(!view.canJumpForward());
    view.jumpBackward();
    QCOMPARE(view.currentPage(), 4);
    view.jumpBackward();
    QCOMPARE(view.currentPage(), 1);
    QVERIFY(!view.canJumpBackward());
}

void TestDocumentViewNavigation::pageCommands_data()
{
    QTest::addColumn<LayoutMode>("layout");
    QTest::addColumn<bool>("continuous");
    QTest::addColumn<QStringList>("steps");

    // Each step is a command word and the page expected after it; a command at the document's edge
    // expects the page it started on.
    const QStringList single {"next 2",  "next 3",      "previous 2", "last 11",
                              "next 11", "previous 10", "first 1",    "previous 1"};
    // Two-page rows are 1–2 through 9–10 and 11 alone, so next and previous move between row
    // heads.
    const QStringList twoPages {"next 3",  "next 5",     "previous 3", "previous 1",
                                "last 11", "previous 9", "next 11",    "first 1"};
    // With the cover page 1 stands alone and rows are 2–3 through 10–11; last gives 11, yet
    // previous from there gives 8 and next then gives 10.
    const QStringList cover {"next 2",  "next 4",     "previous 2", "previous 1",
                             "last 11", "previous 8", "next 10",    "first 1"};
    // Three per row: rows 1–3, 4–6, 7–9 and 10–11, and last gives 10.
    const QStringList multiple {"next 4",  "next 7",     "previous 4", "last 10",
                                "next 10", "previous 7", "first 1"};

    QTest::newRow("single page") << SinglePageMode << false << single;
    QTest::newRow("single page, continuous") << SinglePageMode << true << single;
    QTest::newRow("two pages") << TwoPagesMode << false << twoPages;
    QTest::newRow("two pages, continuous") << TwoPagesMode << true << twoPages;
    QTest::newRow("cover page") << TwoPagesWithCoverPageMode << false << cover;
    QTest::newRow("three per row, continuous") << MultiplePagesMode << true << multiple;
}

void TestDocumentViewNavigation::pageCommands()
{
    QFETCH(LayoutMode, layout);
    QFETCH(bool, continuous);
    QFETCH(QStringList, steps);

    DocumentView& view = *m_view;
    view.setLayoutMode(layout);
    view.setContinuousMode(continuous);
    QSignalSpy pageChanged(&view, &DocumentView::currentPageChanged);

    for (const QString& step : std::as_const(steps)) {
        const QString command = step.section(QLatin1Char(' '), 0, 0);
        const int expected = step.section(QLatin1Char(' '), 1, 1).toInt();
        const int before = view.currentPage();
        pageChanged.clear();
        // Any word other than next, previous or first runs lastPage.
        if (command == QLatin1String("next")) {
            view.nextPage();
        } else if (command == QLatin1String("previous")) {
            view.previousPage();
        } else if (command == QLatin1String("first")) {
            view.firstPage();
        } else {
            view.lastPage();
        }
        QVERIFY2(view.currentPage() == expected,
                 qPrintable(step + QStringLiteral(" gave %1").arg(view.currentPage())));
        // No signal when the page stays; otherwise one, carrying the new page and true.
        QCOMPARE(pageChanged.count(), expected == before ? 0 : 1);
        if (expected != before) {
            QCOMPARE(pageChanged.at(0), (QList<QVariant> {expected, true}));
        }
    }
}

void TestDocumentViewNavigation::pageByPageShowsOnlyTheCurrentRow_data()
{
    QTest::addColumn<LayoutMode>("layout");
    QTest::addColumn<int>("page");
    QTest::addColumn<QList<int>>("shown");

    // Each row lists the pages page-by-page mode should show for the requested page; page 11
    // stands alone in two-page mode and page 1 alone in cover mode.
    QTest::newRow("single page") << SinglePageMode << 5 << QList<int> {5};
    QTest::newRow("landscape page") << SinglePageMode << 11 << QList<int> {11};
    QTest::newRow("two pages, right page") << TwoPagesMode << 6 << QList<int> {5, 6};
    QTest::newRow("two pages, lone last page") << TwoPagesMode << 11 << QList<int> {11};
    QTest::newRow("cover alone") << TwoPagesWithCoverPageMode << 1 << QList<int> {1};
    QTest::newRow("after the cover") << TwoPagesWithCoverPageMode << 3 << QList<int> {2, 3};
    QTest::newRow("three per row") << MultiplePagesMode << 8 << QList<int> {7, 8, 9};
}

void TestDocumentViewNavigation::pageByPageShowsOnlyTheCurrentRow()
{
    QFETCH(LayoutMode, layout);
    QFETCH(int, page);
    QFETCH(QList<int>, shown);

    DocumentView& view = *m_view;
    view.setLayoutMode(layout);
    view.jumpToPage(page);

    // The requested page is the target, also where another page stands for its row.
    QVERIFY(nearlyEqual(viewPosition(view, page).x(), 0.0, positionTolerance));
    QVERIFY(nearlyEqual(viewPosition(view, page).y(), 0.0, positionTolerance));

    const QList<PageItem*> items = pageItems(view);
    for (const PageItem* item : items) {
        QVERIFY2(item->isVisible() == shown.contains(item->index() + 1),
                 qPrintable(QStringLiteral("page %1").arg(item->index() + 1)));
    }

    const qreal spacing = 5.0;
    // The row's rect comes from its last shown page, which shares the row's top.
    const QRectF row = items.at(shown.constLast() - 1)->sceneBoundingRect();
    const QRectF sceneRect = view.scene()->sceneRect();
    // The view's scene rect narrows to the current row: the full scene width, from one spacing
    // above the row to one spacing below.
    QCOMPARE(view.sceneRect(),
             QRectF(sceneRect.left(), row.top() - spacing, sceneRect.width(),
                    row.height() + 2.0 * spacing));

    // The vertical range starts at the row's upper spacing and ends at its lower spacing.
    // QGraphicsView sets the range aside for a horizontal bar as thick as the style's extent,
    // which the view's style sheet draws thinner: that difference may show below the row.
    QCoreApplication::processEvents();
    QScrollBar* bar = view.verticalScrollBar();
    // The range starts at the narrowed rect's top, truncated by int().
    QCOMPARE(bar->minimum(), int(view.sceneRect().top()));
    // Scrolled to the end, the whole row is in sight, and the visible area reaches at most one
    // scroll bar extent past the rect's bottom.
    bar->setValue(bar->maximum());
    const QRectF visible = visibleSceneRect(view);
    QVERIFY(visible.bottom() >= row.bottom());
    const int extent = view.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &view);
    QVERIFY2(visible.bottom() <= view.sceneRect().bottom() + extent,
             qPrintable(QStringLiteral("%1 below %2").arg(visible.bottom()).arg(row.bottom())));
}

void TestDocumentViewNavigation::twoPageRowsStandSideBySide()
{
    DocumentView& view = *m_view;
    view.setContinuousMode(true);
    view.setLayoutMode(TwoPagesMode);

    const qreal spacing = 5.0;
    const QList<PageItem*> items = pageItems(view);
    qreal top = spacing;
    // Pages 1–10 pair into five rows whose edges sit at −2.5 and 2.5, a 5-pixel gap centred on x =
    // 0; each row starts one spacing below the taller page of the row above.
    for (int index = 0; index < 10; index += 2) {
        const QRectF left = items.at(index)->sceneBoundingRect();
        const QRectF right = items.at(index + 1)->sceneBoundingRect();
        QCOMPARE(left.top(), top);
        QCOMPARE(right.top(), top);
        QCOMPARE(left.right(), -spacing / 2.0);
        QCOMPARE(right.left(), spacing / 2.0);
        top = qMax(left.bottom(), right.bottom()) + spacing;
    }
    // Page 11 alone takes the left place of the last row, and the scene ends one spacing below it.
    const QRectF lone = items.at(10)->sceneBoundingRect();
    QCOMPARE(lone.top(), top);
    QCOMPARE(lone.right(), -spacing / 2.0);
    QCOMPARE(view.scene()->sceneRect().bottom(), lone.bottom() + spacing);
}

void TestDocumentViewNavigation::scrollingMakesTheDominantPageCurrent_data()
{
    QTest::addColumn<LayoutMode>("layout");
    QTest::addColumn<QList<int>>("rowPages");

    // The first page of the second and of the third row.
    QTest::newRow("single page") << SinglePageMode << QList<int> {2, 3};
    QTest::newRow("two pages") << TwoPagesMode << QList<int> {3, 5};
    QTest::newRow("three per row") << MultiplePagesMode << QList<int> {4, 7};
}

void TestDocumentViewNavigation::scrollingMakesTheDominantPageCurrent()
{
    QFETCH(LayoutMode, layout);
    QFETCH(QList<int>, rowPages);

    DocumentView& view = *m_view;
    view.setLayoutMode(layout);
    view.setContinuousMode(true);
    QSignalSpy pageChanged(&view, &DocumentView::currentPageChanged);
    QSignalSpy canJumpChanged(&view, &DocumentView::canJumpChanged);
    QScrollBar* bar = view.verticalScrollBar();
    const int second = rowPages.at(0);
    const int third = rowPages.at(1);

    // A little of the first row stays in sight while the second fills most of the viewport.
    bar->setValue(int(pageRect(view, second).top()) - 50);
    QCOMPARE(view.currentPage(), second);
    QCOMPARE(pageChanged.count(), 1);
    // Scrolling reports the new page with false as second argument and adds nothing to the
    // history.
    QCOMPARE(pageChanged.at(0), (QList<QVariant> {second, false}));

    // Less than half of the viewport shows the second row: the third takes over.
    bar->setValue(int(pageRect(view, second).bottom()) - 200);
    QCOMPARE(view.currentPage(), third);

    // Back up: the second row covers most of the viewport again.
    bar->setValue(int(pageRect(view, third).top()) - 400);
    QCOMPARE(view.currentPage(), second);

    // Back at the top, page 1 is current again, and no step has touched the history.
    bar->setValue(bar->minimum());
    QCOMPARE(view.currentPage(), 1);
    QCOMPARE(canJumpChanged.count(), 0);
    QVERIFY(!view.canJumpBackward());
}

void TestDocumentViewNavigation::scrollingInPageByPageModeKeepsThePage()
{
    DocumentView& view = *m_view;
    // Page-by-page mode is the default: scrolling from one end of page 3's row to the other keeps
    // it current and emits nothing.
    view.jumpToPage(3, false);
    QSignalSpy pageChanged(&view, &DocumentView::currentPageChanged);

    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->minimum());

    QCOMPARE(view.currentPage(), 3);
    QCOMPARE(pageChanged.count(), 0);
}

void TestDocumentViewNavigation::placingTheHighlightKeepsTheCurrentPage()
{
    DocumentView& view = *m_view;
    view.setContinuousMode(true);
    // Small pages, so that centring on the top of page 8 puts the top of page 7 near the top of
    // the viewport, which would make page 7 current if the centring counted as scrolling.
    view.setScaleFactor(0.25);
    QSignalSpy pageChanged(&view, &DocumentView::currentPageChanged);

    // The search is expected to move to page 8 and show the highlight; both happen after events
    // are processed, so both are polled.
    view.startSearch(QStringLiteral("needle"), false, false);
    QTRY_COMPARE_WITH_TIMEOUT(view.currentPage(), 8, zelmora::Test::tryTimeoutMs);
    QGraphicsRectItem* highlight = highlightItem(view);
    QVERIFY(highlight != nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(highlight->isVisible(), zelmora::Test::tryTimeoutMs);

    const QRectF visible = visibleSceneRect(view);
    // The highlight is centred in the viewport within 2 pixels, a placement that leaves page 7
    // dominating the view.
    QVERIFY(nearlyEqual(highlight->sceneBoundingRect().center().y(), visible.center().y(), 2.0));
    QVERIFY(dominatesViewport(visible, pageRect(view, 7)));
    QVERIFY(!dominatesViewport(visible, pageRect(view, 8)));
    // The short wait lets any queued scroll handling run before the page is checked again.
    QTest::qWait(50);
    QCOMPARE(view.currentPage(), 8);
    QCOMPARE(pageChanged.count(), 1);

    // Centring on a page far away scrolls past the pages between, and still changes nothing.
    view.temporaryHighlight(2, QRectF(100.0, 400.0, 50.0, 20.0));
    // Centring on page 2 brings it into sight and page 8 out of it, yet page 8 stays current with
    // no new signal.
    QVERIFY(highlight->isVisible());
    QVERIFY(visibleSceneRect(view).intersects(pageRect(view, 2)));
    QVERIFY(!visibleSceneRect(view).intersects(pageRect(view, 8)));
    QCOMPARE(view.currentPage(), 8);
    QCOMPARE(pageChanged.count(), 1);
}

ZELMORA_TEST_MAIN(TestDocumentViewNavigation)
#include "tst_documentviewnavigation.moc"
