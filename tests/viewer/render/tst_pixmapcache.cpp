#include "tests/support/fakepage.h"
#include "tests/support/testenvironment.h"
#include "tests/viewer/render/itempainting.h"
#include "viewer/render/pageitem.h"
#include "viewer/render/pixmapcache.h"
#include "viewer/render/settings.h"
#include "viewer/render/tileitem.h"

#include <QBitmap>

using namespace zelmora;
using zelmora::Test::FakePage;
using zelmora::Test::paintItem;
using zelmora::Test::paintRendered;

namespace {

constexpr int cacheSize = 1024;

RenderParameters scaled(qreal scaleFactor)
{
    RenderParameters result = defaultRenderParameters();
    result.setScaleFactor(scaleFactor);
    return result;
}

PixmapCacheKey wholePageKey(const PageItem& item)
{
    return pixmapCacheKey(&item, item.renderParameters(),
                          item.uncroppedBoundingRect().toAlignedRect());
}

} // namespace

// The pixmap cache with pageItem/cacheSize at 1024 KiB: a letter page at zoom 0.5 costs 473 KiB,
// so two such pages fit and a third evicts one.
class TestPixmapCache : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cacheCost_data();
    void cacheCost();
    void newTileAppliesCacheSize();
    void leastRecentlyUsedPageIsEvicted();
    void oversizedPixmapIsDrawnButNotCached();
};

void TestPixmapCache::initTestCase()
{
    Test::presetViewerSettings({{QStringLiteral("pageItem/cacheSize"), QStringLiteral("1024K")}});
    QCOMPARE(Settings::instance()->pageItem().cacheSize(), cacheSize);
}

void TestPixmapCache::cacheCost_data()
{
    QTest::addColumn<QPixmap>("pixmap");
    QTest::addColumn<int>("cost");

    // Bits per pixel times pixels, in KiB, truncated, at least 1.
    QTest::newRow("one pixel") << QPixmap(1, 1) << 1;
    QTest::newRow("64 x 64") << QPixmap(64, 64) << 16;
    QTest::newRow("1000 x 3") << QPixmap(1000, 3) << 11;
    QTest::newRow("1024 x 1024") << QPixmap(1024, 1024) << 4096;
    QTest::newRow("bitmap 256 x 256") << QPixmap(QBitmap(256, 256)) << 8;
}

void TestPixmapCache::cacheCost()
{
    QFETCH(QPixmap, pixmap);
    QFETCH(int, cost);

    QCOMPARE(TileItem::cacheCost(pixmap), cost);
}

void TestPixmapCache::newTileAppliesCacheSize()
{
    FakePage page;
    PageItem owner(&page, 0);
    const auto key = [&owner](int index) {
        return pixmapCacheKey(&owner, owner.renderParameters(), QRect(index, 0, 1, 1));
    };

    // As if the setting had been larger when the last tile was made.
    pixmapCache().setMaxCost(1 << 20);
    for (int index = 0; index < 3; ++index) {
        pixmapCache().insert(key(index), new CachedPixmap {QPixmap(1, 1), QRectF()}, 400);
    }
    // Fetching makes an entry the most recently used; a membership test does not.
    QVERIFY(pixmapCache().object(key(0)) != nullptr);
    QVERIFY(pixmapCache().contains(key(1)));

    const TileItem tile(&owner);
    QCOMPARE(pixmapCache().maxCost(), cacheSize);
    QVERIFY(pixmapCache().contains(key(0)));
    QVERIFY(!pixmapCache().contains(key(1)));
    QVERIFY(pixmapCache().contains(key(2)));
}

void TestPixmapCache::leastRecentlyUsedPageIsEvicted()
{
    const QSizeF letter(612, 792);
    FakePage redPage(letter, Qt::red);
    FakePage greenPage(letter, Qt::green);
    FakePage bluePage(letter, Qt::blue);
    PageItem red(&redPage, 0);
    PageItem green(&greenPage, 1);
    PageItem blue(&bluePage, 2);
    for (PageItem* item : {&red, &green, &blue}) {
        item->setRenderParameters(scaled(0.5));
    }

    QCOMPARE(paintRendered(&red).pixelColor(10, 10), QColor(Qt::red));
    QCOMPARE(paintRendered(&green).pixelColor(10, 10), QColor(Qt::green));
    QCOMPARE(pixmapCache().totalCost(), 2 * 473);
    // The red page is shown again from the cache, which makes the green one the oldest.
    QCOMPARE(paintItem(&red).pixelColor(10, 10), QColor(Qt::red));

    QCOMPARE(paintRendered(&blue).pixelColor(10, 10), QColor(Qt::blue));
    QVERIFY(pixmapCache().contains(wholePageKey(red)));
    QVERIFY(!pixmapCache().contains(wholePageKey(green)));
    QVERIFY(pixmapCache().contains(wholePageKey(blue)));
    QCOMPARE(redPage.renderCallCount(), 1);

    // The green page's item left its pixmap to the cache, so it renders again.
    QCOMPARE(paintRendered(&green).pixelColor(10, 10), QColor(Qt::green));
    QCOMPARE(greenPage.renderCallCount(), 2);
}

void TestPixmapCache::oversizedPixmapIsDrawnButNotCached()
{
    // 612 x 792 pixels cost 1893 KiB.
    FakePage page(QSizeF(612, 792), Qt::red);
    PageItem item(&page, 0);

    QCOMPARE(paintRendered(&item).pixelColor(300, 400), QColor(Qt::red));
    QVERIFY(!pixmapCache().contains(wholePageKey(item)));
    // The tile keeps its own pixmap instead, and shows it without rendering again.
    QCOMPARE(paintItem(&item).pixelColor(300, 400), QColor(Qt::red));
    QCOMPARE(paintItem(&item).pixelColor(300, 400), QColor(Qt::red));
    Test::settleRenders();
    QCOMPARE(page.renderCallCount(), 1);
}

ZELMORA_TEST_MAIN(TestPixmapCache)
#include "tst_pixmapcache.moc"
