/*
 * Checks PageTextSelection in two parts. The first is its index range: select orders the two ends
 * and reports whether the range changed, and clear reports whether a selection was removed. The
 * second is the text and line rectangles it yields for a TextOrder built from two runs, mapped to
 * item coordinates through a twofold scale.
 */
#include "tests/support/testenvironment.h"
#include "tests/viewer/render/textruns.h"
#include "viewer/render/pagetextselection.h"

using namespace zelmora;
using Test::textRun;

class TestPageTextSelection : public QObject
{
    Q_OBJECT

private slots:
    void range();
    void textAndRects_data();
    void textAndRects();
};

void TestPageTextSelection::range()
{
    PageTextSelection selection;
    QVERIFY(!selection.hasSelection());

    // The ends come in reverse and are stored in order, so selecting 3 to 7 afterwards changes
    // nothing and returns false.
    QVERIFY(selection.select(7, 3));
    QCOMPARE(selection.first(), 3);
    QCOMPARE(selection.last(), 7);
    QVERIFY(selection.hasSelection());
    QVERIFY(!selection.select(3, 7));

    // Clearing resets both ends to -1 and returns true only when it removed something, so the
    // second call returns false.
    QVERIFY(selection.clear());
    QCOMPARE(selection.first(), -1);
    QCOMPARE(selection.last(), -1);
    QVERIFY(!selection.clear());

    // A negative first index is no selection, and clearing leaves it as it is.
    QVERIFY(selection.select(-1, 4));
    QVERIFY(!selection.hasSelection());
    QVERIFY(!selection.clear());
    QCOMPARE(selection.last(), 4);
}

void TestPageTextSelection::textAndRects_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<QRectF>>("rects");

    // Item coordinates at twice the size: "ab" from (200, 200), "cd" from (200, 280), glyphs 20
    // wide and high, so that the lines lie a paragraph apart.
    QTest::newRow("across the lines")
        << 1 << 2 << QStringLiteral("b\n\nc")
        << QList<QRectF> {QRectF(220, 200, 20, 20), QRectF(200, 280, 20, 20)};
    QTest::newRow("one whole line")
        << 0 << 1 << QStringLiteral("ab") << QList<QRectF> {QRectF(200, 200, 40, 20)};
    // Indices past every character yield empty text and no rectangles.
    QTest::newRow("beyond every line") << 10 << 20 << QString() << QList<QRectF>();
    QTest::newRow("no selection") << -1 << 3 << QString() << QList<QRectF>();
}

void TestPageTextSelection::textAndRects()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, text);
    QFETCH(QList<QRectF>, rects);

    const QTransform zoomed = QTransform::fromScale(2, 2);
    TextOrder order;
    order.build(textRun(QStringLiteral("ab"), QPointF(100, 100), 10)
                    + textRun(QStringLiteral("cd"), QPointF(100, 140), 10),
                1);
    PageTextSelection selection;
    selection.select(from, to);
    QCOMPARE(selection.text(order), text);
    // Each rectangle is the page box mapped through the transform: "b" at page (110, 100) with
    // size 10 becomes (220, 200) with size 20.
    QCOMPARE(selection.lineRects(order, zoomed), rects);
}

ZELMORA_TEST_MAIN(TestPageTextSelection)
#include "tst_pagetextselection.moc"
