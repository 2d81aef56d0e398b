#include "common/workpool.h"
#include "tests/support/fakepage.h"
#include "tests/support/testenvironment.h"
#include "tests/viewer/render/itempainting.h"
#include "viewer/render/pageitem.h"
#include "viewer/render/pixmapcache.h"
#include "viewer/render/settings.h"

#include <algorithm>

#include <QScopeGuard>
#include <QSignalSpy>
#include <QThreadPool>

using namespace zelmora;
using zelmora::Test::FakePage;
using zelmora::Test::paintItem;
using zelmora::Test::paintRendered;
using zelmora::Test::settleRenders;

namespace {

RenderParameters withFlags(RenderFlags flags)
{
    RenderParameters result = defaultRenderParameters();
    result.setFlags(flags);
    return result;
}

// The pool renders tiles on several threads, in no fixed order; sorted by left edge, then top
// edge, the rectangles read in the tiles' column-major order.
QList<QRect> renderedRects(const FakePage& page)
{
    QList<QRect> rects;
    const QList<FakePage::RenderCall> calls = page.renderCalls();
    for (const FakePage::RenderCall& call : calls) {
        rects.append(call.rect);
    }
    std::sort(rects.begin(), rects.end(), [](const QRect& a, const QRect& b) {
        return a.x() != b.x() ? a.x() < b.x() : a.y() < b.y();
    });
    return rects;
}

} // namespace

// Page items with tiling switched on and the default tile size of 1024. At 72 dpi and zoom 1 a
// page's size in points is its size in pixels.
class TestPageItemTiling : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void tiles_data();
    void tiles();
    void emptyPageHasNoTiles();
    void rendersExposedTilesOnly();
    void cropRectWaitsForEveryTile();

private:
    int m_maxThreadCount = 0;
};

void TestPageItemTiling::initTestCase()
{
    Test::presetViewerSettings({{QStringLiteral("pageItem/useTiling"), true}});
    QVERIFY(Settings::instance()->pageItem().useTiling());
    QCOMPARE(Settings::instance()->pageItem().tileSize(), 1024);

    // One worker takes the tiles' renders in the order in which they were started.
    m_maxThreadCount = workPool()->maxThreadCount();
    workPool()->setMaxThreadCount(1);
}

void TestPageItemTiling::cleanupTestCase()
{
    workPool()->setMaxThreadCount(m_maxThreadCount);
}

void TestPageItemTiling::tiles_data()
{
    QTest::addColumn<QSizeF>("pageSize");
    QTest::addColumn<QList<QRect>>("rects");

    QTest::newRow("one tile") << QSizeF(612, 792) << QList<QRect> {QRect(0, 0, 612, 792)};
    // Column divisor 1024 × 1000 / 1414 = 724.
    QTest::newRow("1000 x 1414") << QSizeF(1000, 1414)
                                 << QList<QRect> {QRect(0, 0, 500, 707), QRect(0, 707, 500, 707),
                                                  QRect(500, 0, 500, 707),
                                                  QRect(500, 707, 500, 707)};
    QTest::newRow("last column and row narrower")
        << QSizeF(1025, 1025)
        << QList<QRect> {QRect(0, 0, 513, 513), QRect(0, 513, 513, 512), QRect(513, 0, 512, 513),
                         QRect(513, 513, 512, 512)};
    // Row divisor 1024 × 100 / 3000 = 34.
    QTest::newRow("wide and low") << QSizeF(
        3000, 100) << QList<QRect> {QRect(0, 0, 1000, 34),     QRect(0, 34, 1000, 34),
                                    QRect(0, 68, 1000, 32),    QRect(1000, 0, 1000, 34),
                                    QRect(1000, 34, 1000, 34), QRect(1000, 68, 1000, 32),
                                    QRect(2000, 0, 1000, 34),  QRect(2000, 34, 1000, 34),
                                    QRect(2000, 68, 1000, 32)};
    // More than 1024 times wider than high: the row divisor would be 0 and counts as 1.
    QTest::newRow("a thin strip") << QSizeF(2100, 2)
                                  << QList<QRect> {QRect(0, 0, 700, 1),    QRect(0, 1, 700, 1),
                                                   QRect(700, 0, 700, 1),  QRect(700, 1, 700, 1),
                                                   QRect(1400, 0, 700, 1), QRect(1400, 1, 700, 1)};

    // Above 8 and 16 times the tile size the tiles grow to 2048 and 4096.
    QList<QRect> doubled;
    for (int column = 0; column < 5; ++column) {
        for (int row = 0; row < 5; ++row) {
            doubled.append(QRect(column * 1800, row * 20, 1800, 20));
        }
    }
    QTest::newRow("9000 x 100") << QSizeF(9000, 100) << doubled;
    QList<QRect> quadrupled;
    for (int column = 0; column < 5; ++column) {
        for (int row = 0; row < 5; ++row) {
            quadrupled.append(QRect(column * 4000, row * 2000, 4000, 2000));
        }
    }
    QTest::newRow("20000 x 10000") << QSizeF(20000, 10000) << quadrupled;
}

