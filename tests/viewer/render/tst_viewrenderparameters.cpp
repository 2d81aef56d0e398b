/*
 * Checks that viewRenderParameters builds a render record from a paint device and the view's
 * settings. The resolutions come from the device's dots per meter on each axis, and the device
 * pixel ratio is taken from the device only when asked for. Scale, rotation and flags pass through
 * unchanged. A small QImage serves as the device.
 */
#include "tests/support/testenvironment.h"
#include "viewer/render/viewrenderparameters.h"

#include <QImage>

using zelmora::RenderFlags;
using zelmora::Rotation;

namespace {

// An image as the paint device stands in for a view's widget: its resolution and device pixel
// ratio can be set freely.
QImage device(int dotsPerMeterX, int dotsPerMeterY, qreal devicePixelRatio)
{
    QImage image(4, 4, QImage::Format_ARGB32);
    image.setDotsPerMeterX(dotsPerMeterX);
    image.setDotsPerMeterY(dotsPerMeterY);
    image.setDevicePixelRatio(devicePixelRatio);
    return image;
}

} // namespace

class TestViewRenderParameters : public QObject
{
    Q_OBJECT

private slots:
    void takesDeviceAndView_data();
    void takesDeviceAndView();
};

void TestViewRenderParameters::takesDeviceAndView_data()
{
    QTest::addColumn<QImage>("device");
    QTest::addColumn<bool>("useDevicePixelRatio");
    QTest::addColumn<qreal>("scaleFactor");
    QTest::addColumn<Rotation>("rotation");
    QTest::addColumn<RenderFlags>("flags");
    QTest::addColumn<int>("resolutionX");
    QTest::addColumn<int>("resolutionY");
    QTest::addColumn<qreal>("devicePixelRatio");

    // 3780 and 4724 dots per meter are 96 and 120 dots per inch once rounded.
    QTest::newRow("ratio used") << device(3780, 3780, 2.0) << true << 1.5 << zelmora::Rotation90
                                << RenderFlags(zelmora::InvertColors | zelmora::TrimMargins) << 96
                                << 96 << 2.0;
    // A fractional ratio of 1.25 comes through as it is, not rounded to a whole number.
    QTest::newRow("fractional ratio used")
        << device(3780, 3780, 1.25) << true << 1.0 << zelmora::Rotation0 << RenderFlags() << 96
        << 96 << 1.25;
    // With the ratio not used the record holds 1.0, though the device's own ratio is 2.0.
    QTest::newRow("ratio not used")
        << device(3780, 3780, 2.0) << false << 0.25 << zelmora::Rotation270
        << RenderFlags(zelmora::ConvertToGrayscale) << 96 << 96 << 1.0;
    // The horizontal and vertical resolutions are taken separately, so a device with more dots
    // across yields 120 by 96.
    QTest::newRow("resolutions apart")
        << device(4724, 3780, 1.0) << true << 3.0 << zelmora::Rotation180
        << RenderFlags(zelmora::DarkenWithPaperColor) << 120 << 96 << 1.0;
}

void TestViewRenderParameters::takesDeviceAndView()
{
    QFETCH(QImage, device);
    QFETCH(bool, useDevicePixelRatio);
    QFETCH(qreal, scaleFactor);
    QFETCH(Rotation, rotation);
    QFETCH(RenderFlags, flags);
    QFETCH(int, resolutionX);
    QFETCH(int, resolutionY);
    QFETCH(qreal, devicePixelRatio);

    const zelmora::RenderParameters parameters
        = zelmora::viewRenderParameters(device, useDevicePixelRatio, scaleFactor, rotation, flags);

    QCOMPARE(parameters.resolutionX(), resolutionX);
    QCOMPARE(parameters.resolutionY(), resolutionY);
    // Exact, not fuzzy: the views compare the records they set with the ones they had.
    QVERIFY(parameters.devicePixelRatio() == devicePixelRatio);
    QVERIFY(parameters.scaleFactor() == scaleFactor);
    QCOMPARE(parameters.rotation(), rotation);
    QCOMPARE(parameters.flags(), flags);
    // The record is built as one of its own rather than left sharing data with the default
    // parameters.
    QVERIFY(!parameters.sharesDataWith(zelmora::defaultRenderParameters()));
}

ZELMORA_TEST_MAIN(TestViewRenderParameters)
#include "tst_viewrenderparameters.moc"
