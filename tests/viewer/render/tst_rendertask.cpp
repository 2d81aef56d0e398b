/*
 * Tests one render-task run against a fake page: the device rectangle and resolutions it asks the
 * page for, the image and metadata delivered to the parent, the order of post-processing by flag,
 * margin trimming within a run, failed renders, and the static trimMargins and convertToGrayscale
 * helpers. renderOnce starts one on-demand run on a RecordingParent, waits for the page's render
 * call and the task's end, then delivers posted events so the result reaches the log. initTestCase
 * writes the paper colour into the user settings store first, because the darken, lighten and trim
 * rows depend on it.
 */
#include "tests/support/fakepage.h"
#include "tests/support/testenvironment.h"
#include "tests/viewer/render/recordingparent.h"
#include "viewer/render/rendertask.h"
#include "viewer/render/settings.h"

#include <QSettings>

using namespace zelmora;
using namespace zelmora::Test;

namespace {

// Not white, so that compositing with it and trimming against it show.
const QColor paperColor(255, 240, 200);

// Scans row by row and reports only the first mismatch with its coordinates; an image with no
// pixels passes.
bool allPixelsAre(const QImage& image, QRgb expected)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != expected) {
                qWarning("pixel (%d, %d) is %08x, not %08x", x, y, image.pixel(x, y), expected);
                return false;
            }
        }
    }
    return true;
}

QImage filledImage(const QSize& size, QImage::Format format, QRgb color)
{
    // The constructor leaves pixel data uninitialised; the fill gives the trimming and grayscale
    // rows defined content.
    QImage image(size, format);
    image.fill(color);
    return image;
}

} // namespace

// The image a run hands back: device pixel ratio arithmetic, post-processing by the render
// flags, margin trimming and failed renders. The viewer settings' paper colour is set before
// the first task is made.
class TestRenderTask : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void devicePixelRatio_data();
    void devicePixelRatio();
    void postProcessing_data();
    void postProcessing();
    void trimMarginsInARun_data();
    void trimMarginsInARun();
    void failedRenderIsAFinishedNullImage_data();
    void failedRenderIsAFinishedNullImage();

    void trimMargins_data();
    void trimMargins();
    void convertToGrayscale_data();
    void convertToGrayscale();

private:
    // Runs one on-demand render of `rect` and returns what the parent was handed.
    static QList<Delivery> renderOnce(FakePage* page, const RenderParameters& parameters,
                                      const QRect& rect);
};

QList<Delivery> TestRenderTask::renderOnce(FakePage* page, const RenderParameters& parameters,
                                           const QRect& rect)
{
    DeliveryLog log;
    RecordingParent parent(page, &log, 1);
    parent.task().start(parameters, rect, false);
    // If the page is never asked to render, an empty list is returned, so the caller's size check
    // fails instead of waiting on the task.
    if (!page->waitForRenderCalls(1)) {
        return {};
    }
    parent.task().wait();
    // wait() returns once the run has ended, but the result is posted as an event and reaches the
    // log only when posted events are delivered.
    deliverPostedEvents();
    return log.deliveriesTo(1);
}

void TestRenderTask::initTestCase()
{
    // Writes the colour under the organisation and application names "zelmora" and syncs; the
    // QCOMPARE proves Settings reads the new value before any task exists.
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("zelmora"),
                    QStringLiteral("zelmora"));
    store.setValue(QStringLiteral("pageItem/paperColor"), paperColor);
    store.sync();
    QCOMPARE(Settings::instance()->pageItem().paperColor(), paperColor);
}

void TestRenderTask::devicePixelRatio_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QRect>("deviceRect");

    QTest::newRow("1") << 1.0 << QRect(10, 20, 30, 40) << QRect(10, 20, 30, 40);
    // A ratio within 1e-13 of 1 leaves the device rectangle equal to the logical one.
    QTest::newRow("fuzzily 1") << 1.0 + 1e-13 << QRect(10, 20, 30, 40) << QRect(10, 20, 30, 40);
    QTest::newRow("2") << 2.0 << QRect(10, 20, 30, 40) << QRect(20, 40, 60, 80);
    // Each coordinate is multiplied by 1.5 and rounded: x 1 gives 1.5 and becomes 2, y 3 gives 4.5
    // and becomes 5, width 3 gives 5, height 5 gives 7.5 and becomes 8.
    QTest::newRow("1.5, halves round up") << 1.5 << QRect(1, 3, 3, 5) << QRect(2, 5, 5, 8);
}

