/*
 * Exercises PageItem against FakePage: for each set of render parameters it checks the item's
 * bounding rectangles and transforms, the render calls the page receives, and the colours found in
 * painted images. Pages set to fail still record their render calls, so geometry and tiling tests
 * use them to look only at what was asked. Otherwise the fake page's colour shows where a render
 * landed. paintItem shows the item as it stands, while paintRendered shows it after its render.
 * Tiling, cropping and an assumed page size each change which renders start and what area the item
 * covers.
 */
#include "tests/support/fakepage.h"
#include "tests/support/testenvironment.h"
#include "tests/viewer/render/itempainting.h"
#include "viewer/render/pageitem.h"

#include <QGraphicsScene>
#include <QSignalSpy>

using namespace zelmora;
using zelmora::Test::FakePage;
using zelmora::Test::paintItem;
using zelmora::Test::paintRendered;
using zelmora::Test::renderScene;
using zelmora::Test::settleRenders;

namespace {

// Letter in points: at 72 dpi and scale 1 the item is 612 × 792 pixels.
const QSizeF letter(612.0, 792.0);

// Starts from the defaults so only the named fields differ. Both resolutions get the same value,
// and callers change Y afterwards where they need to.
RenderParameters parameters(int resolution, qreal scaleFactor, int rotation = 0,
                            RenderFlags flags = {})
{
    RenderParameters result = defaultRenderParameters();
    result.setResolutionX(resolution);
    result.setResolutionY(resolution);
    result.setScaleFactor(scaleFactor);
    result.setRotation(Rotation(rotation));
    result.setFlags(flags);
    return result;
}

// Length of a mapped vector, unaffected by translation, so it measures how many item pixels one
// page point covers along that axis.
qreal mappedLength(const QTransform& transform, const QPointF& vector)
{
    return QLineF(transform.map(QPointF()), transform.map(vector)).length();
}

} // namespace

class TestPageItem : public QObject
{
    Q_OBJECT

private slots:
    void geometry_data();
    void geometry();
    void displayedSize_data();
    void displayedSize();
    void displayedSizeOfCroppedTurnedPage();
    void parameterChange_data();
    void parameterChange();
    void painting_data();
    void painting();
    void presentationHasNoPaperOrBorder();
    void highlightsMultiply();
    void trimMarginsClipsToCropRect();
    void largePageIsTiled_data();
    void largePageIsTiled();
    void largePageRendersOnlyExposedTiles();
    void assumedSizeWaitsForRealSize();
};

void TestPageItem::geometry_data()
{
    QTest::addColumn<QSizeF>("pageSize");
    QTest::addColumn<int>("resolutionX");
    QTest::addColumn<int>("resolutionY");
    QTest::addColumn<qreal>("scaleFactor");
    QTest::addColumn<int>("rotation");
    QTest::addColumn<qreal>("devicePixelRatio");
    QTest::addColumn<QRectF>("boundingRect");
    QTest::addColumn<QSizeF>("unitLengths");

    // 612 points at 96 dpi and scale 1.5 is 612 × 96 / 72 × 1.5 = 1224 pixels, so one point maps
    // to 2 pixels.
    QTest::newRow("96 dpi at 1.5")
        << letter << 96 << 96 << 1.5 << 0 << 1.0 << QRectF(0, 0, 1224, 1584) << QSizeF(2, 2);
    // Rotation is about the origin: a quarter turn puts the page to the left of it, a half turn
    // above and to the left, three quarters above. Width and height swap for odd turns.
    QTest::newRow("turned once") << letter << 96 << 96 << 1.5 << 1 << 1.0
                                 << QRectF(-1584, 0, 1584, 1224) << QSizeF(2, 2);
    QTest::newRow("turned twice") << letter << 96 << 96 << 1.5 << 2 << 1.0
                                  << QRectF(-1224, -1584, 1224, 1584) << QSizeF(2, 2);
    QTest::newRow("turned thrice")
        << letter << 96 << 96 << 1.5 << 3 << 1.0 << QRectF(0, -1224, 1584, 1224) << QSizeF(2, 2);
    // The device pixel ratio leaves item geometry alone and only scales the render rectangle and
    // resolutions checked below.
    QTest::newRow("device pixel ratio 2")
        << letter << 96 << 96 << 1.5 << 0 << 2.0 << QRectF(0, 0, 1224, 1584) << QSizeF(2, 2);
    // 72 dpi across and 144 down: 612 wide but 792 × 2 = 1584 tall, so a point is 1 pixel across
    // and 2 down.
    QTest::newRow("unequal resolutions")
        << letter << 72 << 144 << 1.0 << 0 << 1.0 << QRectF(0, 0, 612, 1584) << QSizeF(1, 2);
    // Sizes round to whole pixels: 100.4 to 100 and 100.6 to 101.
    QTest::newRow("rounded size") << QSizeF(100.4, 100.6) << 72 << 72 << 1.0 << 0 << 1.0
                                  << QRectF(0, 0, 100, 101) << QSizeF(1, 1);
}