void TestPageItemTiling::tiles()
{
    QFETCH(QSizeF, pageSize);
    QFETCH(QList<QRect>, rects);

    FakePage page(pageSize);
    page.setFailing(true);
    PageItem item(&page, 0);
    QVERIFY(item.useTiling());
    QVERIFY(item.flags().testFlag(QGraphicsItem::ItemUsesExtendedStyleOption));

    QCOMPARE(item.startRender(), rects.size());
    settleRenders();
    QCOMPARE(renderedRects(page), rects);
}

void TestPageItemTiling::emptyPageHasNoTiles()
{
    FakePage page(QSizeF(0, 100));
    PageItem item(&page, 0);
    QCOMPARE(item.startRender(), 0);
    item.cancelRender();
    paintItem(&item, QRectF(-10, -10, 20, 120));
    settleRenders();
    QCOMPARE(page.renderCallCount(), 0);
}

void TestPageItemTiling::rendersExposedTilesOnly()
{
    FakePage page(QSizeF(1000, 1414), Qt::red);
    PageItem item(&page, 0);
    const QRect first(0, 0, 500, 707);
    const QRect last(500, 707, 500, 707);
    const auto cached = [&item](const QRect& rect) {
        return pixmapCache().contains(pixmapCacheKey(&item, item.renderParameters(), rect));
    };

    page.hold();
    const auto releaseOnExit = qScopeGuard([&page]() { page.release(); });
    paintItem(&item, QRectF(10, 10, 50, 50));
    QVERIFY(page.waitForRenderCalls(1));
    QCOMPARE(renderedRects(page), QList<QRect> {first});

    // Scrolled to the last tile: the first one left the exposed area and its render stops.
    const QRectF lastArea(900, 1300, 50, 50);
    paintItem(&item, lastArea);
    page.release();
    settleRenders();
    QCOMPARE(renderedRects(page), (QList<QRect> {first, last}));
    QVERIFY(!cached(first));
    QCOMPARE(paintItem(&item, lastArea).pixelColor(10, 10), QColor(Qt::red));
    QVERIFY(cached(last));

    // Across the middle: the four tiles, of which only three still need a render.
    const QImage image = paintRendered(&item, QRectF(450, 657, 100, 100));
    QCOMPARE(page.renderCallCount(), 5);
    QCOMPARE(image.pixelColor(0, 0), QColor(Qt::red));
    QCOMPARE(image.pixelColor(99, 0), QColor(Qt::red));
    QCOMPARE(image.pixelColor(0, 99), QColor(Qt::red));
    QCOMPARE(image.pixelColor(99, 99), QColor(Qt::red));
}

void TestPageItemTiling::cropRectWaitsForEveryTile()
{
    FakePage page(QSizeF(1000, 1414));
    page.setContentRect(QRectF(0.1, 0.1, 0.8, 0.8));
    PageItem item(&page, 0);
    QSignalSpy cropRectChanged(&item, &PageItem::cropRectChanged);
    item.setRenderParameters(withFlags(TrimMargins));

    paintRendered(&item, QRectF(0, 0, 10, 10));
    QVERIFY(pixmapCache().contains(
        pixmapCacheKey(&item, item.renderParameters(), QRect(0, 0, 500, 707))));
    QVERIFY(item.cropRect().isNull());
    QCOMPARE(cropRectChanged.count(), 0);

    paintRendered(&item, item.boundingRect());
    QCOMPARE(cropRectChanged.count(), 1);
    // Each tile's content reaches its inner edges. The outer edges lie at the first and the last
    // column or row of content, moved out by 1 % of the tile: content from 100 to 900 across
    // (last column 399 of the right tile) and from 141.4 to 1272.6 down (first row 141, last
    // row 565 of the lower tile, which is 707 high).
    const QRectF cropRect = item.cropRect();
    QCOMPARE(cropRect.left(), 95.0 / 1000);
    QCOMPARE(cropRect.right(), (500.0 + 399 + 5) / 1000);
    QCOMPARE(cropRect.top(), 134.0 / 1414);
    QCOMPARE(cropRect.bottom(), (707.0 + 565 + 7) / 1414);
}

ZELMORA_TEST_MAIN(TestPageItemTiling)
#include "tst_pageitemtiling.moc"
