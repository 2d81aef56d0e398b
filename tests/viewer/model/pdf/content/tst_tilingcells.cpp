#include "tests/support/testenvironment.h"
#include "viewer/model/pdf/content/tilingregions.h"

#include <algorithm>
#include <cmath>

#include <QList>
#include <QRectF>

using namespace zelmora::Model;

namespace {

using Matrix = QList<double>;

// The cells that Poppler draws over one area: the area's corners mapped into the pattern's
// space, their box, and every cell whose box meets it.
double popplerCells(const Matrix& m, double step, const QRectF& area)
{
    const double determinant = m[0] * m[3] - m[1] * m[2];
    double xMin = INFINITY, xMax = -INFINITY, yMin = INFINITY, yMax = -INFINITY;
    for (const QPointF& corner :
         {area.topLeft(), area.topRight(), area.bottomLeft(), area.bottomRight()}) {
        const double x = corner.x() - m[4];
        const double y = corner.y() - m[5];
        const double px = (m[3] * x - m[2] * y) / determinant;
        const double py = (m[0] * y - m[1] * x) / determinant;
        xMin = std::min(xMin, px);
        xMax = std::max(xMax, px);
        yMin = std::min(yMin, py);
        yMax = std::max(yMax, py);
    }
    // The cell's box is [0 0 step step].
    const double across = std::floor(xMax / step) + 1 - std::ceil((xMin - step) / step);
    const double up = std::floor(yMax / step) + 1 - std::ceil((yMin - step) / step);
    return std::max(0.0, across) * std::max(0.0, up);
}

} // namespace

// The cells counted for the areas painted with a tiling pattern are never fewer than Poppler
// draws over them, whatever the pattern's matrix, and not many more.
class TestTilingCells : public QObject
{
    Q_OBJECT

private slots:
    void cellsCoverPopplersCount_data();
    void cellsCoverPopplersCount();
};

void TestTilingCells::cellsCoverPopplersCount_data()
{
    QTest::addColumn<Matrix>("matrix");
    QTest::addColumn<double>("step");
    QTest::addColumn<QList<QRectF>>("areas");
    const QList<QRectF> page {QRectF(0, 0, 612, 792)};
    const QList<QRectF> scattered {QRectF(10, 10, 20, 20), QRectF(300, 500, 3, 200),
                                   QRectF(-40, 7, 500, 0.5)};
    QTest::newRow("identity, the page") << Matrix {1, 0, 0, 1, 0, 0} << 3.0 << page;
    QTest::newRow("identity, scattered areas") << Matrix {1, 0, 0, 1, 0, 0} << 4.0 << scattered;
    QTest::newRow("moved and shrunk") << Matrix {0.5, 0, 0, 0.25, 17, -3} << 2.0 << scattered;
    QTest::newRow("turned 30 degrees")
        << Matrix {0.866, 0.5, -0.5, 0.866, 0, 0} << 5.0 << page + scattered;
    QTest::newRow("sheared") << Matrix {1, 0, 300, 1, 0, 0} << 1.0 << page;
    QTest::newRow("mirrored") << Matrix {-1, 0, 0, -2, 600, 700} << 7.0 << scattered;
}

void TestTilingCells::cellsCoverPopplersCount()
{
    QFETCH(Matrix, matrix);
    QFETCH(double, step);
    QFETCH(QList<QRectF>, areas);

    TilingRegions regions;
    double poppler = 0;
    double mostPerArea = 0;
    for (const QRectF& area : areas) {
        regions.add(area.width(), area.height());
        poppler += popplerCells(matrix, step, area);
        // Each area may count up to two more cells along each side than Poppler draws.
        const QRectF wider = area.adjusted(-2 * step, -2 * step, 2 * step, 2 * step);
        mostPerArea += popplerCells(matrix, step, wider) * 4;
    }
    const double box[4] = {0, 0, step, step};
    const TilingCell cell(matrix.constData(), step, step, box);
    const double counted = double(cell.cellsOver(regions));
    QVERIFY2(counted >= poppler, qPrintable(QStringLiteral("%1 < %2").arg(counted).arg(poppler)));
    QVERIFY2(counted <= mostPerArea + 16,
             qPrintable(QStringLiteral("%1 > %2").arg(counted).arg(mostPerArea)));
}

ZELMORA_TEST_MAIN(TestTilingCells)

#include "tst_tilingcells.moc"
