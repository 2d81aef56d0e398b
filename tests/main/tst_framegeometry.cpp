/*
 * Checks the free functions of FrameGeometry through Qt's data-driven tests: each _data slot adds
 * rows, and its paired slot fetches one row and compares a single call's result. edgesNear and
 * cursorShape are checked together, so the edge mask a row expects is also the input whose cursor
 * shape it checks. resized gets a start rectangle, an edge mask, the pointer's travel and size
 * bounds. restoredDragPosition gets a pointer position, a width and a ratio. The masks used are 1
 * top, 2 bottom, 4 left and 8 right, or'ed together for corners.
 */
#include "main/framegeometry.h"
#include "tests/support/testenvironment.h"

#include <QRect>

// The window frame's arithmetic: which edges the pointer marks, the cursor for them, the
// geometry while resizing and where a dragged maximised frame lands.
namespace {

// A maximum width and height large enough never to limit the resizes below, and large enough that
// adding it to a coordinate near the int limit would overflow.
constexpr int unbounded = 16777215;

// left 100, top 200, right 499, bottom 499 as QRect counts them.
const QRect frame(100, 200, 400, 300);

} // namespace

class TestFrameGeometry : public QObject
{
    Q_OBJECT

private slots:
    void edgesAndCursor_data();
    void edgesAndCursor();
    void resized_data();
    void resized();
    void restoredDragPosition_data();
    void restoredDragPosition();
};

// The pointer marks an edge up to 3 pixels from it on either side, and not at 4: "top at 3" is y
// 203 against the top at 200, and "above the top at 3" is y 197. Distances to the bottom and right
// are taken from the last pixel row and column, 499, so x or y 496 is 3 in.
void TestFrameGeometry::edgesAndCursor_data()
{
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<int>("edges");
    QTest::addColumn<Qt::CursorShape>("shape");

    const auto row = [](const char* name, const QPoint& point, int edges, Qt::CursorShape shape) {
        QTest::newRow(name) << frame << point << edges << shape;
    };
    row("top at 3", {300, 203}, 1, Qt::SizeVerCursor);
    row("top at 4", {300, 204}, 0, Qt::ArrowCursor);
    row("above the top at 3", {300, 197}, 1, Qt::SizeVerCursor);
    row("bottom at 3", {300, 496}, 2, Qt::SizeVerCursor);
    row("bottom at 4", {300, 495}, 0, Qt::ArrowCursor);
    // 4 below the last row of pixels, 3 below the frame's height: bottom is the last row.
    row("below the bottom at 4", {300, 503}, 0, Qt::ArrowCursor);
    row("left at 3", {103, 350}, 4, Qt::SizeHorCursor);
    row("left at 4", {104, 350}, 0, Qt::ArrowCursor);
    row("right at 3", {496, 350}, 8, Qt::SizeHorCursor);
    row("right at 4", {495, 350}, 0, Qt::ArrowCursor);
    row("right of the right at 4", {503, 350}, 0, Qt::ArrowCursor);
    row("top-left at 3", {103, 203}, 5, Qt::SizeFDiagCursor);
    row("top-left at 4", {104, 204}, 0, Qt::ArrowCursor);
    // Each axis is judged on its own: x 104 is 4 from the left, too far, while y 203 is 3 from the
    // top, so the mask is the top alone, 1, with the vertical cursor.
    row("top-left at 4 across, 3 down", {104, 203}, 1, Qt::SizeVerCursor);
    row("bottom-left at 3", {103, 496}, 6, Qt::SizeBDiagCursor);
    // Diagonal cursors pair by direction: top-left 5 and bottom-right 10 share one shape,
    // bottom-left 6 and top-right 9 the other.
    row("top-right at 3", {496, 203}, 9, Qt::SizeBDiagCursor);
    row("bottom-right at 3", {496, 496}, 10, Qt::SizeFDiagCursor);
    // The corner pixel itself is 0 from both the bottom and the right edge.
    row("bottom-right on the corner", {499, 499}, 10, Qt::SizeFDiagCursor);

    // Thinner than two distances: near both top and bottom, the top wins; near all four edges,
    // the top-left corner wins.
    QTest::newRow("thin: top before bottom")
        << QRect(0, 0, 400, 6) << QPoint(200, 3) << 1 << Qt::SizeVerCursor;
    // In the 5 by 5 square, (2, 2) is 2 from the left and top and 2 from the last column and row
    // at 4, so all four edges are near; the mask keeps top and left, 5.
    QTest::newRow("tiny: top-left first")
        << QRect(0, 0, 5, 5) << QPoint(2, 2) << 5 << Qt::SizeFDiagCursor;
}

void TestFrameGeometry::edgesAndCursor()
{
    QFETCH(QRect, geometry);
    QFETCH(QPoint, point);
    QFETCH(int, edges);
    QFETCH(Qt::CursorShape, shape);
    QCOMPARE(FrameGeometry::edgesNear(geometry, point), edges);
    QCOMPARE(FrameGeometry::cursorShape(edges), shape);
}

