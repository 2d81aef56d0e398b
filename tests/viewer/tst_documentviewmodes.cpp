/*
 * Checks how DocumentView's modes, zoom, rotation, thumbnails and page labels behave on an 11-page
 * document. initTestCase saves the document once in a temporary folder, init opens a new shown
 * view on it and cleanup destroys that view, so no test inherits another's modes. Most tests
 * change something through a setter or slot. They then compare the view's getters, the signals
 * caught by QSignalSpy, the value written to the view settings and the render parameters of every
 * PageItem. The helpers in the anonymous namespace recompute the scale a fit mode should give each
 * page from the viewport and page sizes, so fit tests can poll until the view agrees.
 */
#include "tests/support/pdfbuilder.h"
#include "tests/support/testenvironment.h"
#include "tests/support/trytimeout.h"
#include "tests/viewer/documentviewprobe.h"
#include "viewer/documentlayout.h"
#include "viewer/documentview.h"
#include "viewer/model/page.h"
#include "viewer/render/pageitem.h"
#include "viewer/render/thumbnailitem.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <QSignalSpy>

using namespace zelmora;
using namespace zelmora::Test;

namespace {

// Tolerance for positions given as a share of a page, as passed to jumpToPage: on a page 1000
// pixels high it allows 3 pixels either way.
constexpr qreal positionTolerance = 0.003;

bool nearlyEqual(qreal a, qreal b, qreal tolerance)
{
    // Inclusive, so a difference exactly equal to the tolerance passes; a NaN on either side
    // compares false and fails.
    return std::abs(a - b) <= tolerance;
}

// The size of the page at the view's resolution, turned by the rotation, before zoom.
QSizeF displayedSize(const DocumentView& view, const PageItem* item, int rotation)
{
    // Page size in points, 72 to the inch, which the next line turns into pixels: a 612 × 792
    // point page at 96 dpi becomes 816 × 1056 pixels.
    const QSizeF points = item->page()->size();
    const QSizeF size(points.width() * view.logicalDpiX() / 72.0,
                      points.height() * view.logicalDpiY() / 72.0);
    // Only the parity of the rotation matters here: odd values are quarter turns and swap width
    // and height, even values keep the axes.
    return rotation % 2 == 0 ? size : size.transposed();
}

// The scale a fit mode gives this item in the view as it is now.
qreal fittedScale(const DocumentView& view, const PageItem* item, ScaleMode mode)
{
    // The usable width is asked of the layout object for the current layout mode, while
    // availableHeight is static and takes only the viewport height.
    const qreal width = DocumentLayout::fromLayoutMode(view.layoutMode())
                            ->availableWidth(view.viewport()->width());
    const qreal height = DocumentLayout::availableHeight(view.viewport()->height());
    // The item's own rotation is used, so a page turned on its own is measured in its turned
    // shape.
    const QSizeF displayed = displayedSize(view, item, item->renderParameters().rotation());
    const qreal widthScale = width / displayed.width();
    // Width mode takes the width ratio alone; page mode takes the smaller ratio so both sides fit.
    // Example: 780 × 580 available for an 816 × 1056 page gives 0.956 by width and 0.549 by
    // height, so page mode yields 0.549.
    return mode == FitToPageWidthMode ? widthScale : qMin(height / displayed.height(), widthScale);
}

// True when every page item's scale equals its fitted scale within 1e-9, and also when there are
// no items, as std::all_of is then true. Tests poll it with QTRY_VERIFY_WITH_TIMEOUT, which
// processes events between tries.
bool itemsAreFitted(const DocumentView& view, ScaleMode mode)
{
    const QList<PageItem*> items = pageItems(view);
    return std::all_of(items.cbegin(), items.cend(), [&](const PageItem* item) {
        return nearlyEqual(item->renderParameters().scaleFactor(), fittedScale(view, item, mode),
                           1e-9);
    });
}

} // namespace

// The view's modes, zoom, rotation and thumbnails on an 800 × 600 view, each test with a fresh
// view that starts from the default modes.
class TestDocumentViewModes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void continuousModeKeepsThePosition();
    void layoutModeAlignsTheCurrentPage_data();
    void layoutModeAlignsTheCurrentPage();
    void layoutModeIgnoresUnchangedAndUnknownModes();
    void scaleModeKeepsThePosition();
    void scrollBarPolicyFollowsTheModes_data();
    void scrollBarPolicyFollowsTheModes();
    void scaleFactor_data();
    void scaleFactor();
    void scaleFactorInAFitModeKeepsTheFittedScales();

    void zoomStopsAtTheLimits_data();
    void zoomStopsAtTheLimits();
    void zoomMultipliesAndCaps();
    void zoomLeavesAFitModeFromTheFittedScale_data();
    void zoomLeavesAFitModeFromTheFittedScale();
    void originalSize();
    void fitModesFitEveryPageOnItsOwn_data();
    void fitModesFitEveryPageOnItsOwn();
    void resizingRelaysOutOnlyInFitModes_data();
    void resizingRelaysOutOnlyInFitModes();

    void rotationTurnsAllPages();
    void rotatingOnePageTurnsOnlyThatPage();

    void thumbnailsFitTheirSquare_data();
    void thumbnailsFitTheirSquare();
    void thumbnailsStandInAColumnOrARow();

    void pageLabels();

