#include "common/workpool.h"
#include "tests/support/fakepage.h"
#include "tests/support/testenvironment.h"
#include "tests/viewer/render/itempainting.h"
#include "viewer/render/pageitem.h"
#include "viewer/render/pixmapcache.h"
#include "viewer/render/settings.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <QGraphicsScene>
#include <QScopeGuard>
#include <QThreadPool>

using namespace std::chrono_literals;
using namespace zelmora;
using zelmora::Test::DelayedRelease;
using zelmora::Test::FakePage;
using zelmora::Test::paintRendered;
using zelmora::Test::settleRenders;

namespace {

const QSizeF letter(612.0, 792.0);
// Long enough that a destruction that waited for queued work would show as renders that began;
// only then does the page go free and the test end.
constexpr std::chrono::minutes safetyRelease(2);

RenderParameters scaled(qreal scaleFactor)
{
    RenderParameters result = defaultRenderParameters();
    result.setScaleFactor(scaleFactor);
    return result;
}

int cacheEntriesOf(const PageItem* item)
{
    const auto keys = pixmapCache().keys();
    return int(std::count_if(keys.cbegin(), keys.cend(),
                             [item](const PixmapCacheKey& key) { return key.first == item; }));
}

} // namespace

// Page items and pages destroyed while their tiles render or wait in the pool. Tiling is on, and
// the pool has two workers, so that a page of four tiles keeps both busy and queues the rest.
class TestPageItemLifetime : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void retilingWhileRendering();
    void pageItemWithDroppedTilesDestroyedWhileRendering();
    void pageItemDestroyedBeforeDroppedTilesResultsArrive();
    void destructionSkipsQueuedWork();
    void documentDestroyedWhileRendering();
    void sceneDestroyedWhileRendering();

private:
    int m_maxThreadCount = 0;
};

void TestPageItemLifetime::initTestCase()
{
    Test::presetViewerSettings({{QStringLiteral("pageItem/useTiling"), true}});
    QVERIFY(Settings::instance()->pageItem().useTiling());
    m_maxThreadCount = workPool()->maxThreadCount();
    workPool()->setMaxThreadCount(2);
}

void TestPageItemLifetime::cleanupTestCase()
{
    workPool()->setMaxThreadCount(m_maxThreadCount);
}

void TestPageItemLifetime::retilingWhileRendering()
{
    FakePage page(letter, Qt::red);
    PageItem item(&page, 0);
    item.setRenderParameters(scaled(2.0));
    page.hold();
    const auto releaseOnExit = qScopeGuard([&page]() { page.release(); });
    QCOMPARE(item.startRender(), 4);
    QVERIFY(page.waitForRenderCalls(2));

    // Down to one tile, then up to nine, while the dropped tiles still render or wait.
    item.setRenderParameters(scaled(1.0));
    item.setRenderParameters(scaled(3.0));
    page.release();
    settleRenders();

    const QImage image = paintRendered(&item);
    QCOMPARE(image.size(), QSize(1836, 2376));
    QCOMPARE(image.pixelColor(1, 1), QColor(Qt::red));
    QCOMPARE(image.pixelColor(918, 1188), QColor(Qt::red));
    QCOMPARE(image.pixelColor(1834, 2374), QColor(Qt::red));
    // The nine tiles' pixmaps, and nothing that a dropped tile rendered.
    QCOMPARE(cacheEntriesOf(&item), 9);
}

void TestPageItemLifetime::pageItemWithDroppedTilesDestroyedWhileRendering()
{
    auto page = std::make_unique<FakePage>(letter, Qt::red);
    auto item = std::make_unique<PageItem>(page.get(), 0);
    item->setRenderParameters(scaled(2.0));
    page->hold();
    auto releaseOnExit = qScopeGuard([&page]() { page->release(); });
    QCOMPARE(item->startRender(), 4);
    QVERIFY(page->waitForRenderCalls(2));
    // One tile is left; of the three dropped ones one renders and two wait in the pool.
    item->setRenderParameters(scaled(1.0));

    const PageItem* const address = item.get();
    item.reset();
    // The destruction left the renders under way to end on their own.
    QCOMPARE(page->endedRenderCount(), 0);
    page->release();
    releaseOnExit.dismiss();
    QVERIFY(workPool()->waitForDone());
    QCOMPARE(page->endedRenderCount(), 2);
    // The waiting tiles never rendered.
    QCOMPARE(page->renderCallCount(), 2);
    page.reset();

    settleRenders();
    QTest::qWait(50);
    QCOMPARE(cacheEntriesOf(address), 0);
}

