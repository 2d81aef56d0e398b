// The page item's text: its reading order, and the hit tests and selection over it.

#include "viewer/model/page.h"
#include "viewer/render/characterhittest.h"
#include "viewer/render/pageitem.h"

#include <QPainter>

namespace zelmora {

void PageItem::startTextOrder()
{
    if (m_displayMode != ThumbnailDisplay) {
        m_textOrderJob.start();
    }
}

const TextOrder& PageItem::textOrder() const
{
    if (!m_textOrderJob.isReady() && m_displayMode != ThumbnailDisplay) {
        m_textOrderJob.start();
    }
    return m_textOrderJob.order();
}

void PageItem::onTextOrderReady()
{
    // A selection set before, or kept across a new size, is now drawn.
    update();
    emit textOrderReady();
}

const QList<Model::TextCharacter>& PageItem::textLayout() const
{
    return textOrder().characters();
}

int PageItem::characterCount() const
{
    return int(textLayout().size());
}

int PageItem::characterIndexAt(const QPointF& point, bool nearest) const
{
    return CharacterHitTest(textOrder(), m_transform).characterIndexAt(point, nearest);
}

bool PageItem::hitsText(const QPointF& point) const
{
    return CharacterHitTest(textOrder(), m_transform).hitsText(point);
}

void PageItem::setTextSelection(int from, int to)
{
    if (m_textSelection.select(from, to)) {
        update();
    }
}

void PageItem::clearTextSelection()
{
    if (m_textSelection.clear()) {
        update();
    }
}

bool PageItem::hasTextSelection() const
{
    return m_textSelection.hasSelection();
}

QString PageItem::selectedText() const
{
    // Without a selection the order need not be built.
    if (!hasTextSelection()) {
        return QString();
    }
    return m_textSelection.text(textOrder());
}

void PageItem::paintTextSelection(QPainter* painter) const
{
    if (!hasTextSelection()) {
        return;
    }
    const QList<QRectF> rects = m_textSelection.lineRects(textOrder(), m_transform);
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(50, 110, 220, 95));
    for (const QRectF& rect : rects) {
        painter->drawRect(rect.adjusted(-1.0, -1.0, 1.0, 1.0));
    }
    painter->restore();
}

} // namespace zelmora