private:
    // Lives for the whole test case, so every document saved into it stays on disk until the test
    // object goes.
    QTemporaryDir m_folder;
    QString m_path;
    // Replaced in init and released in cleanup, so every test function and every data row starts
    // from a new view.
    std::unique_ptr<DocumentView> m_view;
};

void TestDocumentViewModes::initTestCase()
{
    QVERIFY(m_folder.isValid());
    // Saved once; every test opens this same file.
    m_path = saveNavigationPdf(m_folder.path());
    QVERIFY(!m_path.isEmpty());
}

void TestDocumentViewModes::init()
{
    m_view = openShownView(m_path);
    QVERIFY(m_view);
    // The tests below rely on 11 pages: page 11 is the last and 12 the first page outside the
    // document.
    QCOMPARE(m_view->numberOfPages(), 11);
}

void TestDocumentViewModes::cleanup()
{
    m_view.reset();
}

void TestDocumentViewModes::continuousModeKeepsThePosition()
{
    DocumentView& view = *m_view;
    // An untracked jump to page 4, a quarter of the way down; it adds no history entry.
    view.jumpToPage(4, false, 0.0, 0.25);
    QVERIFY(nearlyEqual(viewPosition(view, 4).y(), 0.25, positionTolerance));
    QSignalSpy changed(&view, &DocumentView::continuousModeChanged);

    // Continuous mode is off by default, so turning it off again neither emits nor writes a
    // setting.
    view.setContinuousMode(false);
    QCOMPARE(changed.count(), 0);
    QVERIFY(!storedViewSetting(QStringLiteral("continuousMode")).isValid());

    view.setContinuousMode(true);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.takeFirst().at(0).toBool(), true);
    QCOMPARE(storedViewSetting(QStringLiteral("continuousMode")).toBool(), true);
    // Switching keeps page 4 current at the same share of its height, and in continuous mode page
    // 7, item index 6, is shown too.
    QCOMPARE(view.currentPage(), 4);
    QVERIFY(nearlyEqual(viewPosition(view, 4).y(), 0.25, positionTolerance));
    QVERIFY(nearlyEqual(viewPosition(view, 4).x(), 0.0, positionTolerance));
    QVERIFY(pageItems(view).at(6)->isVisible());

    view.setContinuousMode(false);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.takeFirst().at(0).toBool(), false);
    QCOMPARE(storedViewSetting(QStringLiteral("continuousMode")).toBool(), false);
    QVERIFY(nearlyEqual(viewPosition(view, 4).y(), 0.25, positionTolerance));
    // Back in page-by-page mode the pages outside the current row are hidden again.
    QVERIFY(!pageItems(view).at(6)->isVisible());
}

void TestDocumentViewModes::layoutModeAlignsTheCurrentPage_data()
{
    QTest::addColumn<int>("startPage");
    QTest::addColumn<LayoutMode>("mode");
    QTest::addColumn<int>("expectedPage");

    // Three per row groups pages 1–3, 4–6, 7–9 and 10–11, so page 5 moves to its row's first page
    // 4, while page 7 already heads its row.
    QTest::newRow("two pages keep page 4") << 4 << TwoPagesMode << 4;
    QTest::newRow("cover layout keeps page 4") << 4 << TwoPagesWithCoverPageMode << 4;
    QTest::newRow("three per row from 5 to 4") << 5 << MultiplePagesMode << 4;
    QTest::newRow("three per row keep 7") << 7 << MultiplePagesMode << 7;
}

