/*
 * Checks fittedScaleFactor, which picks the zoom for a scale mode from the displayed page size and
 * the available space. In scale-factor mode it keeps the given factor, when fitting the width it
 * uses the width ratio, and when fitting the whole page it uses the smaller of the width and
 * height ratios. A page with no extent is checked separately, since its ratios are not finite.
 */
#include "tests/support/testenvironment.h"
#include "viewer/zoomsteps.h"

#include <cmath>

#include <QSizeF>

class TestZoomSteps : public QObject
{
    Q_OBJECT

private slots:
    void fittedScaleFactor_data();
    void fittedScaleFactor();
    void pageWithoutExtent();
};

void TestZoomSteps::fittedScaleFactor_data()
{
    QTest::addColumn<int>("scaleMode");
    QTest::addColumn<QSizeF>("displayed");
    QTest::addColumn<QSizeF>("available");
    QTest::addColumn<qreal>("scaleFactor");

    const QSizeF portrait(200.0, 400.0);
    QTest::newRow("scale factor mode keeps the factor")
        << int(zelmora::ScaleFactorMode) << portrait << QSizeF(800.0, 600.0) << 1.75;
    // 800 / 200 = 4; the height ratio 600 / 400 = 1.5 is ignored.
    QTest::newRow("page width") << int(zelmora::FitToPageWidthMode) << portrait
                                << QSizeF(800.0, 600.0) << 4.0;
    // The width alone counts, however high the page grows.
    QTest::newRow("page width, higher than the viewport")
        << int(zelmora::FitToPageWidthMode) << portrait << QSizeF(100.0, 50.0) << 0.5;
    // min(800 / 200, 600 / 400) = min(4, 1.5) = 1.5.
    QTest::newRow("page size, height limits")
        << int(zelmora::FitToPageSizeMode) << portrait << QSizeF(800.0, 600.0) << 1.5;
    // min(300 / 200, 1000 / 400) = min(1.5, 2.5) = 1.5.
    QTest::newRow("page size, width limits")
        << int(zelmora::FitToPageSizeMode) << portrait << QSizeF(300.0, 1000.0) << 1.5;
    // 489.5 / 612 ≈ 0.80 is below 690 / 792 ≈ 0.87, so the width decides; QCOMPARE compares qreal
    // values fuzzily.
    QTest::newRow("page size, fractional available size")
        << int(zelmora::FitToPageSizeMode) << QSizeF(612.0, 792.0) << QSizeF(489.5, 690.0)
        << 489.5 / 612.0;
}

void TestZoomSteps::fittedScaleFactor()
{
    QFETCH(int, scaleMode);
    QFETCH(QSizeF, displayed);
    QFETCH(QSizeF, available);
    QFETCH(qreal, scaleFactor);

    // The scale factor passed in is 1.75; a fit mode must not take it into account.
    QCOMPARE(zelmora::fittedScaleFactor(zelmora::ScaleMode(scaleMode), displayed, available, 1.75),
             scaleFactor);
}

void TestZoomSteps::pageWithoutExtent()
{
    const QSizeF available(800.0, 600.0);
    QVERIFY(std::isinf(
        zelmora::fittedScaleFactor(zelmora::FitToPageWidthMode, QSizeF(0.0, 0.0), available, 1.0)));
    QVERIFY(!std::isfinite(
        zelmora::fittedScaleFactor(zelmora::FitToPageSizeMode, QSizeF(0.0, 0.0), available, 1.0)));
}

ZELMORA_TEST_MAIN(TestZoomSteps)

#include "tst_zoomsteps.moc"
