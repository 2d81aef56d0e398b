/*
 * Checks that page items for pages from empty to far beyond the model's largest keep bounded,
 * consistent geometry in every display mode, rotation, zoom and device pixel ratio, and that
 * painting a corner of the page renders only a few tiles, each within the image budget. The data
 * function crosses eight sizes with three modes. The test function reuses one item through every
 * rotation, zoom and ratio, so each step starts from the geometry the previous step left.
 */
#include "tests/support/fakepage.h"
#include "tests/support/testenvironment.h"
#include "tests/viewer/render/itempainting.h"
#include "viewer/model/imagebudget.h"
#include "viewer/render/pageitem.h"
#include "viewer/render/thumbnailitem.h"

#include <cmath>
#include <memory>

using namespace zelmora;
using zelmora::Test::FakePage;

namespace {

// Used for both axes, so a zoom of 1 shows 96/72 device pixels per page point at a ratio of 1.
constexpr int resolution = 96;

std::unique_ptr<PageItem> makeItem(FakePage* page, PageItem::DisplayMode mode)
{
    if (mode == PageItem::ThumbnailDisplay) {
        // Thumbnail mode builds a ThumbnailItem; the other modes build a plain PageItem with that
        // mode.
        return std::make_unique<ThumbnailItem>(page, QStringLiteral("1"), 0);
    }
    return std::make_unique<PageItem>(page, 0, mode);
}

RenderParameters parameters(qreal scaleFactor, int rotation, qreal devicePixelRatio)
{
    RenderParameters result = defaultRenderParameters();
    result.setResolutionX(resolution);
    result.setResolutionY(resolution);
    result.setScaleFactor(scaleFactor);
    result.setRotation(Rotation(rotation));
    result.setDevicePixelRatio(devicePixelRatio);
    return result;
}

// Whether the page fits the item's limits at the parameters as they are.
bool fitsUnchanged(const QSizeF& size, const RenderParameters& asked, PageItem::DisplayMode mode)
{
    // Gives device pixels per page point; at zoom 1 and ratio 2 this is 96 × 1 / 72 × 2 ≈ 2.67, so
    // a letter page's long side of 792 points is about 2112 device pixels.
    const qreal scale = asked.resolutionX() * asked.scaleFactor() / 72.0 * asked.devicePixelRatio();
    const qreal longSide = qMax(size.width(), size.height()) * scale;
    const qreal pixels = size.width() * scale * size.height() * scale;
    // The pixel-count limit applies only to thumbnails, and with a margin of a tenth below the
    // model's image budget.
    return longSide <= PageItem::maximumExtent
        && (mode != PageItem::ThumbnailDisplay || pixels <= 0.9 * Model::maximumImagePixels);
}

} // namespace

// Page items of pages from empty to enormous, at every rotation and at zooms up to far beyond the
// largest step, on screens of one and two device pixels per pixel. Tiling stays at its default
// (off), so large pages tile because they must.
class TestPageItemBoxes : public QObject
{
    Q_OBJECT

private slots:
    void boundedAtEveryZoomAndRotation_data();
    void boundedAtEveryZoomAndRotation();
};

void TestPageItemBoxes::boundedAtEveryZoomAndRotation_data()
{
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<int>("mode");

    // Zero, needle and thread sizes test empty and extreme aspect ratios.
    const QList<QPair<const char*, QSizeF>> sizes = {
        {"empty", QSizeF(0.0, 0.0)},
        {"one point", QSizeF(1.0, 1.0)},
        {"letter", QSizeF(612.0, 792.0)},
        {"200000 points", QSizeF(200000.0, 200000.0)},
        {"needle", QSizeF(1.0, 1.0e6)},
        {"thread", QSizeF(1.0e6, 1.0)},
        {"largest the model reports", QSizeF(1.0e6, 1.0e6)},
        {"beyond the model", QSizeF(1.0e9, 1.0e9)},
    };
    const QList<QPair<const char*, PageItem::DisplayMode>> modes = {
        {"normal", PageItem::NormalDisplay},
        {"presentation", PageItem::PresentationDisplay},
        {"thumbnail", PageItem::ThumbnailDisplay},
    };
    for (const auto& [sizeName, size] : sizes) {
        for (const auto& [modeName, mode] : modes) {
            // Rows are named like "letter, thumbnail"; the mode goes in as an int to match its
            // column.
            QTest::addRow("%s, %s", sizeName, modeName) << size << int(mode);
        }
    }
}

