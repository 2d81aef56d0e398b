#pragma once

#include "tests/support/trytimeout.h"

#include <memory>

#include <QContextMenuEvent>
#include <QPoint>
#include <QPointF>

class QGraphicsScene;
class QGraphicsView;

namespace zelmora {
class PageItem;
}

namespace zelmora::Test {

// A page item in a scene that a view shows on the offscreen platform, and the mouse events a
// person would make, sent to the view's viewport so that they reach the item as the view turns
// them into scene events. Positions are the item's coordinates. The scene owns the item; the
// item's page must outlive this object. GUI thread.
class InteractionScene
{
public:
    InteractionScene();
    ~InteractionScene();

    QGraphicsScene* scene() const { return m_scene.get(); }
    QGraphicsView* view() const { return m_view.get(); }

    // Adds the item to the scene, placed so that its page is in the view, and shows the view;
    // false when the view did not show.
    bool add(PageItem* item);
    // Places the item again after its geometry changed.
    void place();

    QPoint viewportPoint(const QPointF& itemPosition) const;
    QPoint globalPoint(const QPointF& itemPosition) const;

    void hover(const QPointF& position);
    // Whether an item of the scene took the press, and so grabbed the mouse.
    bool press(const QPointF& position, Qt::MouseButton button,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void move(const QPointF& position, Qt::MouseButtons buttons,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void release(const QPointF& position, Qt::MouseButton button,
                 Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void click(const QPointF& position, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Press, moves to the end in a few steps, release: a rubber band as a hand draws it.
    void drag(const QPointF& from, const QPointF& to,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    bool contextMenu(const QPointF& position,
                     QContextMenuEvent::Reason reason = QContextMenuEvent::Mouse);

private:
    void sendMouse(QEvent::Type type, const QPointF& position, Qt::MouseButton button,
                   Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);

    std::unique_ptr<QGraphicsScene> m_scene;
    std::unique_ptr<QGraphicsView> m_view;
    PageItem* m_item = nullptr;
};

// Whether the item's job that loads links, annotations and form fields has finished and the item
// has taken them over, waiting for it up to `timeout`.
bool waitForElements(const PageItem* item, int timeout = 5000);

// Starts the item's text job and tells whether its reading order is ready, waiting for it up to
// `timeout`: long, as a real page's text may take a while on a busy machine.
bool waitForTextOrder(PageItem* item, int timeout = zelmora::Test::tryTimeoutMs);

} // namespace zelmora::Test
