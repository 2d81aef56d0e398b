/*
 * Drives one page item through a real QGraphicsView: the constructor makes a frameless view with
 * no scroll bars anchored at its top-left, add puts the item in the scene and shows the view, and
 * place moves the item into the view's corner. Each mouse helper maps item coordinates to a
 * viewport point and sends the event to the viewport, so the view turns it into a scene event;
 * press, move and release combine into click and drag. Two free functions wait for the item's
 * background work: the element loader, found as a child watcher, and the text order.
 */
#include "tests/viewer/render/interactionscene.h"

#include "viewer/render/pageitem.h"

#include <QApplication>
#include <QFutureWatcher>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QMouseEvent>
#include <QTest>

namespace zelmora::Test {

InteractionScene::InteractionScene()
    : m_scene(std::make_unique<QGraphicsScene>())
    , m_view(std::make_unique<QGraphicsView>(m_scene.get()))
{
    // Top-left alignment without scroll bars or frame keeps the scene rectangle's corner at
    // viewport (0, 0), so viewport points follow directly from item positions.
    m_view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->resize(900, 900);
}

// The view goes before the scene that it shows.
InteractionScene::~InteractionScene()
{
    m_view.reset();
    m_scene.reset();
}

bool InteractionScene::add(PageItem* item)
{
    // add must run before place and every mouse helper, since they all dereference m_item.
    m_item = item;
    m_scene->addItem(item);
    place();
    m_view->show();
    // Waits until the window system exposes the view; false on timeout.
    return QTest::qWaitForWindowExposed(m_view.get());
}

void InteractionScene::place()
{
    // A rotated page begins left of or above its origin; move it into the view's corner.
    m_item->setPos(-m_item->uncroppedBoundingRect().topLeft());
    // The scene rectangle is the item's uncropped bounds in scene coordinates: bounds starting at
    // (-300, 0) are moved by a position of (300, 0) so that they start at (0, 0).
    m_scene->setSceneRect(m_item->mapRectToScene(m_item->uncroppedBoundingRect()));
    // The view only grows, never shrinks below 900 × 900, so that the whole page stays reachable.
    m_view->resize(m_view->size().expandedTo(m_scene->sceneRect().size().toSize()));
}

QPoint InteractionScene::viewportPoint(const QPointF& itemPosition) const
{
    // Item to scene to viewport; mapFromScene rounds to whole pixels.
    return m_view->mapFromScene(m_item->mapToScene(itemPosition));
}

QPoint InteractionScene::globalPoint(const QPointF& itemPosition) const
{
    return m_view->viewport()->mapToGlobal(viewportPoint(itemPosition));
}

void InteractionScene::sendMouse(QEvent::Type type, const QPointF& position, Qt::MouseButton button,
                                 Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    const QPoint local = viewportPoint(position);
    // The global position is derived from the same local point so that both agree.
    QMouseEvent event(type, local, m_view->viewport()->mapToGlobal(local), button, buttons,
                      modifiers);
    // sendEvent delivers synchronously, so the item has handled the event when this returns.
    QApplication::sendEvent(m_view->viewport(), &event);
}

void InteractionScene::hover(const QPointF& position)
{
    sendMouse(QEvent::MouseMove, position, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
}

bool InteractionScene::press(const QPointF& position, Qt::MouseButton button,
                             Qt::KeyboardModifiers modifiers)
{
    sendMouse(QEvent::MouseButtonPress, position, button, button, modifiers);
    // A grabber exists only when some item accepted the press.
    return m_scene->mouseGrabberItem() != nullptr;
}

void InteractionScene::move(const QPointF& position, Qt::MouseButtons buttons,
                            Qt::KeyboardModifiers modifiers)
{
    // A move changes no button, so `button` is NoButton and `buttons` carries those held.
    sendMouse(QEvent::MouseMove, position, Qt::NoButton, buttons, modifiers);
}

void InteractionScene::release(const QPointF& position, Qt::MouseButton button,
                               Qt::KeyboardModifiers modifiers)
{
    // After the release no button is held, so `buttons` is NoButton.
    sendMouse(QEvent::MouseButtonRelease, position, button, Qt::NoButton, modifiers);
}

void InteractionScene::click(const QPointF& position, Qt::MouseButton button,
                             Qt::KeyboardModifiers modifiers)
{
    // The press result is not checked, so a click is sent even when no item takes the press.
    press(position, button, modifiers);
    release(position, button, modifiers);
}

void InteractionScene::drag(const QPointF& from, const QPointF& to, Qt::KeyboardModifiers modifiers)
{
    press(from, Qt::LeftButton, modifiers);
    constexpr int steps = 4;
    for (int step = 1; step <= steps; ++step) {
        // Moves at quarter steps: from (0, 0) to (100, 40) goes through (25, 10), (50, 20), (75,
        // 30) and (100, 40), so the last move lands on `to` before the release.
        move(from + (to - from) * step / steps, Qt::LeftButton, modifiers);
    }
    release(to, Qt::LeftButton, modifiers);
}

bool InteractionScene::contextMenu(const QPointF& position, QContextMenuEvent::Reason reason)
{
    const QPoint local = viewportPoint(position);
    QContextMenuEvent event(reason, local, m_view->viewport()->mapToGlobal(local));
    // Starting unaccepted makes isAccepted tell whether a receiver took the menu event.
    event.setAccepted(false);
    QApplication::sendEvent(m_view->viewport(), &event);
    return event.isAccepted();
}

bool waitForElements(const PageItem* item, int timeout)
{
    // The loader is the first child QFutureWatcher<void>; without one the function returns false.
    auto* const loader = item->findChild<QFutureWatcher<void>*>();
    if (loader == nullptr
        || !QTest::qWaitFor([loader]() { return loader->isFinished(); }, timeout)) {
        return false;
    }
    // The item takes the elements over when the watcher's report of the end reaches it. The wait
    // takes the future's lock, under which that report was posted, so the delivery finds it.
    loader->waitForFinished();
    // Only the events posted to the watcher are delivered, not the rest of the queue.
    QCoreApplication::sendPostedEvents(loader);
    return true;
}

bool waitForTextOrder(PageItem* item, int timeout)
{
    // Starts the job on every call; readiness is then polled while events are processed.
    item->startTextOrder();
    return QTest::qWaitFor([item]() { return item->isTextOrderReady(); }, timeout);
}

} // namespace zelmora::Test
