/*
 * Tests ThumbnailItem, which derives from PageItem. The tests cover its tool tip, which gives the
 * page size in millimetres and a paper format when one matches, and its bounding rect of margins
 * plus a label area below the page. They also cover painting of the inset page, the highlight
 * frame and the crop border, repaints only when the highlight changes, and which clicks emit
 * linkClicked. A last test checks that it renders one untiled image even where a page item would
 * tile. Pages are FakePage objects whose size, colour, content rect and failure each test sets.
 */
#include "tests/support/fakepage.h"
#include "tests/support/testenvironment.h"
#include "tests/viewer/render/itempainting.h"
#include "viewer/render/pageitem.h"
#include "viewer/render/thumbnailitem.h"

#include <cmath>

#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QSignalSpy>

using namespace zelmora;
using zelmora::Test::FakePage;
using zelmora::Test::paintItem;
using zelmora::Test::paintRendered;
using zelmora::Test::settleRenders;
using zelmora::Test::takeChangedAreas;

class TestThumbnailItem : public QObject
{
    Q_OBJECT

private slots:
    void toolTip_data();
    void toolTip();
    void boundingRect_data();
    void boundingRect();
    void paintsPageInsetWithFrame();
    void croppedPageBorderStaysAroundPage();
    void highlightRepaintsOnlyOnChange();
    void click_data();
    void click();
    void neverTiled();
};

void TestThumbnailItem::toolTip_data()
{
    QTest::addColumn<QSizeF>("pageSize");
    QTest::addColumn<QString>("toolTip");

    // 595.276 points divided by 72 and times 25.4 gives 210.0 mm, and 841.89 gives 297.0 mm.
    QTest::newRow("A4") << QSizeF(595.276, 841.89) << "210.0 mm x 297.0 mm (A4)";
    QTest::newRow("A4 landscape") << QSizeF(841.89, 595.276) << "297.0 mm x 210.0 mm (A4)";
    QTest::newRow("Letter") << QSizeF(612, 792) << "215.9 mm x 279.4 mm (Letter)";
    QTest::newRow("A0") << QSizeF(2383.94, 3370.39) << "841.0 mm x 1189.0 mm (A0)";
    QTest::newRow("B5") << QSizeF(498.9, 708.66) << "176.0 mm x 250.0 mm (B5)";
    // The sizes come from halving in floating point: A10 is 26.3 x 37.2, not 26 x 37.
    QTest::newRow("A10") << QSizeF(74.5, 105.4) << "26.3 mm x 37.2 mm (A10)";
    // 597 and 844 points come to 210.6 and 297.7 mm, each within a millimetre of A4, so the name
    // still shows with the measured size.
    QTest::newRow("within a millimetre") << QSizeF(597, 844) << "210.6 mm x 297.7 mm (A4)";
    QTest::newRow("no standard size") << QSizeF(100, 100) << "35.3 mm x 35.3 mm";
    // Each side matches some standard on its own, but not the same one, so no format is named.
    QTest::newRow("A4 wide, Letter high") << QSizeF(595.276, 792) << "210.0 mm x 279.4 mm";
}

void TestThumbnailItem::toolTip()
{
    QFETCH(QSizeF, pageSize);
    QFETCH(QString, toolTip);

    FakePage page(pageSize);
    const ThumbnailItem item(&page, QStringLiteral("1"), 0);
    QCOMPARE(item.toolTip(), toolTip);
    QVERIFY(!item.acceptHoverEvents());
}

void TestThumbnailItem::boundingRect_data()
{
    QTest::addColumn<QSizeF>("pageSize");
    QTest::addColumn<QMarginsF>("margins");

    // Portrait pages get 8 at the sides and 6 above and below, landscape pages the other way
    // round, and equal sides take the portrait margins.
    QTest::newRow("portrait") << QSizeF(100, 200) << QMarginsF(8, 6, 8, 6);
    QTest::newRow("square counts as portrait") << QSizeF(100, 100) << QMarginsF(8, 6, 8, 6);
    QTest::newRow("landscape") << QSizeF(200, 100) << QMarginsF(6, 8, 6, 8);
}