void TestPageItem::geometry()
{
    QFETCH(QSizeF, pageSize);
    QFETCH(int, resolutionX);
    QFETCH(int, resolutionY);
    QFETCH(qreal, scaleFactor);
    QFETCH(int, rotation);
    QFETCH(qreal, devicePixelRatio);
    QFETCH(QRectF, boundingRect);
    QFETCH(QSizeF, unitLengths);

    FakePage page(pageSize);
    // Its render calls are still recorded, which is all this test looks at.
    page.setFailing(true);
    PageItem item(&page, 0);
    RenderParameters renderParameters = parameters(resolutionX, scaleFactor, rotation);
    renderParameters.setResolutionY(resolutionY);
    renderParameters.setDevicePixelRatio(devicePixelRatio);
    item.setRenderParameters(renderParameters);

    QCOMPARE(item.uncroppedBoundingRect(), boundingRect);
    QCOMPARE(item.boundingRect(), boundingRect);

    const QTransform& transform = item.pageTransform();
    QCOMPARE(mappedLength(transform, QPointF(1, 0)), unitLengths.width());
    QCOMPARE(mappedLength(transform, QPointF(0, 1)), unitLengths.height());
    // Whatever the turn, the page's mapped rectangle starts where the bounding rectangle does.
    QCOMPARE(transform.mapRect(QRectF(QPointF(), pageSize)).topLeft(), boundingRect.topLeft());
    // Page fractions: the far corner of the page.
    QCOMPARE(item.normalizedTransform().map(QPointF(1, 1)),
             transform.map(QPointF(pageSize.width(), pageSize.height())));

    // One tile over the whole page, rendered in device pixels.
    QCOMPARE(item.startRender(), 1);
    QVERIFY(page.waitForRenderCalls(1));
    const FakePage::RenderCall call = page.renderCalls().constFirst();
    // At ratio 2 the 1224 × 1584 item asks for a 2448 × 3168 image at 96 × 1.5 × 2 = 288 dpi.
    QCOMPARE(call.rect,
             QRect(0, 0, qRound(boundingRect.width() * devicePixelRatio),
                   qRound(boundingRect.height() * devicePixelRatio)));
    QCOMPARE(call.horizontalResolution, resolutionX * scaleFactor * devicePixelRatio);
    QCOMPARE(call.verticalResolution, resolutionY * scaleFactor * devicePixelRatio);
    QCOMPARE(int(call.rotation), rotation);
    settleRenders();
}

void TestPageItem::displayedSize_data()
{
    QTest::addColumn<int>("resolution");
    QTest::addColumn<qreal>("scaleFactor");
    QTest::addColumn<int>("rotation");
    QTest::addColumn<QSizeF>("expected");

    // The displayed size ignores the scale factor but not the resolution. At 72 dpi a quarter turn
    // gives 792 × 612 at any zoom, and at 96 dpi Letter is 612 × 96 / 72 = 816 wide.
    QTest::newRow("72 dpi turned once") << 72 << 1.0 << 1 << QSizeF(792, 612);
    QTest::newRow("72 dpi turned once, zoomed") << 72 << 3.7 << 1 << QSizeF(792, 612);
    QTest::newRow("72 dpi turned thrice") << 72 << 1.0 << 3 << QSizeF(792, 612);
    QTest::newRow("72 dpi upside down") << 72 << 0.5 << 2 << QSizeF(612, 792);
    QTest::newRow("96 dpi") << 96 << 2.0 << 0 << QSizeF(816, 1056);
}

void TestPageItem::displayedSize()
{
    QFETCH(int, resolution);
    QFETCH(qreal, scaleFactor);
    QFETCH(int, rotation);
    QFETCH(QSizeF, expected);

    FakePage page(letter);
    const PageItem item(&page, 0);
    RenderParameters query = parameters(resolution, scaleFactor, rotation);
    QCOMPARE(item.displayedSize(query), expected);
    // The device pixel ratio must not change it either.
    query.setDevicePixelRatio(2.0);
    QCOMPARE(item.displayedSize(query), expected);
}