void TestDocumentViewModes::layoutModeAlignsTheCurrentPage()
{
    QFETCH(int, startPage);
    QFETCH(LayoutMode, mode);
    QFETCH(int, expectedPage);

    DocumentView& view = *m_view;
    // Starting halfway down shows that the switch moves the position to the page's top-left
    // corner.
    view.jumpToPage(startPage, false, 0.0, 0.5);
    QSignalSpy pageChanged(&view, &DocumentView::currentPageChanged);
    QSignalSpy modeChanged(&view, &DocumentView::layoutModeChanged);

    view.setLayoutMode(mode);

    QCOMPARE(view.layoutMode(), mode);
    QCOMPARE(modeChanged.count(), 1);
    QCOMPARE(modeChanged.at(0).at(0).value<LayoutMode>(), mode);
    QCOMPARE(storedViewSetting(QStringLiteral("layoutMode")).toInt(), int(mode));
    QCOMPARE(view.currentPage(), expectedPage);
    // The current page changes only when the row's first page differs from the start page, and
    // that change carries false as its second argument.
    if (expectedPage == startPage) {
        QCOMPARE(pageChanged.count(), 0);
    } else {
        QCOMPARE(pageChanged.count(), 1);
        QCOMPARE(pageChanged.at(0).at(0).toInt(), expectedPage);
        QCOMPARE(pageChanged.at(0).at(1).toBool(), false);
    }
    // The new arrangement starts at the top-left corner of the current page.
    QVERIFY(nearlyEqual(viewPosition(view, expectedPage).y(), 0.0, positionTolerance));
    QVERIFY(nearlyEqual(viewPosition(view, expectedPage).x(), 0.0, positionTolerance));
}

void TestDocumentViewModes::layoutModeIgnoresUnchangedAndUnknownModes()
{
    DocumentView& view = *m_view;
    QSignalSpy modeChanged(&view, &DocumentView::layoutModeChanged);

    // SinglePageMode is the default and the two casts are values the setter is expected to reject,
    // so nothing is emitted or stored.
    view.setLayoutMode(SinglePageMode);
    view.setLayoutMode(LayoutMode(4));
    view.setLayoutMode(LayoutMode(7));
    QCOMPARE(modeChanged.count(), 0);
    QCOMPARE(view.layoutMode(), SinglePageMode);
    QVERIFY(!storedViewSetting(QStringLiteral("layoutMode")).isValid());

    view.setLayoutMode(TwoPagesMode);
    // Setting the same mode twice emits once; each real change emits and writes the mode as an
    // int.
    view.setLayoutMode(TwoPagesMode);
    QCOMPARE(modeChanged.count(), 1);
    view.setLayoutMode(SinglePageMode);
    QCOMPARE(modeChanged.count(), 2);
    QCOMPARE(storedViewSetting(QStringLiteral("layoutMode")).toInt(), int(SinglePageMode));
}

void TestDocumentViewModes::scaleModeKeepsThePosition()
{
    DocumentView& view = *m_view;
    // Continuous mode so that page 4 at a quarter of its height can be checked across the scale
    // change.
    view.setContinuousMode(true);
    view.jumpToPage(4, false, 0.0, 0.25);
    QSignalSpy changed(&view, &DocumentView::scaleModeChanged);

    view.setScaleMode(ScaleFactorMode);
    // The default mode again and a cast the setter is expected to reject.
    view.setScaleMode(ScaleMode(3));
    QCOMPARE(changed.count(), 0);
    QVERIFY(!storedViewSetting(QStringLiteral("scaleMode")).isValid());

    view.setScaleMode(FitToPageWidthMode);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).value<ScaleMode>(), FitToPageWidthMode);
    QCOMPARE(view.scaleMode(), FitToPageWidthMode);
    QCOMPARE(storedViewSetting(QStringLiteral("scaleMode")).toInt(), int(FitToPageWidthMode));
    QCOMPARE(view.currentPage(), 4);
    // Entering the fit mode keeps page 4 current at the same share of its height.
    QVERIFY(nearlyEqual(viewPosition(view, 4).y(), 0.25, positionTolerance));

    view.setScaleMode(ScaleFactorMode);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(storedViewSetting(QStringLiteral("scaleMode")).toInt(), int(ScaleFactorMode));
    QVERIFY(nearlyEqual(viewPosition(view, 4).y(), 0.25, positionTolerance));
}

void TestDocumentViewModes::scrollBarPolicyFollowsTheModes_data()
{
    QTest::addColumn<ScaleMode>("mode");
    QTest::addColumn<bool>("continuous");
    QTest::addColumn<Qt::ScrollBarPolicy>("horizontal");
    QTest::addColumn<Qt::ScrollBarPolicy>("vertical");

    const auto asNeeded = Qt::ScrollBarAsNeeded;
    const auto off = Qt::ScrollBarAlwaysOff;
    // Width mode turns off only the horizontal bar; page mode turns off both, except in continuous
    // mode, where the vertical bar is as needed again.
    QTest::newRow("scale factor") << ScaleFactorMode << false << asNeeded << asNeeded;
    QTest::newRow("width") << FitToPageWidthMode << false << off << asNeeded;
    QTest::newRow("page") << FitToPageSizeMode << false << off << off;
    QTest::newRow("page, continuous") << FitToPageSizeMode << true << off << asNeeded;
}

