#pragma once

#include <QPoint>
#include <QPointF>

class QMouseEvent;

namespace zelmora {

// The left press with which a drag over a document view's text begins, and what the pointer has
// done since: where it is, whether it has gone further than the drag distance (a press and
// release in place is a click, which on a link follows it) and whether the button is up again.
//
// A press on a page whose reading order is still being built cannot yet tell the page's text from
// its paper; the view holds such a press until the order arrives and only then decides it, as it
// would have decided it with the order there. A held press keeps what the view needs for either
// way: the selection from the press to the pointer's place, or the press, and its release, as
// they came, for the view's usual handling.
//
// Positions are viewport coordinates, but for the scene position of the press. Value type; GUI
// thread.
class SelectionPress
{
public:
    SelectionPress() = default;
    SelectionPress(const QMouseEvent& press, const QPointF& scenePosition, bool held);

    bool isHeld() const { return m_held; }
    // The view has decided the press: it selects, or has been handed on.
    void settle() { m_held = false; }

    const QPointF& scenePosition() const { return m_scenePosition; }
    const QPoint& position() const { return m_position; }
    const QPoint& pointer() const { return m_pointer; }
    QPointF globalPosition(const QPoint& position) const { return position + m_globalOffset; }
    bool isDragged() const { return m_dragged; }
    bool isReleased() const { return m_released; }

    void move(const QPoint& position);
    // Whether the press was dragged is decided by the moves before.
    void release(const QPoint& position);

private:
    QPoint m_position;
    QPointF m_globalOffset;
    QPointF m_scenePosition;
    QPoint m_pointer;
    bool m_held = false;
    bool m_dragged = false;
    bool m_released = false;
};

} // namespace zelmora
