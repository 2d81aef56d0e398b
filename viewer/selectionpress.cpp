/*
 * Records a press and updates it with later pointer moves. The drag flag stays set once the
 * pointer has gone the drag distance, even if it comes back.
 */
#include "viewer/selectionpress.h"

#include <QApplication>
#include <QMouseEvent>

namespace zelmora {

SelectionPress::SelectionPress(const QMouseEvent& press, const QPointF& scenePosition, bool held)
    : m_position(press.position().toPoint())
    , m_globalOffset(press.globalPosition() - press.position())
    , m_scenePosition(scenePosition)
    , m_pointer(m_position)
    , m_held(held)
{ }

void SelectionPress::move(const QPoint& position)
{
    m_pointer = position;
    // The distance is a Manhattan distance: with a drag distance of 10, a move of (6, 5) from the
    // press counts as a drag.
    if ((position - m_position).manhattanLength() >= QApplication::startDragDistance()) {
        m_dragged = true;
    }
}

void SelectionPress::release(const QPoint& position)
{
    m_pointer = position;
    m_released = true;
}

} // namespace zelmora