void TestRenderTask::devicePixelRatio()
{
    QFETCH(qreal, ratio);
    QFETCH(QRect, rect);
    QFETCH(QRect, deviceRect);

    FakePage page;
    RenderParameters parameters = renderParameters({}, ratio);
    // Different X and Y resolutions with a scale other than 1 show that each resolution is
    // multiplied by ratio and scale on its own.
    parameters.setResolutionX(100);
    parameters.setResolutionY(50);
    parameters.setScaleFactor(1.5);
    parameters.setRotation(Rotation90);

    const QList<Delivery> results = renderOnce(&page, parameters, rect);
    QCOMPARE(results.size(), 1);
    const Delivery& result = results.first();

    const QList<FakePage::RenderCall> calls = page.renderCalls();
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.first().rect, deviceRect);
    // At ratio 2 this is 100 × 2 × 1.5 = 300 horizontally; the vertical check gives 50 × 2 × 1.5 =
    // 150.
    QCOMPARE(calls.first().horizontalResolution, 100 * ratio * 1.5);
    QCOMPARE(calls.first().verticalResolution, 50 * ratio * 1.5);
    QCOMPARE(calls.first().rotation, Rotation90);

    QCOMPARE(result.kind, Delivery::Finished);
    // Delivery happens on the GUI thread, not on the pool thread that rendered.
    QCOMPARE(result.thread, QCoreApplication::instance()->thread());
    // The delivery carries the logical rectangle and the parameters as given, not their device
    // values.
    QCOMPARE(result.rect, rect);
    QCOMPARE(result.renderParameters, parameters);
    QCOMPARE(result.prefetch, false);
    QCOMPARE(result.image.size(), deviceRect.size());
    // The image carries the ratio, so its device-independent size is the device size divided by
    // it, e.g. 5 × 8 / 1.5 in the last row.
    QCOMPARE(result.image.devicePixelRatio(), ratio);
    QCOMPARE(result.image.deviceIndependentSize(), QSizeF(deviceRect.size()) / ratio);
}

void TestRenderTask::postProcessing_data()
{
    QTest::addColumn<RenderFlags>("flags");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QColor>("pageColor");
    QTest::addColumn<QRgb>("expected");

    const QColor blue(0, 100, 255);
    const QColor red(255, 0, 0);

    QTest::newRow("none") << RenderFlags() << 1.0 << blue << qRgb(0, 100, 255);
    // Inversion takes each channel to 255 minus itself: 0, 100, 255 becomes 255, 155, 0.
    QTest::newRow("invert") << RenderFlags(InvertColors) << 1.0 << blue << qRgb(255, 155, 0);
    // Pure red grays to 87, the same value the convertToGrayscale rows give.
    QTest::newRow("gray") << RenderFlags(ConvertToGrayscale) << 1.0 << red << qRgb(87, 87, 87);
    // Inverting first would give the gray of cyan, 167.
    QTest::newRow("gray, then invert")
        << (ConvertToGrayscale | InvertColors) << 1.0 << red << qRgb(168, 168, 168);
    // Darkening with the paper colour 255, 240, 200 keeps the smaller value per channel: 0, 100
    // and min(255, 200) = 200.
    QTest::newRow("darken") << RenderFlags(DarkenWithPaperColor) << 1.0 << blue
                            << qRgb(0, 100, 200);
    // At ratio 2 the image is 40 × 20 device pixels and every one of them is still darkened.
    QTest::newRow("darken at ratio 2")
        << RenderFlags(DarkenWithPaperColor) << 2.0 << blue << qRgb(0, 100, 200);
    // Lightening keeps the larger value per channel: max(0, 255) = 255, max(100, 240) = 240,
    // max(255, 200) = 255.
    QTest::newRow("lighten") << RenderFlags(LightenWithPaperColor) << 1.0 << blue
                             << qRgb(255, 240, 255);
    // With both flags set only darkening applies, so the result matches the darken row.
    QTest::newRow("darken and lighten: darken only")
        << (DarkenWithPaperColor | LightenWithPaperColor) << 1.0 << blue << qRgb(0, 100, 200);
    // Graying first would give 89 and darkening would keep it.
    QTest::newRow("darken, then gray")
        << (DarkenWithPaperColor | ConvertToGrayscale) << 1.0 << blue << qRgb(81, 81, 81);
}

