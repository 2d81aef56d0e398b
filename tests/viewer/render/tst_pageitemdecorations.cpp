#include "tests/support/fakepage.h"
#include "tests/support/testenvironment.h"
#include "tests/viewer/render/decorationprobe.h"
#include "tests/viewer/render/interactionscene.h"
#include "tests/viewer/render/itempainting.h"
#include "viewer/render/pageitem.h"

#include <QSignalSpy>

using namespace zelmora;
using namespace zelmora::Test;

// What a page item paints over its page with the default settings: the outlines of its links in
// red and of its form fields in blue, turned with the page, none in a presentation; and the
// rubber band while it is drawn, a dashed line that shows against any page.
class TestPageItemDecorations : public QObject
{
    Q_OBJECT

private slots:
    void outlines_data();
    void outlines();
    void rubberBand_data();
    void rubberBand();
};

void TestPageItemDecorations::outlines_data()
{
    QTest::addColumn<int>("displayMode");
    QTest::addColumn<int>("rotation");
    QTest::addColumn<bool>("outlined");

    for (int rotation = 0; rotation <= 3; ++rotation) {
        QTest::addRow("turned %d", 90 * rotation)
            << int(PageItem::NormalDisplay) << rotation << true;
    }
    QTest::newRow("presentation") << int(PageItem::PresentationDisplay) << 0 << false;
}

void TestPageItemDecorations::outlines()
{
    QFETCH(int, displayMode);
    QFETCH(int, rotation);
    QFETCH(bool, outlined);

    FakePage page(DecorationProbe::pageSize);
    DecorationProbe::addElements(&page);
    PageItem item(&page, 0, PageItem::DisplayMode(displayMode));
    RenderParameters parameters = defaultRenderParameters();
    parameters.setRotation(Rotation(rotation));
    item.setRenderParameters(parameters);
    item.startLoadInteractiveElements();
    QVERIFY(waitForElements(&item));

    const QImage image = paintRendered(&item);
    const QRect link = DecorationProbe::imageRect(item, DecorationProbe::link);
    const QRect field = DecorationProbe::imageRect(item, DecorationProbe::formField);
    if (!outlined) {
        QCOMPARE(DecorationProbe::box(image, Qt::red), QRect());
        QCOMPARE(DecorationProbe::box(image, Qt::blue), QRect());
        return;
    }
    QVERIFY2(DecorationProbe::near(DecorationProbe::box(image, Qt::red), link),
             qPrintable(DecorationProbe::describe(DecorationProbe::box(image, Qt::red), link)));
    QVERIFY2(DecorationProbe::near(DecorationProbe::box(image, Qt::blue), field),
             qPrintable(DecorationProbe::describe(DecorationProbe::box(image, Qt::blue), field)));
    // Outlines only: the page shows inside them.
    QCOMPARE(image.pixelColor(link.center()), QColor(Qt::white));
    QCOMPARE(image.pixelColor(field.center()), QColor(Qt::white));
}

void TestPageItemDecorations::rubberBand_data()
{
    QTest::addColumn<QColor>("paper");
    QTest::addColumn<QColor>("band");

    QTest::newRow("white page") << QColor(Qt::white) << QColor(Qt::black);
    QTest::newRow("black page") << QColor(Qt::black) << QColor(Qt::white);
    QTest::newRow("grey page") << QColor(0x40, 0x80, 0xc0) << QColor(0xbf, 0x7f, 0x3f);
}

// A zoom band, which ends without a menu: drawn while the button is held, gone after release.
void TestPageItemDecorations::rubberBand()
{
    QFETCH(QColor, paper);
    QFETCH(QColor, band);

    FakePage page(QSizeF(400, 400), paper);
    auto* const item = new PageItem(&page, 0);
    InteractionScene scene;
    QVERIFY(scene.add(item));
    paintRendered(item);
    QSignalSpy started(item, &PageItem::rubberBandStarted);
    QSignalSpy finished(item, &PageItem::rubberBandFinished);
    const Qt::KeyboardModifiers zoom = Qt::ControlModifier | Qt::ShiftModifier;
    const QRect drawn(QPoint(100, 120), QPoint(300, 260));

    QVERIFY(scene.press(drawn.topLeft(), Qt::LeftButton, zoom));
    scene.move(QPointF(200, 200), Qt::LeftButton, zoom);
    scene.move(drawn.bottomRight(), Qt::LeftButton, zoom);
    QCOMPARE(started.count(), 1);
    QImage image = paintItem(item);
    QVERIFY2(DecorationProbe::near(DecorationProbe::box(image, band), drawn),
             qPrintable(DecorationProbe::describe(DecorationProbe::box(image, band), drawn)));
    QCOMPARE(image.pixelColor(drawn.center()), paper);
    // Dashed: along each edge the band shows for part of the way only.
    for (const int y : {drawn.top(), drawn.bottom()}) {
        int shown = 0;
        for (int x = drawn.left() + 1; x < drawn.right(); ++x) {
            shown += image.pixelColor(x, y) == band ? 1 : 0;
        }
        QVERIFY2(shown > drawn.width() / 4 && shown < drawn.width() * 9 / 10,
                 qPrintable(QStringLiteral("%1 of %2 pixels").arg(shown).arg(drawn.width())));
    }

    scene.release(drawn.bottomRight(), Qt::LeftButton, zoom);
    QCOMPARE(finished.count(), 1);
    image = paintItem(item);
    QCOMPARE(DecorationProbe::box(image, band), QRect());
}

ZELMORA_TEST_MAIN(TestPageItemDecorations)

#include "tst_pageitemdecorations.moc"