void TestPageItem::displayedSizeOfCroppedTurnedPage()
{
    // Content wide across the page but low: turned once, the displayed page is narrow and tall,
    // so the crop rectangle's width and height fractions differ.
    FakePage page(letter);
    // The content covers 90 % of the width but only 20 % of the height, given as page fractions.
    page.setContentRect(QRectF(0.05, 0.4, 0.9, 0.2));
    PageItem item(&page, 0);
    QSignalSpy cropRectChanged(&item, &PageItem::cropRectChanged);
    const RenderParameters trimmed = parameters(72, 1.0, 1, TrimMargins);
    item.setRenderParameters(trimmed);
    paintRendered(&item);
    QCOMPARE(cropRectChanged.count(), 1);
    const QRectF cropRect = item.cropRect();
    // After the quarter turn the crop's width and height fractions differ by more than 0.3.
    QVERIFY(qAbs(cropRect.width() - cropRect.height()) > 0.3);

    // What the views divide by to fit the page is the page as the item shows it.
    QCOMPARE(item.displayedSize(trimmed), item.boundingRect().size());
    // Zoom 2.5 leaves the size as it is, while 144 dpi doubles it, as with an uncropped page.
    QCOMPARE(item.displayedSize(parameters(72, 2.5, 1, TrimMargins)), item.boundingRect().size());
    QCOMPARE(item.displayedSize(parameters(144, 1.0, 1, TrimMargins)),
             2.0 * item.boundingRect().size());
    // The crop rectangle belongs to this rotation and these flags only.
    QCOMPARE(item.displayedSize(parameters(72, 1.0, 0, TrimMargins)), letter);
    QCOMPARE(item.displayedSize(parameters(72, 1.0, 1)), letter.transposed());
}

void TestPageItem::parameterChange_data()
{
    QTest::addColumn<RenderParameters>("changed");
    QTest::addColumn<bool>("refreshed");
    QTest::addColumn<QRectF>("boundingRect");
    QTest::addColumn<QColor>("waiting");
    QTest::addColumn<QColor>("rendered");

    const QRectF original(0, 0, 100, 80);
    // Each row starts from a 100 × 80 red page rendered at the defaults, then applies the changed
    // record.
    QTest::newRow("the same record")
        << defaultRenderParameters() << false << original << QColor(Qt::red) << QColor(Qt::red);
    // A scale difference of 1e-14 counts as equal and starts no render, while 1e-9 does.
    QTest::newRow("scale within tolerance")
        << parameters(72, 1.0 + 1e-14) << false << original << QColor(Qt::red) << QColor(Qt::red);
    // Rounds to the same size, but another zoom all the same.
    QTest::newRow("scale beyond tolerance")
        << parameters(72, 1.0 + 1e-9) << true << original << QColor(Qt::white) << QColor(Qt::red);
    QTest::newRow("scale 2") << parameters(72, 2.0) << true << QRectF(0, 0, 200, 160)
                             << QColor(Qt::white) << QColor(Qt::red);
    // Inverted colours turn the red page cyan and its waiting paper black.
    QTest::newRow("colours inverted") << parameters(72, 1.0, 0, InvertColors) << true << original
                                      << QColor(Qt::black) << QColor(Qt::cyan);
}

void TestPageItem::parameterChange()
{
    QFETCH(RenderParameters, changed);
    QFETCH(bool, refreshed);
    QFETCH(QRectF, boundingRect);
    QFETCH(QColor, waiting);
    QFETCH(QColor, rendered);

    FakePage page(QSizeF(100, 80), Qt::red);
    PageItem item(&page, 0);
    QCOMPARE(paintRendered(&item).pixelColor(2, 2), QColor(Qt::red));
    const QTransform transform = item.pageTransform();

    item.setRenderParameters(changed);
    QCOMPARE(item.boundingRect(), boundingRect);
    // The transform changes only when the scale does; inverted colours keep it.
    QCOMPARE(item.pageTransform() == transform, qFuzzyCompare(changed.scaleFactor(), 1.0));

    // A refreshed page waits for its new image on paper, with a spinner in the middle.
    QCOMPARE(paintItem(&item).pixelColor(2, 2), waiting);
    settleRenders();
    // One render for the first paint, and a second only if the change refreshed the page.
    QCOMPARE(page.renderCallCount(), refreshed ? 2 : 1);
    QCOMPARE(paintItem(&item).pixelColor(2, 2), rendered);
}

