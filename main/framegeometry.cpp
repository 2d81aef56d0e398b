#include "main/framegeometry.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include <QPoint>
#include <QRect>
#include <QSize>

namespace FrameGeometry {

namespace {

// Qt's sizes reach 16777215 ("unbounded"), so the clamping bounds are worked out in 64 bits and
// only the final coordinate is brought back into int.
int toCoordinate(qint64 value)
{
    return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(),
                                  std::numeric_limits<int>::max()));
}

bool near(int position, int edge)
{
    return std::abs(qint64(position) - edge) < nearDistance;
}

// The new position of the moving edge at the low end (top or left): the far edge stays at
// farEnd, the extent between them stays within minimum..maximum.
int clampLowEdge(int start, int travel, int farEnd, int minimum, int maximum)
{
    const qint64 lowest = qint64(farEnd) - maximum + 1;
    const qint64 highest = qint64(farEnd) - minimum + 1;
    return toCoordinate(std::max(lowest, std::min(highest, qint64(start) + travel)));
}

// The same for the moving edge at the high end (bottom or right), with the near edge at nearEnd.
int clampHighEdge(int start, int travel, int nearEnd, int minimum, int maximum)
{
    const qint64 lowest = qint64(nearEnd) + minimum - 1;
    const qint64 highest = qint64(nearEnd) + maximum - 1;
    return toCoordinate(std::max(lowest, std::min(highest, qint64(start) + travel)));
}

} // namespace

int edgesNear(const QRect& frame, const QPoint& point)
{
    const bool top = near(point.y(), frame.top());
    const bool bottom = near(point.y(), frame.bottom());
    const bool left = near(point.x(), frame.left());
    const bool right = near(point.x(), frame.right());
    if (top && left)
        return Top | Left;
    if (bottom && left)
        return Bottom | Left;
    if (top && right)
        return Top | Right;
    if (bottom && right)
        return Bottom | Right;
    if (top)
        return Top;
    if (left)
        return Left;
    if (bottom)
        return Bottom;
    if (right)
        return Right;
    return 0;
}

Qt::CursorShape cursorShape(int edges)
{
    switch (edges) {
    case Top | Left:
    case Bottom | Right:
        return Qt::SizeFDiagCursor;
    case Bottom | Left:
    case Top | Right:
        return Qt::SizeBDiagCursor;
    case Top:
    case Bottom:
        return Qt::SizeVerCursor;
    case Left:
    case Right:
        return Qt::SizeHorCursor;
    default:
        return Qt::ArrowCursor;
    }
}

QRect resized(const QRect& start, int edges, const QPoint& travel, const QSize& minimum,
              const QSize& maximum)
{
    QRect result = start;
    if (minimum.height() != maximum.height()) {
        if (edges & Top) {
            result.setTop(clampLowEdge(start.top(), travel.y(), start.bottom(), minimum.height(),
                                       maximum.height()));
        } else if (edges & Bottom) {
            result.setBottom(clampHighEdge(start.bottom(), travel.y(), start.top(),
                                           minimum.height(), maximum.height()));
        }
    }
    if (minimum.width() != maximum.width()) {
        if (edges & Left) {
            result.setLeft(clampLowEdge(start.left(), travel.x(), start.right(), minimum.width(),
                                        maximum.width()));
        } else if (edges & Right) {
            result.setRight(clampHighEdge(start.right(), travel.x(), start.left(), minimum.width(),
                                          maximum.width()));
        }
    }
    return result;
}

QPoint restoredDragPosition(const QPoint& global, int restoredWidth, double ratio)
{
    const double left = global.x() - restoredWidth * ratio;
    return {toCoordinate(qint64(left)), toCoordinate(qint64(global.y()) - 10)};
}

} // namespace FrameGeometry
