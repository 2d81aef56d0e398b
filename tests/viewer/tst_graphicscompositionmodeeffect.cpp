/*
 * Checks that a multiply composition effect on a highlight rectangle darkens what lies beneath it
 * instead of hiding it: each row gives the highlight colour, whether the effect is set, and the
 * colours expected on the paper and on the text under the highlight.
 */
#include "tests/support/testenvironment.h"
#include "viewer/graphicscompositionmodeeffect.h"

#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QImage>

using zelmora::GraphicsCompositionModeEffect;

// A white page with a black block of "text"; a highlight rectangle over both is drawn with or
// without the multiply effect, and the scene is rendered pixel for pixel into an image.
class TestGraphicsCompositionModeEffect : public QObject
{
    Q_OBJECT

private slots:
    void highlightOverPage_data();
    void highlightOverPage();
};

void TestGraphicsCompositionModeEffect::highlightOverPage_data()
{
    QTest::addColumn<QColor>("highlight");
    QTest::addColumn<bool>("multiply");
    QTest::addColumn<QColor>("paper");
    QTest::addColumn<QColor>("text");

    // Multiplying channel by channel, white paper (255 × h / 255) takes the highlight's colour, so
    // grey 128 stays 128, while black text (0 × h) stays black.
    QTest::newRow("white multiplied")
        << QColor(Qt::white) << true << QColor(Qt::white) << QColor(Qt::black);
    QTest::newRow("yellow multiplied")
        << QColor(Qt::yellow) << true << QColor(Qt::yellow) << QColor(Qt::black);
    QTest::newRow("grey multiplied")
        << QColor(128, 128, 128) << true << QColor(128, 128, 128) << QColor(Qt::black);
    // Without the effect the highlight simply covers the page, text included.
    QTest::newRow("yellow painted over")
        << QColor(Qt::yellow) << false << QColor(Qt::yellow) << QColor(Qt::yellow);
}

void TestGraphicsCompositionModeEffect::highlightOverPage()
{
    QFETCH(QColor, highlight);
    QFETCH(bool, multiply);
    QFETCH(QColor, paper);
    QFETCH(QColor, text);

    QGraphicsScene scene(0, 0, 100, 60);

    auto* const page = scene.addRect(0, 0, 100, 60, Qt::NoPen, Qt::white);
    page->setZValue(0);
    auto* const textBlock = scene.addRect(20, 20, 20, 20, Qt::NoPen, Qt::black);
    textBlock->setZValue(1);

    // The z values 0, 1 and 2 draw the page, then the text block, then the highlight over both, so
    // the effect has both beneath it to multiply with.
    auto* const highlightItem = scene.addRect(10, 10, 60, 40, Qt::NoPen, highlight);
    highlightItem->setZValue(2);
    if (multiply) {
        highlightItem->setGraphicsEffect(
            new GraphicsCompositionModeEffect(QPainter::CompositionMode_Multiply));
    }

    // Starting from a transparent image means every checked pixel comes only from what the scene
    // paints.
    QImage image(100, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        scene.render(&painter, QRectF(0, 0, 100, 60), QRectF(0, 0, 100, 60));
    }

    // Compares only red, green and blue, each within 1, to allow for rounding in the multiply;
    // alpha is not checked.
    const auto matches = [&image](int x, int y, const QColor& expected) {
        const QColor actual = image.pixelColor(x, y);
        return qAbs(actual.red() - expected.red()) <= 1
            && qAbs(actual.green() - expected.green()) <= 1
            && qAbs(actual.blue() - expected.blue()) <= 1;
    };

    // The sample points: (5,5) and (30,55) lie outside the highlight's 10..70 by 10..50 area,
    // (50,30) is inside the highlight over bare paper, and (30,30) is inside the text block at
    // 20..40.
    QVERIFY2(matches(5, 5, Qt::white), "paper outside the highlight");
    QVERIFY2(matches(50, 30, paper), "paper under the highlight");
    QVERIFY2(matches(30, 30, text), "text under the highlight");
    QVERIFY2(matches(30, 55, Qt::white), "paper below the highlight");
}

ZELMORA_TEST_MAIN(TestGraphicsCompositionModeEffect)
#include "tst_graphicscompositionmodeeffect.moc"