void TestDocumentViewModes::scrollBarPolicyFollowsTheModes()
{
    QFETCH(ScaleMode, mode);
    QFETCH(bool, continuous);
    QFETCH(Qt::ScrollBarPolicy, horizontal);
    QFETCH(Qt::ScrollBarPolicy, vertical);

    DocumentView& view = *m_view;
    // Passing through a fit mode first makes the scale-factor row a real change, so its policies
    // come from the setter and not from the initial state.
    view.setScaleMode(FitToPageWidthMode);
    view.setScaleMode(mode);
    view.setContinuousMode(continuous);

    QCOMPARE(view.horizontalScrollBarPolicy(), horizontal);
    QCOMPARE(view.verticalScrollBarPolicy(), vertical);
}

void TestDocumentViewModes::scaleFactor_data()
{
    QTest::addColumn<qreal>("value");
    QTest::addColumn<bool>("accepted");

    // The accepted range is 0.1 to 50 inclusive; a value fuzzily equal to the current 1.0, out of
    // range or not finite is dropped with no signal and no stored setting.
    QTest::newRow("unchanged") << 1.0 << false;
    QTest::newRow("fuzzily unchanged") << 1.0 + 1e-14 << false;
    QTest::newRow("below the minimum") << 0.05 << false;
    QTest::newRow("above the maximum") << 50.5 << false;
    QTest::newRow("NaN") << qQNaN() << false;
    QTest::newRow("infinity") << qInf() << false;
    QTest::newRow("minimum") << 0.1 << true;
    QTest::newRow("maximum") << 50.0 << true;
    QTest::newRow("double") << 2.0 << true;
}

void TestDocumentViewModes::scaleFactor()
{
    QFETCH(qreal, value);
    QFETCH(bool, accepted);

    DocumentView& view = *m_view;
    view.setContinuousMode(true);
    view.jumpToPage(3, false, 0.0, 0.3);
    QSignalSpy changed(&view, &DocumentView::scaleFactorChanged);

    view.setScaleFactor(value);

    // A rejected value leaves the default factor 1.0.
    const qreal expected = accepted ? value : 1.0;
    QCOMPARE(view.scaleFactor(), expected);
    QCOMPARE(changed.count(), accepted ? 1 : 0);
    const QVariant stored = storedViewSetting(QStringLiteral("scaleFactor"));
    QCOMPARE(stored.isValid(), accepted);
    if (accepted) {
        QCOMPARE(changed.at(0).at(0).toReal(), value);
        QCOMPARE(stored.toReal(), value);
    }
    // Every page item takes the view's factor, since the default mode is ScaleFactorMode.
    for (const PageItem* item : pageItems(view)) {
        QCOMPARE(item->renderParameters().scaleFactor(), expected);
    }
    QCOMPARE(view.currentPage(), 3);
    // Scroll positions are whole pixels, a large share of a small page.
    const qreal pixel = 1.0 / pageRect(view, 3).height();
    // Example: at 0.1 a page about 110 pixels high makes one pixel about 0.009 of it, so the
    // tolerance grows from 0.003 to about 0.0136.
    QVERIFY(nearlyEqual(viewPosition(view, 3).y(), 0.3, qMax(positionTolerance, 1.5 * pixel)));
}

void TestDocumentViewModes::scaleFactorInAFitModeKeepsTheFittedScales()
{
    DocumentView& view = *m_view;
    view.setScaleMode(FitToPageWidthMode);
    QTRY_VERIFY_WITH_TIMEOUT(itemsAreFitted(view, FitToPageWidthMode), zelmora::Test::tryTimeoutMs);
    QSignalSpy changed(&view, &DocumentView::scaleFactorChanged);

    // In a fit mode the new factor is signalled and stored, but the pages keep their fitted
    // scales; it reaches them only once ScaleFactorMode is set again.
    view.setScaleFactor(2.0);

    QCOMPARE(changed.count(), 1);
    QCOMPARE(view.scaleFactor(), 2.0);
    QCOMPARE(storedViewSetting(QStringLiteral("scaleFactor")).toReal(), 2.0);
    QVERIFY(itemsAreFitted(view, FitToPageWidthMode));

    view.setScaleMode(ScaleFactorMode);
    QCOMPARE(pageItems(view).at(0)->renderParameters().scaleFactor(), 2.0);
}

void TestDocumentViewModes::zoomStopsAtTheLimits_data()
{
    QTest::addColumn<qreal>("limit");
    QTest::addColumn<bool>("zoomIn");

    QTest::newRow("in at the maximum") << 50.0 << true;
    QTest::newRow("out at the minimum") << 0.1 << false;
}