void TestRenderTask::postProcessing()
{
    QFETCH(RenderFlags, flags);
    QFETCH(qreal, ratio);
    QFETCH(QColor, pageColor);
    QFETCH(QRgb, expected);

    FakePage page(QSizeF(612.0, 792.0), pageColor);
    const QList<Delivery> results
        = renderOnce(&page, renderParameters(flags, ratio), QRect(5, 5, 20, 10));
    QCOMPARE(results.size(), 1);
    const Delivery& result = results.first();

    QCOMPARE(result.kind, Delivery::Finished);
    QCOMPARE(result.image.size(), QSize(20, 10) * ratio);
    QCOMPARE(result.image.depth(), 32);
    QVERIFY(allPixelsAre(result.image, expected));
    // Without TrimMargins the run sets no crop rectangle.
    QVERIFY(result.cropRect.isNull());
}

void TestRenderTask::trimMarginsInARun_data()
{
    QTest::addColumn<RenderFlags>("flags");
    QTest::addColumn<QColor>("pageColor");
    QTest::addColumn<QRectF>("cropRect");

    // Content covers pixels 50 to 74 both ways: 33 .. 74 after the thirds rule, then 32 .. 75.
    const QRectF content(0.32, 0.32, 0.43, 0.43);
    const QRectF whole(0.0, 0.0, 1.0, 1.0);

    // Only the page's content rectangle differs from the paper colour, so the crop closes in on
    // it.
    QTest::newRow("paper page") << RenderFlags(TrimMargins) << paperColor << content;
    // Plain white differs from the paper colour, so the whole page counts as content and nothing
    // is trimmed.
    QTest::newRow("white page is all content")
        << RenderFlags(TrimMargins) << QColor(Qt::white) << whole;
    // Darkening white with the paper colour gives the paper colour itself, so trimming sees paper
    // again; trimming must come after darkening.
    QTest::newRow("darkened white page")
        << (TrimMargins | DarkenWithPaperColor) << QColor(Qt::white) << content;
    // Gray and invert would turn the paper colour into another colour, yet the crop is unchanged:
    // trimming comes before them.
    QTest::newRow("trimmed before gray and invert")
        << (TrimMargins | ConvertToGrayscale | InvertColors) << paperColor << content;
}

void TestRenderTask::trimMarginsInARun()
{
    QFETCH(RenderFlags, flags);
    QFETCH(QColor, pageColor);
    QFETCH(QRectF, cropRect);

    FakePage page(QSizeF(100.0, 100.0), pageColor);
    page.setContentRect(QRectF(0.5, 0.5, 0.25, 0.25));
    const QList<Delivery> results
        = renderOnce(&page, renderParameters(flags), QRect(0, 0, 100, 100));
    QCOMPARE(results.size(), 1);
    const Delivery& result = results.first();

    QCOMPARE(result.kind, Delivery::Finished);
    QCOMPARE(result.cropRect, cropRect);
}

void TestRenderTask::failedRenderIsAFinishedNullImage_data()
{
    QTest::addColumn<RenderFlags>("flags");
    QTest::addColumn<QRectF>("cropRect");

    QTest::newRow("no flags") << RenderFlags() << QRectF();
    // With TrimMargins a failed run reports the whole image as its crop, the same result
    // trimMargins gives for a null image.
    QTest::newRow("trim margins") << RenderFlags(TrimMargins) << QRectF(0.0, 0.0, 1.0, 1.0);
    QTest::newRow("every flag") << (InvertColors | ConvertToGrayscale | TrimMargins
                                    | DarkenWithPaperColor | LightenWithPaperColor)
                                << QRectF(0.0, 0.0, 1.0, 1.0);
}

void TestRenderTask::failedRenderIsAFinishedNullImage()
{
    QFETCH(RenderFlags, flags);
    QFETCH(QRectF, cropRect);

    FakePage page;
    // The page's render fails, yet the run still ends as Finished, with a null image.
    page.setFailing(true);
    const QList<Delivery> results
        = renderOnce(&page, renderParameters(flags, 2.0), QRect(0, 0, 10, 10));
    QCOMPARE(results.size(), 1);
    const Delivery& result = results.first();

    QCOMPARE(result.kind, Delivery::Finished);
    QVERIFY(result.image.isNull());
    QCOMPARE(result.cropRect, cropRect);
    QCOMPARE(result.cropRect.isNull(), cropRect.isNull());
    // The failure is not retried: the page sees exactly one render call whatever the flags.
    QCOMPARE(page.renderCallCount(), 1);
}

