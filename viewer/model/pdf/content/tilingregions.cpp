#include "viewer/model/pdf/content/tilingregions.h"

#include <cmath>
#include <limits>

namespace zelmora::Model {

TilingCell::TilingCell(const double matrix[6], double xStep, double yStep, const double box[4])
{
    for (int index = 0; index < 6; ++index) {
        m_isUndefined = m_isUndefined || !std::isfinite(matrix[index]);
    }
    for (int index = 0; index < 4; ++index) {
        m_isUndefined = m_isUndefined || !std::isfinite(box[index]);
    }
    m_isUndefined = m_isUndefined || !std::isfinite(xStep) || !std::isfinite(yStep);
    const double determinant = matrix[0] * matrix[3] - matrix[1] * matrix[2];
    xStep = std::fabs(xStep);
    yStep = std::fabs(yStep);
    m_drawsNothing = xStep == 0 || yStep == 0 || determinant == 0;
    if (m_isUndefined || m_drawsNothing) {
        return;
    }
    // The inverse of [a b c d] maps x' = (d x - c y) / det and y' = (a y - b x) / det.
    m_across = std::fabs(matrix[3] / determinant) / xStep;
    m_acrossFromHeight = std::fabs(matrix[2] / determinant) / xStep;
    m_upFromWidth = std::fabs(matrix[1] / determinant) / yStep;
    m_up = std::fabs(matrix[0] / determinant) / yStep;
    m_spareAcross = std::fabs(box[2] - box[0]) / xStep + 2;
    m_spareUp = std::fabs(box[3] - box[1]) / yStep + 2;
}

quint64 TilingCell::cellsOver(const TilingRegions& regions) const
{
    if (regions.isEmpty() || m_drawsNothing) {
        return 0;
    }
    // Each region w x h meets (A w + C h + Kx) (B w + D h + Ky) cells at most, summed over all.
    const double a = m_across;
    const double c = m_acrossFromHeight;
    const double b = m_upFromWidth;
    const double d = m_up;
    const double cells = a * b * regions.widthSquares + (a * d + c * b) * regions.areas
        + c * d * regions.heightSquares + (a * m_spareUp + b * m_spareAcross) * regions.widths
        + (c * m_spareUp + d * m_spareAcross) * regions.heights
        + m_spareAcross * m_spareUp * regions.count;
    constexpr double most = double(std::numeric_limits<quint64>::max() / 2);
    if (m_isUndefined || !(cells < most)) {
        return std::numeric_limits<quint64>::max();
    }
    return quint64(std::ceil(cells));
}

} // namespace zelmora::Model