void TestDocumentViewModes::zoomStopsAtTheLimits()
{
    QFETCH(qreal, limit);
    QFETCH(bool, zoomIn);

    DocumentView& view = *m_view;
    // Starting exactly at a limit, zooming further is ignored, with no factor signal and no mode
    // change.
    view.setScaleFactor(limit);
    QSignalSpy factorChanged(&view, &DocumentView::scaleFactorChanged);
    QSignalSpy modeChanged(&view, &DocumentView::scaleModeChanged);

    zoomIn ? view.zoomIn() : view.zoomOut();

    QCOMPARE(factorChanged.count(), 0);
    QCOMPARE(modeChanged.count(), 0);
    QCOMPARE(view.scaleFactor(), limit);
}

void TestDocumentViewModes::zoomMultipliesAndCaps()
{
    DocumentView& view = *m_view;
    // Each zoom step multiplies or divides by 1.1: 1.0 goes to 1.1 and back.
    view.zoomIn();
    QVERIFY(nearlyEqual(view.scaleFactor(), 1.1, 1e-12));
    view.zoomOut();
    QVERIFY(nearlyEqual(view.scaleFactor(), 1.0, 1e-12));

    view.setScaleFactor(48.0);
    // 48 × 1.1 = 52.8 is capped at the maximum 50.
    view.zoomIn();
    QCOMPARE(view.scaleFactor(), 50.0);

    view.setScaleFactor(0.105);
    // 0.105 / 1.1 ≈ 0.0955 is raised to the minimum 0.1, and the page items follow.
    view.zoomOut();
    QCOMPARE(view.scaleFactor(), 0.1);
    QCOMPARE(pageItems(view).at(0)->renderParameters().scaleFactor(), 0.1);
}

void TestDocumentViewModes::zoomLeavesAFitModeFromTheFittedScale_data()
{
    QTest::addColumn<ScaleMode>("mode");
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("zoomIn");

    // Pages 1, 2 and 11 are tried as the current page, because page 11's fitted scale differs from
    // the others and zoom must start from the current page's scale.
    QTest::newRow("in from width, portrait") << FitToPageWidthMode << 1 << true;
    QTest::newRow("in from width, landscape") << FitToPageWidthMode << 11 << true;
    QTest::newRow("out from page, portrait") << FitToPageSizeMode << 2 << false;
    QTest::newRow("out from page, landscape") << FitToPageSizeMode << 11 << false;
}

void TestDocumentViewModes::zoomLeavesAFitModeFromTheFittedScale()
{
    QFETCH(ScaleMode, mode);
    QFETCH(int, page);
    QFETCH(bool, zoomIn);

    DocumentView& view = *m_view;
    view.setScaleMode(mode);
    view.jumpToPage(page, false);
    QTRY_VERIFY_WITH_TIMEOUT(itemsAreFitted(view, mode), zelmora::Test::tryTimeoutMs);
    // The fitted scale of the current page, item index page − 1, is the base of the zoom.
    const qreal fitted = pageItems(view).at(page - 1)->renderParameters().scaleFactor();
    QSignalSpy modeChanged(&view, &DocumentView::scaleModeChanged);

    zoomIn ? view.zoomIn() : view.zoomOut();

    // Example: a fitted 0.75 zooms in to 0.825 or out to about 0.682.
    const qreal expected = zoomIn ? fitted * 1.1 : fitted / 1.1;
    QVERIFY2(nearlyEqual(view.scaleFactor(), expected, 1e-9),
             qPrintable(QString::number(view.scaleFactor())));
    // Zooming leaves the fit mode in one step and gives every page the same new factor.
    QCOMPARE(view.scaleMode(), ScaleFactorMode);
    QCOMPARE(modeChanged.count(), 1);
    for (const PageItem* item : pageItems(view)) {
        QCOMPARE(item->renderParameters().scaleFactor(), view.scaleFactor());
    }
}

void TestDocumentViewModes::originalSize()
{
    DocumentView& view = *m_view;
    // Both a factor and a fit mode are set, so the reset has to undo each.
    view.setScaleFactor(2.0);
    view.setScaleMode(FitToPageWidthMode);

    // originalSize goes back to factor 1.0 in ScaleFactorMode and stores both.
    view.originalSize();

    QCOMPARE(view.scaleFactor(), 1.0);
    QCOMPARE(view.scaleMode(), ScaleFactorMode);
    QCOMPARE(storedViewSetting(QStringLiteral("scaleFactor")).toReal(), 1.0);
    QCOMPARE(storedViewSetting(QStringLiteral("scaleMode")).toInt(), int(ScaleFactorMode));
    for (const PageItem* item : pageItems(view)) {
        QCOMPARE(item->renderParameters().scaleFactor(), 1.0);
    }
}