void TestRenderTask::trimMargins_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<QRgb>("paper");
    QTest::addColumn<QRectF>("expected");

    const QRgb white = qRgb(255, 255, 255);

    QImage dot = filledImage(QSize(100, 100), QImage::Format_RGB32, white);
    dot.setPixel(50, 50, qRgb(0, 0, 0));
    // The dot at 50 lies inside the middle third, pixels 33 to 66. The crop is that third widened
    // by one pixel on each side, 32 to 67, so 0.32 with a width of 0.35.
    QTest::newRow("one pixel in the middle") << dot << white << QRectF(0.32, 0.32, 0.35, 0.35);

    // The same image in a 24-bit format gives the same crop.
    QTest::newRow("other format") << dot.convertToFormat(QImage::Format_RGB888) << white
                                  << QRectF(0.32, 0.32, 0.35, 0.35);

    // Edges at 100 and 200 of 300, 50 and 100 of 150, widened by 3 and 1 pixels.
    const QRectF thirds(97.0 / 300, 49.0 / 150, 106.0 / 300, 52.0 / 150);
    // An image with no content still keeps its middle third in each direction, widened.
    QTest::newRow("all paper") << filledImage(QSize(300, 150), QImage::Format_RGB32, white) << white
                               << thirds;
    QTest::newRow("all of another paper")
        << filledImage(QSize(300, 150), QImage::Format_RGB32, qRgb(255, 240, 200))
        << qRgb(255, 240, 200) << thirds;
    // Fully transparent pixels count as paper even though their colour is black.
    QTest::newRow("transparent is paper")
        << filledImage(QSize(300, 150), QImage::Format_ARGB32, qRgba(0, 0, 0, 0)) << white
        << thirds;
    // White with alpha 100 still counts as paper rather than content.
    QTest::newRow("translucent paper is paper")
        << filledImage(QSize(300, 150), QImage::Format_ARGB32, qRgba(255, 255, 255, 100)) << white
        << thirds;
    // When content reaches every edge, the crop is the whole image.
    QTest::newRow("all content") << filledImage(QSize(100, 100), QImage::Format_RGB32,
                                                qRgb(0, 0, 0))
                                 << white << QRectF(0.0, 0.0, 1.0, 1.0);

    // A column from (5, 5) to (5, 94): the near edges follow it, the far ones stop at two thirds.
    QImage column = filledImage(QSize(100, 100), QImage::Format_RGB32, white);
    for (int y = 5; y < 95; ++y) {
        column.setPixel(5, y, qRgb(10, 10, 10));
    }
    // Left and top follow the content at pixel 5, widened to 4. The right edge is held at 66 by
    // the thirds rule and widened to 67. The bottom follows the last content row, 94, and is
    // widened to 95. That gives 0.04, 0.04, 0.63 and 0.91.
    QTest::newRow("content near the edges") << column << white << QRectF(0.04, 0.04, 0.63, 0.91);

    // A null image yields the whole image as its crop.
    QTest::newRow("null image") << QImage() << white << QRectF(0.0, 0.0, 1.0, 1.0);
}

void TestRenderTask::trimMargins()
{
    QFETCH(QImage, image);
    QFETCH(QRgb, paper);
    QFETCH(QRectF, expected);

    QCOMPARE(RenderTask::trimMargins(paper, image), expected);
}

void TestRenderTask::convertToGrayscale_data()
{
    QTest::addColumn<QRgb>("pixel");
    QTest::addColumn<QRgb>("expected");

    QTest::newRow("red") << qRgba(255, 0, 0, 255) << qRgba(87, 87, 87, 255);
    QTest::newRow("green") << qRgba(0, 255, 0, 255) << qRgba(127, 127, 127, 255);
    // Alpha passes through unchanged; only the colour channels are grayed.
    QTest::newRow("blue, alpha kept") << qRgba(0, 0, 255, 100) << qRgba(39, 39, 39, 100);
    // White maps to itself, while the three primaries give 87, 127 and 39, so the channels are
    // weighted unequally.
    QTest::newRow("white") << qRgba(255, 255, 255, 255) << qRgba(255, 255, 255, 255);
}

void TestRenderTask::convertToGrayscale()
{
    QFETCH(QRgb, pixel);
    QFETCH(QRgb, expected);

    QImage image = filledImage(QSize(3, 2), QImage::Format_ARGB32, pixel);
    RenderTask::convertToGrayscale(image);
    QVERIFY(allPixelsAre(image, expected));

    QImage null;
    // A null image is left as it is and stays null.
    RenderTask::convertToGrayscale(null);
    QVERIFY(null.isNull());
}

ZELMORA_TEST_MAIN(TestRenderTask)
#include "tst_rendertask.moc"