void TestPageItem::painting_data()
{
    QTest::addColumn<RenderFlags>("flags");
    QTest::addColumn<bool>("failing");
    QTest::addColumn<QColor>("inside");

    // A failed page shows its paper.
    QTest::newRow("paper") << RenderFlags() << true << QColor(Qt::white);
    QTest::newRow("inverted paper") << RenderFlags(InvertColors) << true << QColor(Qt::black);
    QTest::newRow("page") << RenderFlags() << false << QColor(Qt::red);
    QTest::newRow("inverted page") << RenderFlags(InvertColors) << false << QColor(Qt::cyan);
}

void TestPageItem::painting()
{
    QFETCH(RenderFlags, flags);
    QFETCH(bool, failing);
    QFETCH(QColor, inside);

    FakePage page(QSizeF(100, 80), Qt::red);
    page.setFailing(failing);
    QGraphicsScene scene;
    auto* item = new PageItem(&page, 0);
    scene.addItem(item);
    item->setRenderParameters(parameters(72, 1.0, 0, flags));
    paintRendered(item);

    // The scene from 10 pixels outside the page: pixel (10, 10) is the page's corner.
    const QImage image = renderScene(&scene, QRectF(-10, -10, 120, 100));
    QCOMPARE(image.pixelColor(60, 50), inside);
    QCOMPARE(image.pixelColor(12, 12), inside);
    QCOMPARE(image.pixelColor(108, 88), inside);
    // The light gray border along the edges, and nothing beyond.
    QCOMPARE(image.pixelColor(10, 50), QColor(Qt::lightGray));
    QCOMPARE(image.pixelColor(60, 10), QColor(Qt::lightGray));
    QCOMPARE(image.pixelColor(110, 50), QColor(Qt::lightGray));
    QCOMPARE(image.pixelColor(60, 90), QColor(Qt::lightGray));
    QCOMPARE(image.pixelColor(5, 50), QColor(Qt::darkBlue));
    QCOMPARE(image.pixelColor(115, 50), QColor(Qt::darkBlue));
}

void TestPageItem::presentationHasNoPaperOrBorder()
{
    FakePage page(QSizeF(100, 80), Qt::red);
    page.setFailing(true);
    // In presentation display a failing page shows dark blue instead of white paper, with no
    // outline.
    PageItem item(&page, 0, PageItem::PresentationDisplay);

    const QRectF around(-10, -10, 120, 100);
    QImage image = paintRendered(&item, around);
    QCOMPARE(image.pixelColor(60, 50), QColor(Qt::darkBlue));
    QCOMPARE(image.pixelColor(10, 50), QColor(Qt::darkBlue));

    page.setFailing(false);
    // Makes the item render again now that the page no longer fails.
    item.refresh();
    image = paintRendered(&item, around);
    QCOMPARE(image.pixelColor(60, 50), QColor(Qt::red));
    // Pixel 10 is the page's edge: red there means no border is drawn over it.
    QCOMPARE(image.pixelColor(10, 50), QColor(Qt::red));
    QCOMPARE(image.pixelColor(110, 50), QColor(Qt::darkBlue));
}

void TestPageItem::highlightsMultiply()
{
    FakePage page(QSizeF(200, 200), QColor(200, 200, 200));
    PageItem item(&page, 0);
    // 96 dpi: a highlight of 72 points covers 96 pixels.
    item.setRenderParameters(parameters(96, 1.0));
    // At 96 dpi a point is 4/3 pixels, so the first highlight covers pixels 48 to 144 both ways.
    item.setHighlights({QRectF(36, 36, 72, 72), QRectF(144, 72, -36, -36)});

    const QImage image = paintRendered(&item);
    // Multiplying yellow into grey 200 keeps red and green at 200 and drops blue to 0.
    const QColor highlighted(200, 200, 0);
    const QColor plain(200, 200, 200);
    QCOMPARE(image.pixelColor(50, 50), highlighted);
    QCOMPARE(image.pixelColor(140, 140), highlighted);
    // Pixel 46 lies left of 48 and pixel 150 right of 144, so both stay plain.
    QCOMPARE(image.pixelColor(46, 100), plain);
    QCOMPARE(image.pixelColor(150, 100), plain);
    // The second one, given with a negative size, spans 144 to 192 by 48 to 96.
    QCOMPARE(image.pixelColor(170, 70), highlighted);
    QCOMPARE(image.pixelColor(170, 40), plain);
    QCOMPARE(image.pixelColor(200, 70), plain);

    item.setHighlights({});
    QCOMPARE(paintItem(&item).pixelColor(50, 50), plain);
}