void TestThumbnailItem::boundingRect()
{
    QFETCH(QSizeF, pageSize);
    QFETCH(QMarginsF, margins);

    FakePage page(pageSize);
    const ThumbnailItem item(&page, QStringLiteral("12"), 11);
    QVERIFY(item.labelAreaHeight() > 0.0);
    // The label area lies below the page, under the bottom margin.
    QCOMPARE(item.boundingRect(),
             QRectF(QPointF(), pageSize)
                 .adjusted(-margins.left(), -margins.top(), margins.right(),
                           margins.bottom() + item.labelAreaHeight()));
}

void TestThumbnailItem::paintsPageInsetWithFrame()
{
    FakePage page(QSizeF(100, 200), Qt::red);
    ThumbnailItem item(&page, QString(), 0);
    // Item coordinates: the page spans 0 to 100 by 0 to 200 and is drawn into 5 to 95 by 5 to
    // 195; the image starts at (-8, -6).
    const auto at = [](const QImage& image, qreal x, qreal y) {
        // The image begins at item (-8, -6), so adding 8 and 6 gives pixels; int() truncates, so
        // (93, 193) reads pixel (101, 199).
        return image.pixelColor(int(x) + 8, int(y) + 6);
    };

    QImage image = paintRendered(&item);
    QCOMPARE(at(image, 50, 100), QColor(Qt::red));
    QCOMPARE(at(image, 6, 6), QColor(Qt::red));
    QCOMPARE(at(image, 93, 193), QColor(Qt::red));
    // Item x 2 lies in the inset between the page's edge and the drawn page, so it shows the dark
    // blue background, not red.
    QCOMPARE(at(image, 2, 100), QColor(Qt::darkBlue));
    QCOMPARE(at(image, 50, 2), QColor(Qt::darkBlue));

    item.setHighlighted(true);
    image = paintItem(&item);
    // The frame covers 8 pixels left and right of the drawn page and 6 above and below, in a
    // translucent light gray.
    const qreal alpha = 100.0 / 255.0;
    // Light gray 200 at alpha 100/255 over dark blue (0, 0, 128) gives red 78 and blue 78 + 78 =
    // 156; the loop compares only red and blue.
    const QColor frame(qRound(200 * alpha), qRound(200 * alpha),
                       qRound(200 * alpha + 128 * (1.0 - alpha)));
    for (const QPointF& point : {QPointF(1, 100), QPointF(98, 100), QPointF(50, 1)}) {
        const QColor color = at(image, point.x(), point.y());
        QVERIFY2(qAbs(color.red() - frame.red()) <= 2 && qAbs(color.blue() - frame.blue()) <= 2,
                 qPrintable(color.name()));
    }
    QCOMPARE(at(image, 50, 100), QColor(Qt::red));
    // Beyond the frame's edge.
    QCOMPARE(at(image, -4, 100), QColor(Qt::darkBlue));
}

void TestThumbnailItem::croppedPageBorderStaysAroundPage()
{
    FakePage page(QSizeF(100, 200));
    // Together with the TrimMargins flag, this content rect gives the item a non-null crop rect,
    // as checked after the first paint.
    page.setContentRect(QRectF(0.1, 0.1, 0.8, 0.8));
    // No label, so that no text is drawn.
    ThumbnailItem item(&page, QString(), 0);
    RenderParameters trimmed = defaultRenderParameters();
    trimmed.setFlags(TrimMargins);
    item.setRenderParameters(trimmed);
    paintRendered(&item);
    QVERIFY(!item.cropRect().isNull());

    // The border goes around the cropped page, never around the frame and the label area. Drawn
    // shrunk with the page, it blends light gray with the background.
    const QRectF bounds = item.boundingRect();
    // The base class's rect is the page alone, without margins or label area; growing it by 1
    // keeps a border drawn on its edge inside.
    const QRectF pageRect = item.PageItem::boundingRect().adjusted(-1, -1, 1, 1);
    const QImage image = paintItem(&item);
    int borderPixels = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor color = image.pixelColor(x, y);
            // Only the border is gray with red equal to green between 100 and 240. White is 255,
            // the page has no green, and the dark blue background has red 0.
            if (color.red() == color.green() && color.red() > 100 && color.red() < 240) {
                // The image starts at the bounding rect's top left, so adding that turns pixel
                // coordinates into item coordinates.
                QVERIFY2(pageRect.contains(bounds.topLeft() + QPointF(x, y)),
                         qPrintable(QStringLiteral("%1, %2").arg(x).arg(y)));
                ++borderPixels;
            }
        }
    }
    QVERIFY(borderPixels > 0);
}

