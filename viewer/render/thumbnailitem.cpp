/*
 * Draws a page thumbnail. The page item's own painting is scaled into a rectangle inset by five
 * units, the label is drawn below it, and a highlighted thumbnail gets a translucent rounded frame
 * whose margins depend on the page's shape. The bounding rectangle grows by those margins and by
 * twice the label's height, the height labelAreaHeight reports to the layout. The tool tip is
 * recomputed from the page size at construction and at each setPageSize, in millimetres, with any
 * matching Letter, A or B size. A left or middle press with no modifier emits linkClicked; the
 * other mouse handlers have empty bodies, so the base class handlers do not run.
 */
#include "viewer/render/thumbnailitem.h"

#include <cmath>

#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace zelmora {

namespace {

// A square page counts as portrait.
bool isPortrait(const QRectF& rect)
{
    return rect.height() >= rect.width();
}

// Horizontal and vertical margins of the frame around a page of this shape.
QMarginsF frameMargins(const QRectF& rect)
{
    // Portrait pages get 8 units at the sides and 6 above and below; landscape pages get the
    // reverse.
    return isPortrait(rect) ? QMarginsF(8.0, 6.0, 8.0, 6.0) : QMarginsF(6.0, 8.0, 6.0, 8.0);
}

// Callers pass the long side first, so a size matches in either orientation, within a millimetre
// on each side.
bool matches(qreal longSide, qreal shortSide, qreal longNominal, qreal shortNominal)
{
    return std::abs(longSide - longNominal) <= 1.0 && std::abs(shortSide - shortNominal) <= 1.0;
}

// The A series starts at 1189 x 841 and the B series at 1414 x 1000. Each step makes the old short
// side the long one and divides the short side by the square root of two. For example, A1 is 841 x
// 594.7 and A4 is 297.3 x 210.2, which matches 297 x 210. Letter is tested first, and sizes 0 to
// 10 are tried.
QString paperSizeSuffix(qreal longSide, qreal shortSide)
{
    if (matches(longSide, shortSide, 279.4, 215.9)) {
        return QStringLiteral(" (Letter)");
    }
    qreal longA = 1189.0;
    qreal shortA = 841.0;
    qreal longB = 1414.0;
    qreal shortB = 1000.0;
    for (int size = 0; size <= 10; ++size) {
        if (matches(longSide, shortSide, longA, shortA)) {
            return QStringLiteral(" (A%1)").arg(size);
        }
        if (matches(longSide, shortSide, longB, shortB)) {
            return QStringLiteral(" (B%1)").arg(size);
        }
        longA = std::exchange(shortA, shortA / std::sqrt(2.0));
        longB = std::exchange(shortB, shortB / std::sqrt(2.0));
    }
    return QString();
}

} // namespace

ThumbnailItem::ThumbnailItem(Model::Page* page, const QString& text, int index,
                             QGraphicsItem* parent)
    : PageItem(page, index, ThumbnailDisplay, parent)
    , m_label(text)
{
    setAcceptHoverEvents(false);
    setToolTip(pageSizeToolTip(pageSize()));
}

ThumbnailItem::ThumbnailItem(Model::Page* page, const QSizeF& assumedSize, const QString& text,
                             int index, QGraphicsItem* parent)
    : PageItem(page, assumedSize, index, ThumbnailDisplay, parent)
    , m_label(text)
{
    setAcceptHoverEvents(false);
    setToolTip(pageSizeToolTip(pageSize()));
}

QRectF ThumbnailItem::boundingRect() const
{
    const QRectF rect = PageItem::boundingRect();
    const QMarginsF margins = frameMargins(rect);
    return rect.adjusted(-margins.left(), -margins.top(), margins.right(),
                         2.0 * m_label.size().height() + margins.bottom());
}

void ThumbnailItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option,
                          QWidget* widget)
{
    const QRectF rect = PageItem::boundingRect();
    // Five units of inset on each side leave room for the highlight frame to show around the page.
    const QRectF inner = rect.adjusted(5.0, 5.0, -5.0, -5.0);

    painter->save();
    // The clip, together with translating to the inner centre, scaling and translating back from
    // the full centre, maps the whole page onto `inner` about its centre.
    painter->setClipRect(inner);
    painter->translate(inner.center());
    painter->scale(inner.width() / rect.width(), inner.height() / rect.height());
    painter->translate(-rect.center());
    PageItem::paint(painter, option, widget);
    painter->restore();

    const QSizeF labelSize = m_label.size();
    // Centred under the page, with the label's top half a label height below it, inside the area
    // of twice the label height that boundingRect reserves.
    painter->drawStaticText(QPointF(inner.left() + (inner.width() - labelSize.width()) / 2.0,
                                    inner.bottom() + labelSize.height() / 2.0),
                            m_label);

    if (m_highlighted) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        // The frame is the rounded outer rectangle minus `inner`, so the translucent fill never
        // covers the page itself.
        const QMarginsF margins = frameMargins(inner);
        const QRectF outer = inner.marginsAdded(margins);
        QPainterPath path;
        path.addRoundedRect(outer, 4.0, 4.0);
        QPainterPath innerPath;
        innerPath.addRect(inner);
        painter->fillPath(path.subtracted(innerPath), QColor(200, 200, 200, 100));
        painter->restore();
    }
}

void ThumbnailItem::setPageSize(const QSizeF& size)
{
    PageItem::setPageSize(size);
    setToolTip(pageSizeToolTip(pageSize()));
}

void ThumbnailItem::setHighlighted(bool highlighted)
{
    // Avoids a repaint when nothing changes.
    if (m_highlighted == highlighted) {
        return;
    }
    m_highlighted = highlighted;
    update();
}

qreal ThumbnailItem::labelAreaHeight() const
{
    return 2.0 * m_label.size().height();
}

QString ThumbnailItem::pageSizeToolTip(const QSizeF& pageSizeInPoints)
{
    // At 72 points to the inch and 25.4 mm to the inch, 595 x 842 points gives 209.9 x 297.0 mm
    // and the suffix " (A4)".
    const qreal widthInMillimetres = pageSizeInPoints.width() / 72.0 * 25.4;
    const qreal heightInMillimetres = pageSizeInPoints.height() / 72.0 * 25.4;
    return QStringLiteral("%1 mm x %2 mm%3")
        .arg(widthInMillimetres, 0, 'f', 1)
        .arg(heightInMillimetres, 0, 'f', 1)
        .arg(paperSizeSuffix(qMax(widthInMillimetres, heightInMillimetres),
                             qMin(widthInMillimetres, heightInMillimetres)));
}

void ThumbnailItem::contextMenuEvent(QGraphicsSceneContextMenuEvent*) { }

void ThumbnailItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    const Qt::MouseButton button = event->button();
    // An ignored press is passed on by the scene, for example to items below.
    if (event->modifiers() != Qt::NoModifier
        || (button != Qt::LeftButton && button != Qt::MiddleButton)) {
        event->ignore();
        return;
    }
    // The first argument is true only for the middle button; the index is zero-based, so one is
    // added.
    emit linkClicked(button == Qt::MiddleButton, index() + 1);
    event->accept();
}

void ThumbnailItem::mouseMoveEvent(QGraphicsSceneMouseEvent*) { }

void ThumbnailItem::mouseReleaseEvent(QGraphicsSceneMouseEvent*) { }

void ThumbnailItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent*) { }

} // namespace zelmora
