#include "common/workpool.h"
#include "tests/support/fakepage.h"
#include "tests/support/testenvironment.h"
#include "tests/viewer/render/itempainting.h"
#include "viewer/render/pageitem.h"
#include "viewer/render/pixmapcache.h"
#include "viewer/render/tileitem.h"

#include <algorithm>
#include <memory>

#include <QGraphicsScene>
#include <QPainter>
#include <QThreadPool>

using namespace zelmora;
using zelmora::Test::FakePage;
using zelmora::Test::paintItem;
using zelmora::Test::paintRendered;
using zelmora::Test::settleRenders;

namespace {

const QSizeF pageSize(100.0, 80.0);
const QPoint centre(50, 40);

// A page item in a scene with a tile of its own that covers the whole item, so that the test
// sees what the tile's painting reports.
struct TileFixture
{
    TileFixture()
        : page(pageSize, Qt::red)
        , item(new PageItem(&page, 0))
    {
        scene.addItem(item);
        tile = std::make_unique<TileItem>(item);
        tile->setRect(QRect(QPoint(), pageSize.toSize()));
    }

    // A test that fails while the page is held must not leave the tile waiting for it.
    ~TileFixture() { page.release(); }

    // Paints the tile alone onto a transparent image of its size and returns what it reported.
    bool paint(QImage* image = nullptr)
    {
        QImage target(tile->rect().size(), QImage::Format_ARGB32_Premultiplied);
        target.fill(Qt::transparent);
        QPainter painter(&target);
        const bool painted = tile->paint(&painter, QPointF());
        painter.end();
        if (image != nullptr) {
            *image = target;
        }
        return painted;
    }

    // Paints once, so that a render starts, lets it end and paints again.
    bool paintRendered(QImage* image = nullptr)
    {
        paint();
        settleRenders();
        return paint(image);
    }

    PixmapCacheKey key() const
    {
        return pixmapCacheKey(item, item->renderParameters(), tile->rect());
    }

    FakePage page;
    QGraphicsScene scene;
    PageItem* const item;
    std::unique_ptr<TileItem> tile;
};

// The smallest rectangle that holds every pixel with some paint on it.
QRect paintedBounds(const QImage& image)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) != 0) {
                bounds |= QRect(x, y, 1, 1);
            }
        }
    }
    return bounds;
}

bool cacheHoldsEntriesOf(const PageItem* item)
{
    const auto keys = pixmapCache().keys();
    return std::any_of(keys.cbegin(), keys.cend(),
                       [item](const PixmapCacheKey& key) { return key.first == item; });
}

} // namespace

class TestTileItem : public QObject
{
    Q_OBJECT

private slots:
    void spinner_data();
    void spinner();
    void waitsWithSpinnerThenShowsPixmap();
    void pixmapReleasedToCacheRendersAgainOnceEvicted_data();
    void pixmapReleasedToCacheRendersAgainOnceEvicted();
    void failedRenderDrawsNothingUntilRefreshed();
    void prefetchEntersOnlyTheCache();
    void prefetchOfCachedTileStartsNothing();
    void prefetchForOutdatedParametersIsDropped();
    void rerenderShowsNewestImage();
    void refreshDroppingCachedPixmapsRendersAgain();
    void destroyedPageItemLeavesNothingInCache();
    void zoomingBackFindsTheCachedPixmaps();
};

void TestTileItem::spinner_data()
{
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<int>("minimumExtent");
    QTest::addColumn<int>("maximumExtent");
    QTest::addColumn<int>("penWidth");

    QTest::newRow("below one pixel") << QSizeF(0.9, 40.0) << 0 << 0 << 0;
    // Diameter 12 with a pen of 2: strokes out to 5.1 + 1 from the centre.
    QTest::newRow("60 x 60") << QSizeF(60.0, 60.0) << 11 << 14 << 0;
    // Diameter 36 with a pen of 3: strokes out to 15.3 + 1.5 from the centre. The odd sizes put
    // the centre in the middle of a pixel, so that the pen's width shows in whole pixels.
    QTest::newRow("1001 x 1001") << QSizeF(1001.0, 1001.0) << 33 << 36 << 3;
    QTest::newRow("2001 x 1001") << QSizeF(2001.0, 1001.0) << 33 << 36 << 3;
}