void TestPageItemLifetime::pageItemDestroyedBeforeDroppedTilesResultsArrive()
{
    auto page = std::make_unique<FakePage>(letter, Qt::red);
    auto item = std::make_unique<PageItem>(page.get(), 0);
    item->setRenderParameters(scaled(2.0));
    QCOMPARE(item->startRender(), 4);
    // Every tile has rendered; the results wait in the event queue.
    QVERIFY(workPool()->waitForDone());
    // Three tiles dropped, each with a result on its way that must never reach it or the item.
    item->setRenderParameters(scaled(1.0));

    const PageItem* const address = item.get();
    item.reset();
    page.reset();
    // Under AddressSanitizer a delivery shows as a use after free.
    settleRenders();
    QTest::qWait(50);
    QCOMPARE(cacheEntriesOf(address), 0);
}

void TestPageItemLifetime::destructionSkipsQueuedWork()
{
    FakePage busy(letter);
    busy.hold();
    PageItem busyItem(&busy, 0);
    const auto releaseOnExit = qScopeGuard([&busy]() { busy.release(); });
    busyItem.setRenderParameters(scaled(2.0));
    QCOMPARE(busyItem.startRender(), 4);
    QVERIFY(busy.waitForRenderCalls(2));

    // Should the destruction wait for the queue, the release lets the busy page's queued tiles
    // start before the destroyed item's work comes up.
    const DelayedRelease safety(&busy, safetyRelease);
    FakePage page(letter);
    auto item = std::make_unique<PageItem>(&page, 0);
    QCOMPARE(item->startRender(), 1);
    item.reset();
    QCOMPARE(busy.renderCallCount(), 2);
    QCOMPARE(page.renderCallCount(), 0);
}

void TestPageItemLifetime::documentDestroyedWhileRendering()
{
    std::vector<std::unique_ptr<FakePage>> pages;
    std::vector<std::unique_ptr<PageItem>> items;
    for (int index = 0; index < 3; ++index) {
        pages.push_back(std::make_unique<FakePage>(letter));
        items.push_back(std::make_unique<PageItem>(pages.back().get(), index));
        items.back()->setRenderParameters(scaled(2.0));
    }
    pages.front()->hold();
    auto releaseOnExit = qScopeGuard([&pages]() { pages.front()->release(); });
    for (const auto& item : items) {
        QCOMPARE(item->startRender(), 4);
    }
    QVERIFY(pages.front()->waitForRenderCalls(2));

    items.clear();
    QCOMPARE(pages.front()->endedRenderCount(), 0);
    pages.front()->release();
    releaseOnExit.dismiss();
    QVERIFY(workPool()->waitForDone());
    QCOMPARE(pages.front()->endedRenderCount(), pages.front()->renderCallCount());
    pages.clear();
    settleRenders();
    QTest::qWait(50);
}

void TestPageItemLifetime::sceneDestroyedWhileRendering()
{
    std::vector<std::unique_ptr<FakePage>> pages;
    auto scene = std::make_unique<QGraphicsScene>();
    auto releaseOnExit = qScopeGuard([&pages]() {
        for (const auto& page : pages) {
            page->release();
        }
    });
    for (int index = 0; index < 3; ++index) {
        pages.push_back(std::make_unique<FakePage>(letter));
        auto* item = new PageItem(pages.back().get(), index);
        item->setPos(0, index * 1700);
        item->setRenderParameters(scaled(2.0));
        scene->addItem(item);
        pages.back()->hold();
        QCOMPARE(item->startRender(), 4);
    }
    QVERIFY(pages.front()->waitForRenderCalls(2));

    scene.reset();
    for (const auto& page : pages) {
        QCOMPARE(page->endedRenderCount(), 0);
        page->release();
    }
    releaseOnExit.dismiss();
    QVERIFY(workPool()->waitForDone());
    for (const auto& page : pages) {
        QCOMPARE(page->endedRenderCount(), page->renderCallCount());
    }
    pages.clear();
    settleRenders();
    QTest::qWait(50);
}

ZELMORA_TEST_MAIN(TestPageItemLifetime)
#include "tst_pageitemlifetime.moc"
