/*
 * Helpers for benchmarks that drive a real view: one shows a widget and pumps events until its
 * window is exposed, and two look up items in a view's scene.
 */
#include "bench/benchview.h"

#include "viewer/render/pageitem.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGraphicsRectItem>
#include <QGraphicsView>
#include <QWidget>
#include <QWindow>

namespace zelmora::Bench {

namespace {

// In milliseconds, so ten seconds.
constexpr int exposureTimeout = 10000;

} // namespace

bool showView(QWidget& view, const QSize& size)
{
    view.resize(size);
    view.show();
    const QDeadlineTimer deadline(exposureTimeout);
    // The native window does not exist until the widget is shown, so a null handle also means keep
    // waiting. Each pass processes events for at most 10 ms.
    while (view.windowHandle() == nullptr || !view.windowHandle()->isExposed()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

const PageItem* pageItem(const QGraphicsView& view, int index)
{
    const QList<QGraphicsItem*> items = view.scene()->items();
    for (const QGraphicsItem* graphicsItem : items) {
        // Items that are not QObjects give null here, and the cast passes that null on.
        const auto* item = qobject_cast<const PageItem*>(graphicsItem->toGraphicsObject());
        if (item != nullptr && item->index() == index) {
            return item;
        }
    }
    return nullptr;
}

const QGraphicsRectItem* highlightItem(const QGraphicsView& view)
{
    const QList<QGraphicsItem*> items = view.scene()->items();
    for (const QGraphicsItem* item : items) {
        // Only an exact type match counts. items() lists topmost first, so the topmost rectangle
        // wins.
        if (item->type() == QGraphicsRectItem::Type) {
            return static_cast<const QGraphicsRectItem*>(item);
        }
    }
    return nullptr;
}

} // namespace zelmora::Bench