void TestDocumentViewModes::fitModesFitEveryPageOnItsOwn_data()
{
    QTest::addColumn<LayoutMode>("layout");
    QTest::addColumn<ScaleMode>("mode");
    QTest::addColumn<bool>("continuous");

    QTest::newRow("single, width") << SinglePageMode << FitToPageWidthMode << false;
    QTest::newRow("single, page") << SinglePageMode << FitToPageSizeMode << false;
    QTest::newRow("single, width, continuous") << SinglePageMode << FitToPageWidthMode << true;
    QTest::newRow("two pages, width") << TwoPagesMode << FitToPageWidthMode << false;
    QTest::newRow("two pages, page") << TwoPagesMode << FitToPageSizeMode << true;
    QTest::newRow("three per row, width") << MultiplePagesMode << FitToPageWidthMode << true;
}

void TestDocumentViewModes::fitModesFitEveryPageOnItsOwn()
{
    QFETCH(LayoutMode, layout);
    QFETCH(ScaleMode, mode);
    QFETCH(bool, continuous);

    DocumentView& view = *m_view;
    view.setLayoutMode(layout);
    view.setContinuousMode(continuous);
    view.setScaleMode(mode);
    // The fitted scales may appear only after events are processed, hence the poll.
    QTRY_VERIFY_WITH_TIMEOUT(itemsAreFitted(view, mode), zelmora::Test::tryTimeoutMs);

    const qreal availableWidth
        = DocumentLayout::fromLayoutMode(layout)->availableWidth(view.viewport()->width());
    const qreal availableHeight = DocumentLayout::availableHeight(view.viewport()->height());
    const QList<PageItem*> items = pageItems(view);
    for (const PageItem* item : items) {
        const QRectF rect = item->uncroppedBoundingRect();
        // Half a pixel of rounding is allowed; no page may be wider than the usable width.
        QVERIFY2(rect.width() <= availableWidth + 0.5, qPrintable(QString::number(rect.width())));
        // Width mode must fill the usable width; page mode must stay within both sizes and touch
        // at least one.
        if (mode == FitToPageWidthMode) {
            QVERIFY(nearlyEqual(rect.width(), availableWidth, 0.5));
        } else {
            QVERIFY(rect.height() <= availableHeight + 0.5);
            QVERIFY(nearlyEqual(rect.width(), availableWidth, 0.5)
                    || nearlyEqual(rect.height(), availableHeight, 0.5));
        }
    }
    // A landscape page gets a scale of its own, and the view's own factor stays as it was.
    QVERIFY(!nearlyEqual(items.at(0)->renderParameters().scaleFactor(),
                         items.at(10)->renderParameters().scaleFactor(), 1e-3));
    // Fit modes set scales on the items only; the view's own factor keeps its default 1.0.
    QCOMPARE(view.scaleFactor(), 1.0);
}

void TestDocumentViewModes::resizingRelaysOutOnlyInFitModes_data()
{
    QTest::addColumn<ScaleMode>("mode");

    QTest::newRow("scale factor") << ScaleFactorMode;
    QTest::newRow("width") << FitToPageWidthMode;
    QTest::newRow("page") << FitToPageSizeMode;
}