void TestThumbnailItem::highlightRepaintsOnlyOnChange()
{
    FakePage page;
    QGraphicsScene scene;
    auto* item = new ThumbnailItem(&page, QStringLiteral("1"), 0);
    scene.addItem(item);
    QSignalSpy changed(&scene, &QGraphicsScene::changed);
    takeChangedAreas(&changed);

    // The first take drained the changes from adding the item, so an unchanged highlight must add
    // none.
    item->setHighlighted(false);
    QVERIFY(takeChangedAreas(&changed).isEmpty());

    item->setHighlighted(true);
    QVERIFY(item->isHighlighted());
    const QList<QRectF> rects = takeChangedAreas(&changed);
    QCOMPARE(rects.size(), 1);
    // A single changed area covers the whole item, margins and label area included.
    QVERIFY(rects.constFirst().contains(item->sceneBoundingRect()));

    item->setHighlighted(true);
    QVERIFY(takeChangedAreas(&changed).isEmpty());
}

void TestThumbnailItem::click_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<bool>("newTab");

    QTest::newRow("left") << Qt::LeftButton << Qt::KeyboardModifiers() << true << false;
    // A middle click is accepted like a left one but sets the first argument, asking for a new
    // tab.
    QTest::newRow("middle") << Qt::MiddleButton << Qt::KeyboardModifiers() << true << true;
    // Right clicks and clicks with modifiers are left unaccepted and emit nothing.
    QTest::newRow("right") << Qt::RightButton << Qt::KeyboardModifiers() << false << false;
    QTest::newRow("Ctrl + left") << Qt::LeftButton << Qt::KeyboardModifiers(Qt::ControlModifier)
                                 << false << false;
    QTest::newRow("Shift + middle")
        << Qt::MiddleButton << Qt::KeyboardModifiers(Qt::ShiftModifier) << false << false;
}

void TestThumbnailItem::click()
{
    QFETCH(Qt::MouseButton, button);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, accepted);
    QFETCH(bool, newTab);

    FakePage page;
    QGraphicsScene scene;
    auto* item = new ThumbnailItem(&page, QStringLiteral("5"), 4);
    scene.addItem(item);
    QSignalSpy linkClicked(item, qOverload<bool, int, qreal, qreal>(&PageItem::linkClicked));

    QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
    press.setButton(button);
    press.setButtons(button);
    press.setModifiers(modifiers);
    press.setScenePos(QPointF(50, 50));
    press.setPos(QPointF(50, 50));
    // The event starts out accepted, so an item that ignores the press has to turn it false for
    // the check below to pass.
    press.setAccepted(true);
    scene.sendEvent(item, &press);

    QCOMPARE(press.isAccepted(), accepted);
    QCOMPARE(linkClicked.count(), accepted ? 1 : 0);
    if (accepted) {
        const QList<QVariant> arguments = linkClicked.constFirst();
        QCOMPARE(arguments.at(0).toBool(), newTab);
        // The item was made with label "5" and index 4, and the signal carries 5, with NaN for
        // both coordinates.
        QCOMPARE(arguments.at(1).toInt(), 5);
        QVERIFY(std::isnan(arguments.at(2).toDouble()));
        QVERIFY(std::isnan(arguments.at(3).toDouble()));
    }
}

void TestThumbnailItem::neverTiled()
{
    // Large enough for a page item in the document view to be tiled.
    FakePage page(QSizeF(4097, 4096));
    // The render fails, so only the requested rectangle is looked at, not any image.
    page.setFailing(true);
    const PageItem pageItem(&page, 0);
    // A plain page item of this size does tile, which makes the thumbnail's result below
    // meaningful.
    QVERIFY(pageItem.useTiling());

    ThumbnailItem item(&page, QStringLiteral("1"), 0);
    QVERIFY(!item.useTiling());
    QCOMPARE(item.startRender(), 1);
    QVERIFY(page.waitForRenderCalls(1));
    // One image of the whole item, which a thumbnail keeps within the budget of one image by
    // drawing such a page smaller.
    const QRect whole(QPoint(), item.uncroppedBoundingRect().size().toSize());
    QCOMPARE(page.renderCalls().constFirst().rect, whole);
    // The product is taken in 64 bits so that a large width times height cannot overflow int.
    QVERIFY(qint64(whole.width()) * whole.height() <= PageItem::maximumUntiledPixels);
    settleRenders();
}

ZELMORA_TEST_MAIN(TestThumbnailItem)
#include "tst_thumbnailitem.moc"
