#include "common/workpool.h"
#include "tests/support/fakepage.h"
#include "tests/support/testenvironment.h"
#include "tests/support/trytimeout.h"
#include "tests/viewer/render/interactionscene.h"
#include "tests/viewer/render/itempainting.h"
#include "tests/viewer/render/textruns.h"
#include "viewer/render/pageitem.h"

#include <memory>

#include <QGraphicsView>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QThreadPool>
#include <QTimer>

using namespace std::chrono_literals;
using namespace zelmora;
using zelmora::Test::DelayedRelease;
using zelmora::Test::FakePage;
using zelmora::Test::InteractionScene;

namespace {

// "abc" in boxes of 10 at (100, 100); the item shows the page at 72 dpi, so item coordinates are
// page points.
const QPointF onText(105.0, 105.0);
const QPointF awayFromText(400.0, 600.0);

RenderParameters pointsAsPixels()
{
    RenderParameters parameters = defaultRenderParameters();
    parameters.setResolutionX(72);
    parameters.setResolutionY(72);
    return parameters;
}

void prepare(FakePage* page)
{
    page->setCharacters(Test::textRun(QStringLiteral("abc"), QPointF(100.0, 100.0), 10.0, 10.0));
}

// A new item of the page at 72 dpi in the scene, or null when the scene's view did not show.
PageItem* addItem(InteractionScene* scene, FakePage* page)
{
    auto* const item = new PageItem(page, 0);
    item->setRenderParameters(pointsAsPixels());
    return scene->add(item) ? item : nullptr;
}

Qt::CursorShape cursorOf(const PageItem* item)
{
    return item->hasCursor() ? item->cursor().shape() : Qt::ArrowCursor;
}

// Should the GUI thread wait for a held page's text, the release lets the page go on, and the
// checks then see the work that should not have been done there.
constexpr std::chrono::minutes safetyRelease(2);

} // namespace

// A page whose text extraction does not end, as Poppler's on a hostile page: the page item builds
// its reading order on the pool, so that the pointer, the event loop and the item's destruction
// never wait for the extraction to finish on the GUI thread.
class TestPageItemTextJob : public QObject
{
    Q_OBJECT

private slots:
    void pointerStaysLiveWhileTheTextIsHeld();
    void orderArrivesForASelectionSetBefore();
    void destroyedWhileTheTextIsHeld_data();
    void destroyedWhileTheTextIsHeld();
    void destructionDropsAQueuedBuild();
    void thumbnailsBuildNoOrder();
};

