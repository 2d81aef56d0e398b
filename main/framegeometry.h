#pragma once

#include <Qt>

class QPoint;
class QRect;
class QSize;

// The arithmetic of the window frame's edge resizing and title-bar dragging, apart from any
// widget. Rectangles and points are global screen coordinates in pixels; bottom and right are
// QRect's (top + height - 1, left + width - 1). Pure functions, callable from any thread.
namespace FrameGeometry {

// Bits of an edge set; a corner combines two.
enum Edge { Top = 1, Bottom = 2, Left = 4, Right = 8 };

// A point counts as near an edge when it lies less than this many pixels from it.
constexpr int nearDistance = 4;

// The edge set that the pointer at point marks on a frame of geometry frame: a corner (top-left,
// bottom-left, top-right, bottom-right), else top, left, bottom or right, first match winning, so
// that a frame thinner than two distances never yields opposite edges; 0 when near none.
int edgesNear(const QRect& frame, const QPoint& point);

// The cursor shape that shows an edge set: diagonals at the corners, vertical at top and bottom,
// horizontal at left and right, the arrow otherwise.
Qt::CursorShape cursorShape(int edges);

// The frame's geometry after the pointer has travelled by travel since the press that began a
// resize of start from edges. The opposite edge stays put and each dimension stays within
// minimum..maximum; a dimension whose minimum equals its maximum is left alone. When both
// opposite bits are given, top wins over bottom and left over right.
QRect resized(const QRect& start, int edges, const QPoint& travel, const QSize& minimum,
              const QSize& maximum);

// Where a maximised frame that is being dragged goes once restored to restoredWidth: the pointer
// at global keeps its relative place ratio (0..1 of the width) across the frame and lies
// 10 pixels below the frame's top. The horizontal position is truncated toward zero.
QPoint restoredDragPosition(const QPoint& global, int restoredWidth, double ratio);

} // namespace FrameGeometry