void TestDocumentViewModes::resizingRelaysOutOnlyInFitModes()
{
    QFETCH(ScaleMode, mode);

    DocumentView& view = *m_view;
    view.setScaleMode(mode);
    // Only a fit mode has a fitted state to wait for.
    if (mode != ScaleFactorMode) {
        QTRY_VERIFY_WITH_TIMEOUT(itemsAreFitted(view, mode), zelmora::Test::tryTimeoutMs);
    }
    // The scene rect and first page's scale before the resize, to compare with afterwards.
    const QRectF sceneRect = view.scene()->sceneRect();
    const qreal scale = pageItems(view).at(0)->renderParameters().scaleFactor();

    view.resize(1000, 750);
    // The new size reaches the widget and its viewport through events, so both are polled.
    QTRY_COMPARE_WITH_TIMEOUT(view.width(), 1000, zelmora::Test::tryTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(view.viewport()->height() > 600, zelmora::Test::tryTimeoutMs);

    // A fixed factor ignores the resize; a fit mode refits to the larger viewport, so the scale
    // grows and the scene rect changes.
    if (mode == ScaleFactorMode) {
        QCOMPARE(pageItems(view).at(0)->renderParameters().scaleFactor(), scale);
        QCOMPARE(view.scene()->sceneRect(), sceneRect);
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(itemsAreFitted(view, mode), zelmora::Test::tryTimeoutMs);
        QVERIFY(pageItems(view).at(0)->renderParameters().scaleFactor() > scale);
        QVERIFY(view.scene()->sceneRect() != sceneRect);
    }
}

void TestDocumentViewModes::rotationTurnsAllPages()
{
    DocumentView& view = *m_view;
    view.jumpToPage(2, false, 0.0, 0.5);
    QSignalSpy changed(&view, &DocumentView::rotationChanged);

    // A left turn from upright gives Rotation270, and every page item follows.
    view.rotateLeft();
    QCOMPARE(view.rotation(), Rotation270);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).value<Rotation>(), Rotation270);
    for (const PageItem* item : pageItems(view)) {
        QCOMPARE(item->renderParameters().rotation(), Rotation270);
    }
    const QRectF turned = pageRect(view, 2);
    // Turned a quarter, page 2 is laid out wider than tall.
    QVERIFY(turned.width() > turned.height());
    // A turn starts at the top of the current page.
    QCOMPARE(view.currentPage(), 2);
    QVERIFY(nearlyEqual(viewPosition(view, 2).y(), 0.0, positionTolerance));

    // Three more left turns return to Rotation0, then four right turns go once around.
    const QList<Rotation> leftTurns {Rotation180, Rotation90, Rotation0};
    for (const Rotation expected : leftTurns) {
        view.rotateLeft();
        QCOMPARE(view.rotation(), expected);
    }
    const QList<Rotation> rightTurns {Rotation90, Rotation180, Rotation270, Rotation0};
    for (const Rotation expected : rightTurns) {
        view.rotateRight();
        QCOMPARE(view.rotation(), expected);
    }
    // One signal per turn, 1 + 3 + 4 = 8; unlike the modes, rotation is not written to the
    // settings.
    QCOMPARE(changed.count(), 8);
    QVERIFY(!storedViewSetting(QStringLiteral("rotation")).isValid());
}

void TestDocumentViewModes::rotatingOnePageTurnsOnlyThatPage()
{
    DocumentView& view = *m_view;
    QSignalSpy changed(&view, &DocumentView::rotationChanged);

    // Page numbers start at 1: page 2 is turned, while 0 and 12 lie outside the 11 pages and are
    // ignored.
    view.rotatePageRight(2);
    view.rotatePageRight(0);
    view.rotatePageLeft(12);

    const QList<PageItem*> items = pageItems(view);
    for (const PageItem* item : items) {
        // Only item index 1, page 2, carries a turn.
        QCOMPARE(item->renderParameters().rotation(), item->index() == 1 ? Rotation90 : Rotation0);
    }
    QVERIFY(pageRect(view, 2).width() > pageRect(view, 2).height());
    // Thumbnails ignore a single page's turn.
    for (const ThumbnailItem* thumbnail : view.thumbnailItems()) {
        QCOMPARE(thumbnail->renderParameters().rotation(), Rotation0);
    }
    // A page's own turn leaves the view's rotation, its signal and the current page alone.
    QCOMPARE(changed.count(), 0);
    QCOMPARE(view.rotation(), Rotation0);
    // rotatePageRight makes page 2 the target of the scroll but not the current page.
    QCOMPARE(view.currentPage(), 1);

    // A page's own turn adds to the turn of all pages.
    view.rotateRight();
    // Page 2's own 90 plus the view's 90 gives 180, the others only the view's 90; two left turns
    // take page 2's own turn to −90, which with the view's 90 gives 0.
    QCOMPARE(items.at(1)->renderParameters().rotation(), Rotation180);
    QCOMPARE(items.at(0)->renderParameters().rotation(), Rotation90);
    view.rotatePageLeft(2);
    view.rotatePageLeft(2);
    QCOMPARE(items.at(1)->renderParameters().rotation(), Rotation0);
}

void TestDocumentViewModes::thumbnailsFitTheirSquare_data()
{
    QTest::addColumn<QSize>("viewportSize");

    // QSize() is invalid and skips the setter, while QSize(0, 0) is valid and is passed as an
    // empty viewport.
    QTest::newRow("unset") << QSize();
    QTest::newRow("side panel") << QSize(180, 600);
    QTest::newRow("wide and low") << QSize(400, 100);
    QTest::newRow("empty") << QSize(0, 0);
}