// Only the edges in the mask move by the travel, the opposite edges stay, and width and height are
// clamped to the bounds. With the frame at 100, 200, 400 by 300: left 50 in gives left 150 and
// width 350; left 300 in would leave a width of 100, below the minimum 200, so the left stops at
// 300 with the right still at 499.
void TestFrameGeometry::resized_data()
{
    QTest::addColumn<QRect>("start");
    QTest::addColumn<int>("edges");
    QTest::addColumn<QPoint>("travel");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<QSize>("maximum");
    QTest::addColumn<QRect>("expected");

    const QSize minimum(200, 150);
    const QSize maximum(unbounded, unbounded);
    const auto row = [&](const char* name, int edges, const QPoint& travel, const QRect& expected) {
        QTest::newRow(name) << frame << edges << travel << minimum << maximum << expected;
    };
    // The travel across the moving edge does not matter.
    row("left 50 in", 4, {50, 7}, QRect(150, 200, 350, 300));
    row("left 80 out", 4, {-80, 0}, QRect(20, 200, 480, 300));
    row("left past the minimum", 4, {300, 0}, QRect(300, 200, 200, 300));
    row("right 50 out", 8, {50, -9}, QRect(100, 200, 450, 300));
    row("right past the minimum", 8, {-300, 0}, QRect(100, 200, 200, 300));
    row("top 30 out", 1, {0, -30}, QRect(100, 170, 400, 330));
    // Top 400 down would give a height of -100; clamped to 150, the top lands at 350 so that the
    // bottom stays at 499.
    row("top past the minimum", 1, {0, 400}, QRect(100, 350, 400, 150));
    row("bottom 40 out", 2, {0, 40}, QRect(100, 200, 400, 340));
    row("bottom past the minimum", 2, {0, -500}, QRect(100, 200, 400, 150));
    // Corners move both axes: top-left by 20 and 30 gives left 120, top 230, width 380 and height
    // 270.
    row("top-left corner", 5, {20, 30}, QRect(120, 230, 380, 270));
    row("bottom-left corner", 6, {-20, 30}, QRect(80, 200, 420, 330));
    row("top-right corner", 9, {20, -30}, QRect(100, 170, 420, 330));
    row("bottom-right corner", 10, {-10, 40}, QRect(100, 200, 390, 340));
    row("no edges", 0, {50, 50}, frame);
    // Mask 3 holds both top and bottom; only the top moves, 20 down, so the height drops to 280.
    // Mask 12 does the same for left over right.
    row("top wins over bottom", 3, {0, 20}, QRect(100, 220, 400, 280));
    row("left wins over right", 12, {20, 0}, QRect(120, 200, 380, 300));

    QTest::newRow("right up to the maximum")
        << frame << 8 << QPoint(300, 0) << minimum << QSize(500, 350) << QRect(100, 200, 500, 300);
    // Top 200 up would make the height 500; the maximum 350 stops the top at 150, again keeping
    // the bottom at 499.
    QTest::newRow("top up to the maximum")
        << frame << 1 << QPoint(0, -200) << minimum << QSize(500, 350) << QRect(100, 150, 400, 350);
    // Equal minimum and maximum heights of 300 hold the top still at 200 while the left moves 20
    // in.
    QTest::newRow("fixed height: only the width follows")
        << frame << 5 << QPoint(20, 30) << QSize(200, 300) << QSize(unbounded, 300)
        << QRect(120, 200, 380, 300);
    QTest::newRow("fixed width: only the height follows")
        << frame << 10 << QPoint(50, 40) << QSize(400, 150) << QSize(400, unbounded)
        << QRect(100, 200, 400, 340);
    // The unbounded maximum added to a coordinate this far out exceeds int.
    QTest::newRow("right edge far from the origin")
        << QRect(2147482000, 0, 400, 300) << 8 << QPoint(100, 0) << minimum << maximum
        << QRect(2147482000, 0, 500, 300);
    // The mirror case: left -2147482000 moved 100 out gives -2147482100, and subtracting the
    // unbounded maximum from it would go below the int minimum.
    QTest::newRow("left edge far from the origin")
        << QRect(-2147482000, 0, 400, 300) << 4 << QPoint(-100, 0) << minimum << maximum
        << QRect(-2147482100, 0, 500, 300);
}

void TestFrameGeometry::resized()
{
    QFETCH(QRect, start);
    QFETCH(int, edges);
    QFETCH(QPoint, travel);
    QFETCH(QSize, minimum);
    QFETCH(QSize, maximum);
    QFETCH(QRect, expected);
    QCOMPARE(FrameGeometry::resized(start, edges, travel, minimum, maximum), expected);
}

// The restored frame is placed so that the pointer sits at the same ratio across its width and 10
// pixels below its top: 600 minus 0.25 of 1000 is 350, and 15 minus 10 is 5. Results may be
// negative: 100 minus 0.3 of 800 is -140.
void TestFrameGeometry::restoredDragPosition_data()
{
    QTest::addColumn<QPoint>("global");
    QTest::addColumn<int>("width");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QPoint>("expected");
    QTest::newRow("a quarter across") << QPoint(600, 15) << 1000 << 0.25 << QPoint(350, 5);
    QTest::newRow("left of the screen") << QPoint(100, 5) << 800 << 0.3 << QPoint(-140, -5);
    // Half pixels go toward zero in both signs: 500 minus 166.5 gives 333, and 101 minus 166.5
    // gives -65, not -66.
    QTest::newRow("fraction, positive") << QPoint(500, 50) << 333 << 0.5 << QPoint(333, 40);
    QTest::newRow("fraction, negative") << QPoint(101, 50) << 333 << 0.5 << QPoint(-65, 40);
}

void TestFrameGeometry::restoredDragPosition()
{
    QFETCH(QPoint, global);
    QFETCH(int, width);
    QFETCH(double, ratio);
    QFETCH(QPoint, expected);
    QCOMPARE(FrameGeometry::restoredDragPosition(global, width, ratio), expected);
}

ZELMORA_TEST_MAIN(TestFrameGeometry)

#include "tst_framegeometry.moc"