void TestTileItem::spinner()
{
    QFETCH(QSizeF, size);
    QFETCH(int, minimumExtent);
    QFETCH(int, maximumExtent);
    QFETCH(int, penWidth);

    QImage image(size.toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    TileItem::paintSpinner(&painter, QRectF(QPointF(), size));
    painter.end();

    const QRect painted = paintedBounds(image);
    QVERIFY2(painted.width() >= minimumExtent && painted.width() <= maximumExtent,
             qPrintable(QString::number(painted.width())));
    QVERIFY2(painted.height() >= minimumExtent && painted.height() <= maximumExtent,
             qPrintable(QString::number(painted.height())));
    if (painted.isEmpty()) {
        return;
    }
    // The strokes start away from the centre, all around it.
    const QPoint middle = image.rect().center();
    QCOMPARE(qAlpha(image.pixel(middle)), 0);
    QVERIFY(qAbs(painted.center().x() - middle.x()) <= 1);
    QVERIFY(qAbs(painted.center().y() - middle.y()) <= 1);

    if (penWidth > 0) {
        // Whatever the phase, one stroke points straight up; 12 pixels above the centre it is
        // as wide as the pen.
        const int row = middle.y() - 12;
        int strongest = 0;
        for (int x = middle.x() - 3; x <= middle.x() + 3; ++x) {
            strongest = qMax(strongest, qAlpha(image.pixel(x, row)));
        }
        int covered = 0;
        for (int x = middle.x() - 3; x <= middle.x() + 3; ++x) {
            covered += qAlpha(image.pixel(x, row)) * 10 >= strongest * 9 ? 1 : 0;
        }
        QCOMPARE(covered, penWidth);
    }
}

void TestTileItem::waitsWithSpinnerThenShowsPixmap()
{
    TileFixture fixture;
    fixture.page.hold();

    QImage image;
    QVERIFY(!fixture.paint(&image));
    QVERIFY(fixture.page.waitForRenderCalls(1));
    // Only the spinner, in the middle: the rest is left to the page item's paper fill.
    const QRect painted = paintedBounds(image);
    QVERIFY(!painted.isEmpty());
    QVERIFY(QRect(centre - QPoint(10, 10), QSize(21, 21)).contains(painted));

    fixture.page.release();
    settleRenders();
    QVERIFY(fixture.paint(&image));
    QCOMPARE(image.pixelColor(0, 0), QColor(Qt::red));
    QCOMPARE(image.pixelColor(centre), QColor(Qt::red));
    QCOMPARE(image.pixelColor(99, 79), QColor(Qt::red));
    // The painting that showed the pixmap entered it into the cache.
    QVERIFY(pixmapCache().contains(fixture.key()));
    QCOMPARE(fixture.page.renderCallCount(), 1);
}

void TestTileItem::pixmapReleasedToCacheRendersAgainOnceEvicted_data()
{
    QTest::addColumn<bool>("released");

    QTest::newRow("released") << true;
    QTest::newRow("kept") << false;
}

void TestTileItem::pixmapReleasedToCacheRendersAgainOnceEvicted()
{
    QFETCH(bool, released);

    TileFixture fixture;
    QVERIFY(fixture.paintRendered());
    QVERIFY(pixmapCache().contains(fixture.key()));

    if (released) {
        fixture.tile->releaseCachedPixmap();
    }
    // As an eviction would.
    pixmapCache().remove(fixture.key());

    // A tile that still holds its pixmap draws it and offers it to the cache again; one that
    // left it to the cache has to render it anew.
    QCOMPARE(fixture.paint(), !released);
    QCOMPARE(pixmapCache().contains(fixture.key()), !released);
    settleRenders();
    QVERIFY(fixture.paint());
    QCOMPARE(fixture.page.renderCallCount(), released ? 2 : 1);
}

void TestTileItem::failedRenderDrawsNothingUntilRefreshed()
{
    TileFixture fixture;
    fixture.page.setFailing(true);

    QImage image;
    QVERIFY(!fixture.paint(&image));
    settleRenders();
    QVERIFY(fixture.paint(&image));
    QVERIFY(paintedBounds(image).isEmpty());
    QVERIFY(!pixmapCache().contains(fixture.key()));

    // A failed tile counts as painted and is not rendered again on its own.
    QVERIFY(fixture.paint());
    QCOMPARE(fixture.tile->startRender(), 0);
    settleRenders();
    QCOMPARE(fixture.page.renderCallCount(), 1);

    fixture.page.setFailing(false);
    fixture.tile->refresh();
    QVERIFY(!fixture.paint());
    settleRenders();
    QVERIFY(fixture.paint(&image));
    QCOMPARE(image.pixelColor(centre), QColor(Qt::red));
    QCOMPARE(fixture.page.renderCallCount(), 2);
}

void TestTileItem::prefetchEntersOnlyTheCache()
{
    TileFixture fixture;

    QCOMPARE(fixture.tile->startRender(true), 1);
    settleRenders();
    QVERIFY(pixmapCache().contains(fixture.key()));

    // The painting finds the prefetched pixmap in the cache and renders nothing more.
    QImage image;
    QVERIFY(fixture.paint(&image));
    QCOMPARE(image.pixelColor(centre), QColor(Qt::red));
    settleRenders();
    QCOMPARE(fixture.page.renderCallCount(), 1);
}

void TestTileItem::prefetchOfCachedTileStartsNothing()
{
    TileFixture fixture;
    QVERIFY(fixture.paintRendered());
    QVERIFY(pixmapCache().contains(fixture.key()));

    QCOMPARE(fixture.tile->startRender(true), 0);
    settleRenders();
    QCOMPARE(fixture.page.renderCallCount(), 1);

    QCOMPARE(fixture.tile->startRender(false), 1);
    QVERIFY(fixture.page.waitForRenderCalls(2));
}

void TestTileItem::prefetchForOutdatedParametersIsDropped()
{
    TileFixture fixture;
    fixture.page.hold();

    const RenderParameters requested = fixture.item->renderParameters();
    QCOMPARE(fixture.tile->startRender(true), 1);
    QVERIFY(fixture.page.waitForRenderCalls(1));

    RenderParameters zoomed = requested;
    zoomed.setScaleFactor(2.0);
    fixture.item->setRenderParameters(zoomed);

    fixture.page.release();
    settleRenders();

    QVERIFY(!pixmapCache().contains(pixmapCacheKey(fixture.item, requested, fixture.tile->rect())));
    QVERIFY(!pixmapCache().contains(fixture.key()));
}

void TestTileItem::rerenderShowsNewestImage()
{
    TileFixture fixture;

    QVERIFY(!fixture.paint());
    QVERIFY(fixture.page.waitForRenderCalls(1));
    // The red result now waits in the event queue.
    QVERIFY(workPool()->waitForDone());

    fixture.page.setColor(Qt::blue);
    fixture.page.hold();
    fixture.tile->refresh();
    // The first run's result is still queued; a second run now would only have it dropped.
    QVERIFY(!fixture.paint());
    QCOMPARE(fixture.page.renderCallCount(), 1);

    // The result arrives superseded by the refresh and is dropped; then the tile renders anew.
    QCoreApplication::sendPostedEvents();
    QVERIFY(!pixmapCache().contains(fixture.key()));
    QVERIFY(!fixture.paint());
    QVERIFY(fixture.page.waitForRenderCalls(2));

    fixture.page.release();
    settleRenders();
    QImage image;
    QVERIFY(fixture.paint(&image));
    QCOMPARE(image.pixelColor(centre), QColor(Qt::blue));
    QVERIFY(fixture.paint(&image));
    QCOMPARE(image.pixelColor(centre), QColor(Qt::blue));
}

void TestTileItem::refreshDroppingCachedPixmapsRendersAgain()
{
    FakePage page(pageSize, Qt::red);
    PageItem item(&page, 0);
    QCOMPARE(paintRendered(&item).pixelColor(centre), QColor(Qt::red));

    // A plain refresh finds the pixmap of the same parameters in the cache.
    page.setColor(Qt::blue);
    item.refresh();
    QCOMPARE(paintItem(&item).pixelColor(centre), QColor(Qt::red));
    settleRenders();
    QCOMPARE(page.renderCallCount(), 1);

    item.refresh(false, true);
    QVERIFY(!cacheHoldsEntriesOf(&item));
    QCOMPARE(paintRendered(&item).pixelColor(centre), QColor(Qt::blue));
    QCOMPARE(page.renderCallCount(), 2);
}

void TestTileItem::destroyedPageItemLeavesNothingInCache()
{
    FakePage red(pageSize, Qt::red);
    auto item = std::make_unique<PageItem>(&red, 0);
    QCOMPARE(paintRendered(item.get()).pixelColor(centre), QColor(Qt::red));
    const PageItem* const address = item.get();
    QVERIFY(cacheHoldsEntriesOf(address));

    item.reset();
    QVERIFY(!cacheHoldsEntriesOf(address));

    // Likely at the same address: it must render its own page, not find the other's pixmaps.
    FakePage blue(pageSize, Qt::blue);
    item = std::make_unique<PageItem>(&blue, 0);
    QCOMPARE(paintRendered(item.get()).pixelColor(centre), QColor(Qt::blue));
}

void TestTileItem::zoomingBackFindsTheCachedPixmaps()
{
    FakePage page(pageSize, Qt::red);
    QGraphicsScene scene;
    auto* item = new PageItem(&page, 0);
    scene.addItem(item);

    // A fitted start and the view's zoom arithmetic: multiplying on the way in and dividing on
    // the way back does not give the same factors bit for bit.
    const qreal zoomFactor = 1.25;
    QList<qreal> levels {1264.0 / 816.0};
    for (int step = 0; step < 5; ++step) {
        levels.append(levels.last() * zoomFactor);
    }
    RenderParameters parameters = item->renderParameters();
    for (const qreal scale : std::as_const(levels)) {
        parameters.setScaleFactor(scale);
        item->setRenderParameters(parameters);
        paintRendered(item);
    }
    const int rendersOnTheWayIn = page.renderCallCount();
    QCOMPARE(rendersOnTheWayIn, int(levels.size()));

    qreal scale = levels.last();
    int exactMatches = 0;
    for (int step = 0; step < 5; ++step) {
        scale /= zoomFactor;
        exactMatches += scale == levels.at(levels.size() - 2 - step) ? 1 : 0;
        parameters.setScaleFactor(scale);
        item->setRenderParameters(parameters);
        const QImage image = paintItem(item);
        QCOMPARE(image.pixelColor(image.rect().center()), QColor(Qt::red));
    }
    QVERIFY2(exactMatches < 5, "the arithmetic no longer drifts; the test shows nothing");
    settleRenders();
    QCOMPARE(page.renderCallCount(), rendersOnTheWayIn);
}

ZELMORA_TEST_MAIN(TestTileItem)
#include "tst_tileitem.moc"
