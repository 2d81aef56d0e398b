/*
 * Checks TileGrid's layout arithmetic and its hit test without creating any tile items. Each
 * layout row prepares a grid from a size, a tiled flag, a tile size and a device pixel ratio. It
 * then checks the column and row counts, the last tile's rectangle, and that the tiles add up to
 * the size with no gap or overlap. The hit test prepares a fixed 1000 by 1414 grid and checks
 * which tile indices a rectangle touches.
 */
#include "tests/support/testenvironment.h"
#include "viewer/render/tilegrid.h"

#include <QRegion>

using zelmora::TileGrid;

using Indices = QList<int>;

class TestTileGrid : public QObject
{
    Q_OBJECT

private slots:
    void layout_data();
    void layout();
    void tilesTouching_data();
    void tilesTouching();
};

void TestTileGrid::layout_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("tiled");
    QTest::addColumn<int>("tileSize");
    QTest::addColumn<qreal>("devicePixelRatio");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QRect>("lastRect");

    // Untiled, the grid is one tile of the whole size, even when that size is empty; tiled with an
    // empty size, it has no tiles at all, so that row's last rectangle is never checked.
    QTest::newRow("untiled") << QSize(3000, 2000) << false << 1024 << 1.0 << 1 << 1
                             << QRect(0, 0, 3000, 2000);
    QTest::newRow("untiled and empty")
        << QSize(0, 100) << false << 1024 << 1.0 << 1 << 1 << QRect(0, 0, 0, 100);
    QTest::newRow("tiled and empty") << QSize(0, 100) << true << 1024 << 1.0 << 0 << 0 << QRect();
    // The expected values split a side evenly: 1025 over two columns gives 513 then 512, so the
    // last tile starts at 513.
    QTest::newRow("last column and row narrower")
        << QSize(1025, 1025) << true << 1024 << 1.0 << 2 << 2 << QRect(513, 513, 512, 512);
    // A tile size of 1 is grown to 4 for so long a side, then to 1000 / 128 rounded up.
    QTest::newRow("at most 128 tiles per side")
        << QSize(1000, 1000) << true << 1 << 1.0 << 125 << 125 << QRect(992, 992, 8, 8);
    // Tiles of 4096 device pixels, 2048 logical ones, across; a quarter of that down.
    QTest::newRow("a tile within one image") << QSize(40000, 10000) << true << 100000 << 2.0 << 20
                                             << 20 << QRect(38000, 9500, 2000, 500);
}

void TestTileGrid::layout()
{
    QFETCH(QSize, size);
    QFETCH(bool, tiled);
    QFETCH(int, tileSize);
    QFETCH(qreal, devicePixelRatio);
    QFETCH(int, columns);
    QFETCH(int, rows);
    QFETCH(QRect, lastRect);

    // The arithmetic makes no tiles, so the grid needs no page item.
    TileGrid grid(nullptr);
    grid.prepare(size, tiled, tileSize, devicePixelRatio);
    QCOMPARE(grid.isTiled(), tiled);
    QCOMPARE(grid.columns(), columns);
    QCOMPARE(grid.rows(), rows);
    QCOMPARE(grid.count(), columns * rows);
    QVERIFY(!grid.hasTiles());
    // With no tiles there is no last index to ask for, so the rectangle checks stop here.
    if (grid.count() == 0) {
        return;
    }
    QCOMPARE(grid.tileRect(grid.count() - 1), lastRect);

    // The tiles cover the size exactly, without overlapping.
    QRegion covered;
    // The area is summed in qint64 so that large sizes cannot wrap an int. Equal total area
    // together with an equal union rules out overlaps, since any overlap would make the summed
    // area exceed the union's.
    qint64 area = 0;
    for (int index = 0; index < grid.count(); ++index) {
        const QRect rect = grid.tileRect(index);
        area += qint64(rect.width()) * rect.height();
        covered += rect;
    }
    QCOMPARE(area, qint64(size.width()) * size.height());
    // An empty size gives no region to compare, so for it only the zero area is checked.
    if (!size.isEmpty()) {
        QCOMPARE(covered, QRegion(QRect(QPoint(), size)));
    }
}

void TestTileGrid::tilesTouching_data()
{
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<Indices>("indices");

    // Two columns of 500 and two rows of 707, counted column by column.
    QTest::newRow("within the first") << QRectF(10, 10, 50, 50) << Indices {0};
    QTest::newRow("within the last") << QRectF(900, 1300, 50, 50) << Indices {3};
    // Straddling both the column edge at x 500 and the row edge at y 707 touches all four tiles.
    QTest::newRow("across the middle") << QRectF(450, 657, 100, 100) << Indices {0, 1, 2, 3};
    QTest::newRow("along the lower row") << QRectF(0, 800, 1000, 10) << Indices {1, 3};
    // The rect ends exactly at x 500, where column 1 starts, and still touches only tile 0: a
    // shared edge does not count.
    QTest::newRow("up to the next column's edge") << QRectF(400, 0, 100, 10) << Indices {0};
    QTest::newRow("beyond the grid") << QRectF(1100, 0, 10, 10) << Indices {};
    QTest::newRow("an empty rect") << QRectF(10, 10, 0, 0) << Indices {};
}

void TestTileGrid::tilesTouching()
{
    QFETCH(QRectF, rect);
    QFETCH(Indices, indices);

    TileGrid grid(nullptr);
    grid.prepare(QSize(1000, 1414), true, 1024, 1.0);
    QCOMPARE(grid.columns(), 2);
    QCOMPARE(grid.rows(), 2);
    QCOMPARE(grid.tilesTouching(rect), indices);
}

ZELMORA_TEST_MAIN(TestTileGrid)
#include "tst_tilegrid.moc"