void TestDocumentViewModes::thumbnailsFitTheirSquare()
{
    QFETCH(QSize, viewportSize);

    DocumentView& view = *m_view;
    if (viewportSize.isValid()) {
        view.setThumbnailsViewportSize(viewportSize);
    }
    view.setThumbnailsOrientation(Qt::Horizontal);

    const QList<ThumbnailItem*>& thumbnails = view.thumbnailItems();
    QCOMPARE(thumbnails.size(), 11);
    // Whatever the viewport size, each thumbnail fits a 150-pixel square by its longer side: the
    // first ten are 150 high, the eleventh 150 wide.
    for (int index = 0; index < 10; ++index) {
        QCOMPARE(thumbnails.at(index)->uncroppedBoundingRect().height(), 150.0);
    }
    QCOMPARE(thumbnails.at(10)->uncroppedBoundingRect().width(), 150.0);
}

void TestDocumentViewModes::thumbnailsStandInAColumnOrARow()
{
    DocumentView& view = *m_view;
    const QList<ThumbnailItem*>& thumbnails = view.thumbnailItems();
    // The gap before, between and after the thumbnails.
    const qreal spacing = 3.0;

    // By default the thumbnails stand in a column centred on x = 0, each top one spacing below the
    // bottom before it.
    qreal y = spacing;
    for (const ThumbnailItem* thumbnail : thumbnails) {
        const QRectF rect = thumbnail->sceneBoundingRect();
        QVERIFY(nearlyEqual(rect.top(), y, 1e-9));
        QVERIFY(nearlyEqual(rect.center().x(), 0.0, 1e-9));
        y = rect.bottom() + spacing;
    }
    // The scene ends one spacing below the last thumbnail.
    QVERIFY(nearlyEqual(view.thumbnailsScene()->sceneRect().bottom(), y, 1e-9));

    // Horizontal orientation lays the same items in a row centred on y = 0, and the scene then
    // spans from x = 0 to one spacing after the last.
    view.setThumbnailsOrientation(Qt::Horizontal);
    qreal x = spacing;
    for (const ThumbnailItem* thumbnail : thumbnails) {
        const QRectF rect = thumbnail->sceneBoundingRect();
        QVERIFY(nearlyEqual(rect.left(), x, 1e-9));
        QVERIFY(nearlyEqual(rect.center().y(), 0.0, 1e-9));
        x = rect.right() + spacing;
    }
    const QRectF sceneRect = view.thumbnailsScene()->sceneRect();
    QVERIFY(nearlyEqual(sceneRect.left(), 0.0, 1e-9));
    QVERIFY(nearlyEqual(sceneRect.right(), x, 1e-9));
    QVERIFY(nearlyEqual(sceneRect.center().y(), 0.0, 1e-9));
}

void TestDocumentViewModes::pageLabels()
{
    PdfBuilder builder;
    // Eight pages, with label ranges starting at the zero-based indexes 0, 2, 3, 4, 5 and 6; the
    // style letters are those of PDF page label dictionaries, followed by an optional prefix and
    // start number.
    for (int page = 0; page < 8; ++page) {
        builder.addPage();
    }
    builder.addPageLabels(0, "D");
    builder.addPageLabels(2, "r");
    builder.addPageLabels(3, "D", QStringLiteral("0"), 4);
    builder.addPageLabels(4, "D", QString(), 1);
    builder.addPageLabels(5, "D", QStringLiteral("A-"));
    builder.addPageLabels(6, "");
    const QString path = builder.saveIn(m_folder.path(), QStringLiteral("labels.pdf"));
    QVERIFY(!path.isEmpty());

    DocumentView& view = *m_view;
    // The same view opens the second document in place of the first.
    QVERIFY(view.open(path));
    view.setLocale(QLocale(QLocale::German, QLocale::Germany));

    // Labels that read as their own number give way to the number.
    QCOMPARE(view.pageLabel(1), QStringLiteral("1"));
    QCOMPARE(view.pageLabel(2), QStringLiteral("2"));
    QCOMPARE(view.pageLabel(3), QStringLiteral("i"));
    // Page 4's label is the prefix 0 followed by 4; read as a number it equals the page number, so
    // the plain number is shown.
    QCOMPARE(view.pageLabel(4), QStringLiteral("4"));
    // Page 5 restarts at 1, which is not its own number, so the label is kept.
    QCOMPARE(view.pageLabel(5), QStringLiteral("1"));
    QCOMPARE(view.pageLabel(6), QStringLiteral("A-1"));
    // An empty style gives no label, so page 7 shows its number.
    QCOMPARE(view.pageLabel(7), QStringLiteral("7"));
    // Outside the document the number itself is returned, with no group separator under the German
    // locale, so 12345 and not 12.345.
    QCOMPARE(view.pageLabel(0), QStringLiteral("0"));
    QCOMPARE(view.pageLabel(12345), QStringLiteral("12345"));
}

ZELMORA_TEST_MAIN(TestDocumentViewModes)
#include "tst_documentviewmodes.moc"