void TestPageItem::trimMarginsClipsToCropRect()
{
    FakePage page(QSizeF(300, 300), Qt::white);
    // Content from 0.1 to 0.5 across and 0.2 to 0.6 down: the right and bottom edges stay at
    // two thirds; every edge moves out by 1 % of the size.
    page.setContentRect(QRectF(0.1, 0.2, 0.4, 0.4));
    QGraphicsScene scene;
    auto* item = new PageItem(&page, 0);
    scene.addItem(item);
    QSignalSpy cropRectChanged(item, &PageItem::cropRectChanged);

    item->setRenderParameters(parameters(72, 1.0, 0, TrimMargins));
    QVERIFY(item->flags().testFlag(QGraphicsItem::ItemClipsToShape));
    paintRendered(item);
    // A second rendered paint must not announce the crop rectangle again.
    paintRendered(item);
    QCOMPARE(cropRectChanged.count(), 1);
    // Left and top move out by 3 from 30 and 60, while right and bottom go to two thirds, 200,
    // plus 3. That gives 27 to 203 across and 57 to 203 down, a crop of 176 × 146.
    const QRectF expected(27.0 / 300, 57.0 / 300, 176.0 / 300, 146.0 / 300);
    QCOMPARE(item->cropRect(), expected);
    QCOMPARE(item->boundingRect(), QRectF(27, 57, 176, 146));
    QCOMPARE(item->uncroppedBoundingRect(), QRectF(0, 0, 300, 300));

    // Outside the cropped rectangle nothing is painted, not even paper.
    QImage image = renderScene(&scene, QRectF(0, 0, 300, 300));
    // At (100, 100) the page is black inside its content; at (190, 190) it is white, inside the
    // crop but past the content.
    QCOMPARE(image.pixelColor(100, 100), QColor(Qt::black));
    QCOMPARE(image.pixelColor(190, 190), QColor(Qt::white));
    QCOMPARE(image.pixelColor(10, 10), QColor(Qt::darkBlue));
    QCOMPARE(image.pixelColor(250, 100), QColor(Qt::darkBlue));
    QCOMPARE(image.pixelColor(100, 250), QColor(Qt::darkBlue));

    item->setRenderParameters(parameters(72, 1.0));
    QVERIFY(!item->flags().testFlag(QGraphicsItem::ItemClipsToShape));
    // Without TrimMargins the crop rectangle is dropped, yet no further change signal is sent, as
    // the count below shows.
    QVERIFY(item->cropRect().isNull());
    QCOMPARE(item->boundingRect(), QRectF(0, 0, 300, 300));
    paintRendered(item);
    image = renderScene(&scene, QRectF(0, 0, 300, 300));
    QCOMPARE(image.pixelColor(250, 100), QColor(Qt::white));
    QCOMPARE(cropRectChanged.count(), 1);
}

void TestPageItem::largePageIsTiled_data()
{
    QTest::addColumn<QSizeF>("pageSize");
    QTest::addColumn<qreal>("scaleFactor");
    QTest::addColumn<qreal>("devicePixelRatio");
    QTest::addColumn<int>("tiles");

    // 2^24 device pixels exactly stay in one piece.
    QTest::newRow("4096 x 4096") << QSizeF(4096, 4096) << 1.0 << 1.0 << 1;
    // Just beyond 2^24 device pixels the page splits: ratio 1.01 gives a 4 × 4 grid, and one extra
    // point of width gives a 5 × 5 grid.
    QTest::newRow("4096 x 4096 at ratio 1.01") << QSizeF(4096, 4096) << 1.0 << 1.01 << 16;
    QTest::newRow("4097 x 4096") << QSizeF(4097, 4096) << 1.0 << 1.0 << 25;
    // 30600 x 39600: tiles of 4096 on the longer side.
    QTest::newRow("letter at zoom 50") << letter << 50.0 << 1.0 << 100;
}

