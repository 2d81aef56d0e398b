#include "tests/support/fakepage.h"
#include "tests/support/testenvironment.h"
#include "tests/support/trytimeout.h"
#include "tests/viewer/render/itempainting.h"
#include "viewer/render/pageitem.h"
#include "viewer/render/settings.h"

#include <QGraphicsScene>
#include <QScopeGuard>
#include <QSignalSpy>

using namespace zelmora;
using zelmora::Test::changedAreas;
using zelmora::Test::FakePage;
using zelmora::Test::paintItem;
using zelmora::Test::paintRendered;
using zelmora::Test::settleRenders;
using zelmora::Test::takeChangedAreas;

namespace {

const QSizeF letter(612.0, 792.0);

RenderParameters parameters(qreal scaleFactor, int rotation = 0, RenderFlags flags = {})
{
    RenderParameters result = defaultRenderParameters();
    result.setScaleFactor(scaleFactor);
    result.setRotation(Rotation(rotation));
    result.setFlags(flags);
    return result;
}

} // namespace

// Page items with pageItem/keepObsoletePixmaps switched on: while a new image is rendered, a
// tile shows its previous one stretched to its new size.
class TestObsoletePixmaps : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void standByImage_data();
    void standByImage();
    void standByPixmapRepaintsWhileNoRenderStarted();
};

void TestObsoletePixmaps::initTestCase()
{
    Test::presetViewerSettings({{QStringLiteral("pageItem/keepObsoletePixmaps"), true}});
    QVERIFY(Settings::instance()->pageItem().keepObsoletePixmaps());
}

void TestObsoletePixmaps::standByImage_data()
{
    QTest::addColumn<RenderParameters>("initial");
    QTest::addColumn<RenderParameters>("changed");
    QTest::addColumn<QRectF>("area");
    QTest::addColumn<QColor>("waiting");
    QTest::addColumn<QColor>("rendered");

    QTest::newRow("zoom") << parameters(1.0) << parameters(1.5) << QRectF() << QColor(Qt::red)
                          << QColor(Qt::blue);
    // Another rotation or other flags make the previous image wrong: paper until the new one.
    QTest::newRow("turned") << parameters(1.0) << parameters(1.0, 1) << QRectF()
                            << QColor(Qt::white) << QColor(Qt::blue);
    QTest::newRow("colours inverted") << parameters(1.0) << parameters(1.0, 0, InvertColors)
                                      << QRectF() << QColor(Qt::black) << QColor(Qt::yellow);
    // Large enough to be tiled: 8 x 8 tiles at both zooms.
    QTest::newRow("tiled zoom") << parameters(10.0) << parameters(10.1) << QRectF(0, 0, 20, 20)
                                << QColor(Qt::red) << QColor(Qt::blue);
    // 8 x 8 tiles, then 5 x 5 larger ones: the tiles no longer match their previous images.
    QTest::newRow("tiled zoom to other tiles")
        << parameters(10.0) << parameters(11.0) << QRectF(0, 0, 20, 20) << QColor(Qt::white)
        << QColor(Qt::blue);
}

void TestObsoletePixmaps::standByImage()
{
    QFETCH(RenderParameters, initial);
    QFETCH(RenderParameters, changed);
    QFETCH(QRectF, area);
    QFETCH(QColor, waiting);
    QFETCH(QColor, rendered);

    FakePage page(letter, Qt::red);
    PageItem item(&page, 0);
    item.setRenderParameters(initial);
    QCOMPARE(item.useTiling(), !area.isNull());
    QCOMPARE(paintRendered(&item, area).pixelColor(5, 5), QColor(Qt::red));

    page.setColor(Qt::blue);
    page.hold();
    const auto releaseOnExit = qScopeGuard([&page]() { page.release(); });
    item.setRenderParameters(changed);
    QCOMPARE(paintItem(&item, area).pixelColor(5, 5), waiting);

    page.release();
    QCOMPARE(paintRendered(&item, area).pixelColor(5, 5), rendered);
}

void TestObsoletePixmaps::standByPixmapRepaintsWhileNoRenderStarted()
{
    FakePage page(QSizeF(100, 80), Qt::red);
    QGraphicsScene scene;
    auto* item = new PageItem(&page, 0);
    scene.addItem(item);
    const auto releaseOnExit = qScopeGuard([&page]() { page.release(); });
    QCOMPARE(paintRendered(item).pixelColor(50, 40), QColor(Qt::red));

    // A run that the zoom below cancels, held so that it still reports running.
    page.setColor(Qt::blue);
    page.hold();
    QCOMPARE(item->startRender(), 1);
    QVERIFY(page.waitForRenderCalls(2));
    item->setRenderParameters(parameters(1.5));
    // Quiet first: the spinners painted before asked for repaints 100 ms after them. The scene
    // is quiet once a look at it twice that long sees no change; a busy machine only makes the
    // wait longer.
    QSignalSpy changed(&scene, &QGraphicsScene::changed);
    const auto quiet = [&changed] {
        changed.clear();
        QTest::qWait(200);
        return changed.isEmpty();
    };
    QVERIFY(QTest::qWaitFor(quiet, zelmora::Test::tryTimeoutMs));

    // The painting that the run's end may cause while its task still reports running: the tile
    // can start no render and shows its previous image...
    const QImage image = paintItem(item);
    QCOMPARE(image.pixelColor(75, 60), QColor(Qt::red));
    QCOMPARE(image.pixelColor(2, 2), QColor(Qt::red));
    // ... and, as nothing may be on its way to it, asks for the next painting by itself.
    QTRY_VERIFY_WITH_TIMEOUT(!changedAreas(changed).isEmpty(), zelmora::Test::tryTimeoutMs);
    QCOMPARE(page.renderCallCount(), 2);

    page.release();
    settleRenders();
    QCOMPARE(paintRendered(item).pixelColor(75, 60), QColor(Qt::blue));
}

ZELMORA_TEST_MAIN(TestObsoletePixmaps)
#include "tst_obsoletepixmaps.moc"