void TestPageItemTextJob::pointerStaysLiveWhileTheTextIsHeld()
{
    FakePage page;
    prepare(&page);
    page.holdText();
    // Should the GUI thread read the text itself, it waits until this release, and the checks
    // below then find the order built.
    const DelayedRelease safety([&page]() { page.releaseText(); }, safetyRelease);
    InteractionScene scene;
    PageItem* const item = addItem(&scene, &page);
    QVERIFY(item != nullptr);
    QSignalSpy ready(item, &PageItem::textOrderReady);

    // Entering the page starts the build, which waits inside the page's text on a pool thread.
    scene.hover(awayFromText);
    scene.hover(onText);
    QVERIFY(page.waitForCharactersCalls(1));
    QVERIFY(!item->isTextOrderReady());
    QCOMPARE(cursorOf(item), Qt::ArrowCursor);
    QCOMPARE(scene.view()->viewport()->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(item->characterIndexAt(onText, false), -1);
    QCOMPARE(item->characterCount(), 0);

    // A press on the text is one away from text, which the item leaves to the view.
    QVERIFY(!scene.press(onText, Qt::LeftButton));
    scene.release(onText, Qt::LeftButton);

    // The event loop goes on.
    bool timerRan = false;
    QTimer::singleShot(0, item, [&timerRan]() { timerRan = true; });
    QTRY_VERIFY_WITH_TIMEOUT(timerRan, zelmora::Test::tryTimeoutMs);
    QCOMPARE(ready.count(), 0);

    page.releaseText();
    QTRY_COMPARE_WITH_TIMEOUT(ready.count(), 1, zelmora::Test::tryTimeoutMs);
    QVERIFY(item->isTextOrderReady());
    scene.hover(awayFromText);
    scene.hover(onText);
    QCOMPARE(cursorOf(item), Qt::IBeamCursor);
    QCOMPARE(item->characterIndexAt(onText, false), 0);
    QCOMPARE(item->characterCount(), 3);
    // Asked again and again while it was held, the page was read once.
    QCOMPARE(page.charactersCallCount(), 1);
}

void TestPageItemTextJob::orderArrivesForASelectionSetBefore()
{
    FakePage page;
    prepare(&page);
    page.holdText();
    const DelayedRelease safety([&page]() { page.releaseText(); }, safetyRelease);
    PageItem item(&page, 0);
    item.setRenderParameters(pointsAsPixels());

    // Reading the text starts the build but does not wait for it.
    item.setTextSelection(1, 2);
    QCOMPARE(item.selectedText(), QString());
    QVERIFY(page.waitForCharactersCalls(1));

    QSignalSpy ready(&item, &PageItem::textOrderReady);
    page.releaseText();
    QTRY_COMPARE_WITH_TIMEOUT(ready.count(), 1, zelmora::Test::tryTimeoutMs);
    QCOMPARE(item.selectedText(), QStringLiteral("bc"));
}

void TestPageItemTextJob::destroyedWhileTheTextIsHeld_data()
{
    QTest::addColumn<bool>("wholeScene");

    QTest::newRow("the item") << false;
    QTest::newRow("the scene and its view") << true;
}

// The build under way cannot be stopped; the destruction waits for that one page and no longer,
// and nothing of the item is touched when the build ends.
void TestPageItemTextJob::destroyedWhileTheTextIsHeld()
{
    QFETCH(bool, wholeScene);

    FakePage page;
    prepare(&page);
    page.holdText();
    auto scene = std::make_unique<InteractionScene>();
    // Lets a failed check's early return go past the scene's destruction.
    const auto releaseOnExit = qScopeGuard([&page]() { page.releaseText(); });
    PageItem* const item = addItem(scene.get(), &page);
    QVERIFY(item != nullptr);
    scene->hover(onText);
    QVERIFY(page.waitForCharactersCalls(1));

    {
        const DelayedRelease release([&page]() { page.releaseText(); }, 200ms);
        if (wholeScene) {
            scene.reset();
        } else {
            delete item;
        }
    }
    QCOMPARE(page.charactersCallCount(), 1);
    // Whatever the finished build posted goes nowhere.
    QCoreApplication::processEvents();
}

void TestPageItemTextJob::destructionDropsAQueuedBuild()
{
    QThreadPool* const pool = workPool();
    const int threads = pool->maxThreadCount();
    pool->setMaxThreadCount(1);
    const auto restore = qScopeGuard([pool, threads]() { pool->setMaxThreadCount(threads); });

    // The one worker waits inside another page's text.
    FakePage busy;
    prepare(&busy);
    busy.holdText();
    const DelayedRelease safety([&busy]() { busy.releaseText(); }, safetyRelease);
    PageItem busyItem(&busy, 0);
    busyItem.startTextOrder();
    QVERIFY(busy.waitForCharactersCalls(1));

    FakePage page;
    prepare(&page);
    auto item = std::make_unique<PageItem>(&page, 1);
    item->startTextOrder();
    item.reset();

    busy.releaseText();
    QTRY_VERIFY_WITH_TIMEOUT(busyItem.isTextOrderReady(), zelmora::Test::tryTimeoutMs);
    pool->waitForDone();
    QCOMPARE(page.charactersCallCount(), 0);
}

void TestPageItemTextJob::thumbnailsBuildNoOrder()
{
    FakePage page;
    prepare(&page);
    PageItem item(&page, 0, PageItem::ThumbnailDisplay);
    item.startTextOrder();
    QCOMPARE(item.characterCount(), 0);
    QCOMPARE(item.characterIndexAt(onText, true), -1);
    workPool()->waitForDone();
    QCOMPARE(page.charactersCallCount(), 0);
}

ZELMORA_TEST_MAIN(TestPageItemTextJob)
#include "tst_pageitemtextjob.moc"