void TestPageItem::largePageIsTiled()
{
    QFETCH(QSizeF, pageSize);
    QFETCH(qreal, scaleFactor);
    QFETCH(qreal, devicePixelRatio);
    QFETCH(int, tiles);

    FakePage page(pageSize);
    page.setFailing(true);
    PageItem item(&page, 0);
    RenderParameters renderParameters = parameters(72, scaleFactor);
    renderParameters.setDevicePixelRatio(devicePixelRatio);
    item.setRenderParameters(renderParameters);

    QCOMPARE(item.useTiling(), tiles > 1);
    // Qt fills the style option's exposed rectangle only with this flag, and here it is set
    // exactly when the page tiles.
    QCOMPARE(item.flags().testFlag(QGraphicsItem::ItemUsesExtendedStyleOption), tiles > 1);
    // The return value is the number of renders started, here one for every tile of the page.
    QCOMPARE(item.startRender(), tiles);
    settleRenders();

    // Back at a small zoom, one piece again.
    item.setRenderParameters(parameters(72, 0.1));
    QVERIFY(!item.useTiling());
    QCOMPARE(item.startRender(), 1);
    settleRenders();
}

void TestPageItem::largePageRendersOnlyExposedTiles()
{
    FakePage page(letter);
    page.setFailing(true);
    PageItem item(&page, 0);
    item.setRenderParameters(parameters(72, 50.0));
    // 30600 × 39600 cut 10 × 10 gives tiles of 3060 × 3960, so x 3060 and y 3960 meet inside the
    // exposed square.
    QCOMPARE(item.uncroppedBoundingRect(), QRectF(0, 0, 30600, 39600));

    // Around the corner that four tiles of 3060 x 3960 share.
    const QRectF exposed(3000, 3900, 120, 120);
    paintItem(&item, exposed);
    settleRenders();
    QList<FakePage::RenderCall> calls = page.renderCalls();
    QCOMPARE(calls.size(), 4);
    for (const FakePage::RenderCall& call : std::as_const(calls)) {
        QCOMPARE(call.rect.size(), QSize(3060, 3960));
        QVERIFY(QRectF(call.rect).intersects(exposed));
    }

    // Scrolled far away: only the tile there.
    const QRectF elsewhere(20000, 30000, 50, 50);
    paintItem(&item, elsewhere);
    settleRenders();
    calls = page.renderCalls();
    QCOMPARE(calls.size(), 5);
    // (20000, 30000) falls in column 20000 / 3060 = 6 and row 30000 / 3960 = 7, whose tile starts
    // at 6 × 3060 = 18360 and 7 × 3960 = 27720.
    QCOMPARE(calls.constLast().rect, QRect(18360, 27720, 3060, 3960));
}

// An item laid out with an assumed size paints its paper, renders nothing and asks once for the
// real size; given it, the item stands and renders as one made with it.
void TestPageItem::assumedSizeWaitsForRealSize()
{
    FakePage page(QSizeF(100, 80), Qt::red);
    // Built with Letter as its assumed size and index 4, although the page is 100 × 80.
    PageItem item(&page, letter, 4);
    item.setRenderParameters(parameters(72, 1.0));
    QVERIFY(item.isPageSizeAssumed());
    QCOMPARE(item.uncroppedBoundingRect(), QRectF(0, 0, 612, 792));
    QSignalSpy wanted(&item, &PageItem::pageSizeWanted);

    QImage image = paintItem(&item);
    paintItem(&item);
    // While the size is assumed, asking for a render starts none.
    QCOMPARE(item.startRender(true), 0);
    settleRenders();
    QCOMPARE(page.renderCallCount(), 0);
    QCOMPARE(image.pixelColor(300, 400), QColor(Qt::white));
    QCOMPARE(wanted.count(), 1);
    // The request carries the index the item was made with.
    QCOMPARE(wanted.at(0).at(0).toInt(), 4);

    item.setPageSize(page.size());
    QVERIFY(!item.isPageSizeAssumed());
    // An item made from the page directly must agree with it on every piece of geometry.
    PageItem reference(&page, 4);
    reference.setRenderParameters(parameters(72, 1.0));
    QCOMPARE(item.pageSize(), reference.pageSize());
    QCOMPARE(item.uncroppedBoundingRect(), reference.uncroppedBoundingRect());
    QCOMPARE(item.pageTransform(), reference.pageTransform());
    QCOMPARE(item.normalizedTransform(), reference.normalizedTransform());
    image = paintRendered(&item);
    // The image now matches the real 100 × 80 page rather than Letter.
    QCOMPARE(image.size(), QSize(100, 80));
    QCOMPARE(image.pixelColor(50, 40), QColor(Qt::red));
    QCOMPARE(wanted.count(), 1);
}

ZELMORA_TEST_MAIN(TestPageItem)
#include "tst_pageitem.moc"