void TestPageItemBoxes::boundedAtEveryZoomAndRotation()
{
    QFETCH(QSizeF, size);
    QFETCH(int, mode);
    const auto displayMode = PageItem::DisplayMode(mode);

    FakePage page(size);
    // The constructor prepares the geometry at 72 dpi and zoom 1 already.
    const std::unique_ptr<PageItem> item = makeItem(&page, displayMode);

    // The values 0 to 3 are cast to Rotation.
    for (int rotation = 0; rotation < 4; ++rotation) {
        // At zoom 1e4 and ratio 2, a letter page's long side is about 792 × 96 / 72 × 1e4 × 2 ≈
        // 2.1e7 device pixels, far over the extent limit, so the rendered scale has to drop.
        for (const qreal scaleFactor : {1.0, 50.0, 1.0e4}) {
            for (const qreal devicePixelRatio : {1.0, 2.0}) {
                const RenderParameters asked = parameters(scaleFactor, rotation, devicePixelRatio);
                item->setRenderParameters(asked);
                const QString context = QStringLiteral("zoom %1, rotation %2, ratio %3")
                                            .arg(scaleFactor)
                                            .arg(rotation)
                                            .arg(devicePixelRatio);

                const QRectF rect = item->uncroppedBoundingRect();
                QVERIFY2(std::isfinite(rect.left()) && std::isfinite(rect.top()),
                         qPrintable(context));
                QVERIFY2(rect.width() >= 0.0 && rect.height() >= 0.0, qPrintable(context));
                // The width in logical pixels times the ratio gives device pixels; the extra pixel
                // allows for rounding.
                QVERIFY2(qMax(rect.width(), rect.height()) * devicePixelRatio
                             <= PageItem::maximumExtent + 1,
                         qPrintable(context));

                // The tiles render with the parameters that made the geometry.
                const RenderParameters& rendered = item->renderedParameters();
                // The page's own rectangle, mapped by the item's transform, must match the
                // bounding rect to within a pixel.
                const QRectF mapped = item->pageTransform().mapRect(QRectF(QPointF(), size));
                QVERIFY2(qAbs(mapped.width() - rect.width()) <= 1.0
                             && qAbs(mapped.height() - rect.height()) <= 1.0,
                         qPrintable(context));
                QCOMPARE(rendered.rotation(), asked.rotation());
                QVERIFY2(rendered.scaleFactor() <= scaleFactor, qPrintable(context));
                // Exact equality is required only when the page fits unchanged; otherwise the
                // check above only bounds the scale.
                if (fitsUnchanged(size, asked, displayMode)) {
                    QVERIFY2(qFuzzyCompare(rendered.scaleFactor(), scaleFactor),
                             qPrintable(context));
                }
            }

            // At the largest zoom, with two device pixels per pixel, a view's corner of the page
            // renders only the few tiles it shows, each within the budget and at the resolution of
            // the geometry.
            const QRectF rect = item->uncroppedBoundingRect();
            // An empty page has no corner to paint, so the loop goes on to the next zoom.
            if (rect.isEmpty()) {
                continue;
            }
            // Counting from here keeps renders from earlier steps out of this paint's checks.
            const int before = page.renderCallCount();
            // The corner is 400 by 300 pixels, or the whole page if it is smaller.
            const QRectF corner(rect.topLeft(),
                                QSizeF(qMin(rect.width(), 400.0), qMin(rect.height(), 300.0)));
            Test::paintRendered(item.get(), corner);
            const QList<FakePage::RenderCall> calls = page.renderCalls().mid(before);
            // Runs after each zoom's ratio loop, so the parameters last set have a ratio of 2.
            QVERIFY(calls.size() <= 16);
            const RenderParameters& rendered = item->renderedParameters();
            for (const FakePage::RenderCall& call : calls) {
                QVERIFY(!call.rect.isNull());
                // The product is taken in 64 bits so that it cannot overflow int.
                QVERIFY(qint64(call.rect.width()) * call.rect.height()
                        <= Model::maximumImagePixels);
                // Each tile is asked for at the resolution the geometry used, resolution × ratio ×
                // scale.
                QVERIFY(qFuzzyCompare(call.horizontalResolution,
                                      rendered.resolutionX() * rendered.devicePixelRatio()
                                          * rendered.scaleFactor()));
            }
        }
    }
}

ZELMORA_TEST_MAIN(TestPageItemBoxes)

#include "tst_pageitemboxes.moc"
