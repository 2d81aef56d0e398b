#include "viewer/documentlayout.h"

#include "viewer/render/settings.h"

#include <QGraphicsItem>
#include <QRectF>

namespace zelmora {

Settings* DocumentLayout::s_settings = nullptr;

DocumentLayout::DocumentLayout()
{
    settings();
}

qreal DocumentLayout::availableHeight(int viewportHeight)
{
    return viewportHeight - 2.0 * pageSpacing();
}

qreal DocumentLayout::pageSpacing()
{
    return settings()->documentView().pageSpacing();
}

int DocumentLayout::pagesPerRow()
{
    return qMax(1, settings()->documentView().pagesPerRow());
}

int DocumentLayout::prefetchDistance()
{
    return qMax(0, settings()->documentView().prefetchDistance());
}

void DocumentLayout::putLeftEdge(QGraphicsItem* item, const QRectF& bounds, qreal x, qreal top)
{
    item->setPos(x - bounds.left(), top - bounds.top());
}

void DocumentLayout::putRightEdge(QGraphicsItem* item, const QRectF& bounds, qreal x, qreal top)
{
    item->setPos(x - bounds.width() - bounds.left(), top - bounds.top());
}

Settings* DocumentLayout::settings()
{
    if (s_settings == nullptr) {
        s_settings = Settings::instance();
    }
    return s_settings;
}

bool dominatesViewport(const QRectF& visibleRect, const QRectF& pageRect)
{
    const qreal visibleHeight = visibleRect.intersected(pageRect).height();
    const qreal halfPageHeight = pageRect.height() / 2.0;

    if (visibleRect.height() > 2.0 * pageRect.height()) {
        const qreal topOffset = pageRect.top() - visibleRect.top();
        return visibleHeight >= halfPageHeight && -halfPageHeight <= topOffset
            && topOffset < halfPageHeight;
    }
    return visibleHeight >= visibleRect.height() / 2.0;
}

} // namespace zelmora
