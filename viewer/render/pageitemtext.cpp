// The page item's text: its reading order, hit tests and the selection.

#include "viewer/model/page.h"
#include "viewer/render/pageitem.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QPainter>

namespace zelmora {

namespace {

// Equal up to rounding, so that lines at the same distance are told apart by the horizontal one.
bool nearlyEqual(double a, double b)
{
    return std::abs(a - b) * 1e12 <= std::min(std::abs(a), std::abs(b));
}

} // namespace

const QList<Model::TextCharacter>& PageItem::textLayout() const
{
    if (!m_textOrder.isValid()) {
        m_textOrder.build(m_page->characters(), m_transform, m_index + 1);
    }
    return m_textOrder.characters();
}

int PageItem::characterCount() const
{
    return int(textLayout().size());
}

int PageItem::characterIndexAt(const QPointF& point, bool nearest) const
{
    const QList<Model::TextCharacter>& characters = textLayout();
    if (characters.isEmpty()) {
        return -1;
    }

    // Glyph boxes are tight; the margin lets a pointer between lines or letters still hit one.
    for (int index = 0; index < int(characters.size()); ++index) {
        const Model::TextCharacter& character = characters.at(index);
        if (character.hasBox()
            && m_transform.mapRect(character.rect).adjusted(-6.0, -8.0, 6.0, 8.0).contains(point)) {
            return index;
        }
    }

    const QList<OrderedLine>& lines = m_textOrder.lines();
    if (!nearest || lines.isEmpty()) {
        return -1;
    }

    const QList<QRectF>& columnRects = m_textOrder.columnRects();
    const OrderedLine* best = nullptr;
    double bestDy = std::numeric_limits<double>::max();
    double bestDx = std::numeric_limits<double>::max();
    for (const OrderedLine& line : lines) {
        const QRectF& rect = line.rect;
        const double height = rect.height();
        const double verticalReach = std::max(0.9 * height, 8.0);
        if (point.y() < rect.top() - verticalReach || point.y() > rect.bottom() + verticalReach) {
            continue;
        }
        // Within a column a pointer in the margin beside a short line still reaches that line.
        QRectF hitRect = rect;
        if (line.column >= 0 && line.column < columnRects.size()
            && !columnRects.at(line.column).isNull()) {
            hitRect = columnRects.at(line.column);
        }
        const double horizontalReach = std::max(0.5 * height, 6.0);
        if (point.x() < hitRect.left() - horizontalReach
            || point.x() > hitRect.right() + horizontalReach) {
            continue;
        }
        const double dy = std::abs(point.y() - rect.center().y());
        double dx = 0.0;
        if (point.x() < hitRect.left()) {
            dx = hitRect.left() - point.x();
        } else if (point.x() > hitRect.right()) {
            dx = point.x() - hitRect.right();
        }
        if (dy < bestDy || (nearlyEqual(dy, bestDy) && dx < bestDx)) {
            best = &line;
            bestDy = dy;
            bestDx = dx;
        }
    }
    if (best == nullptr) {
        return -1;
    }

    const QRectF& rect = best->rect;
    if (point.x() <= rect.left()) {
        return best->first;
    }
    if (point.x() >= rect.right()) {
        return best->last;
    }
    int closest = best->first;
    double closestDistance = std::numeric_limits<double>::infinity();
    for (int index = best->first; index <= best->last; ++index) {
        const Model::TextCharacter& character = characters.at(index);
        if (!character.hasBox()) {
            continue;
        }
        const double distance
            = std::abs(m_transform.mapRect(character.rect).center().x() - point.x());
        if (distance < closestDistance) {
            closest = index;
            closestDistance = distance;
        }
    }
    return closest;
}

void PageItem::setTextSelection(int from, int to)
{
    const int first = std::min(from, to);
    const int last = std::max(from, to);
    if (first == m_selectionFirst && last == m_selectionLast) {
        return;
    }
    m_selectionFirst = first;
    m_selectionLast = last;
    update();
}

void PageItem::clearTextSelection()
{
    if (!hasTextSelection()) {
        return;
    }
    m_selectionFirst = -1;
    m_selectionLast = -1;
    update();
}

bool PageItem::hasTextSelection() const
{
    return m_selectionFirst >= 0 && m_selectionLast >= m_selectionFirst;
}

QString PageItem::selectedText() const
{
    if (!hasTextSelection()) {
        return QString();
    }
    const QList<Model::TextCharacter>& characters = textLayout();

    QString text;
    const OrderedLine* previous = nullptr;
    for (const OrderedLine& line : m_textOrder.lines()) {
        const int first = std::max(m_selectionFirst, line.first);
        const int last = std::min(m_selectionLast, line.last);
        if (last < first) {
            continue;
        }
        const QString piece = textOfCharacterRange(characters, m_transform, first, last);
        if (piece.isEmpty()) {
            continue;
        }
        if (!text.isEmpty()) {
            const bool paragraphBreak = previous->column == line.column
                && line.rect.top() - previous->rect.bottom()
                    > 1.8 * std::max(line.rect.height(), previous->rect.height());
            text.append(paragraphBreak ? QLatin1String("\n\n") : QLatin1String("\n"));
        }
        text.append(piece);
        previous = &line;
    }
    return text;
}

void PageItem::paintTextSelection(QPainter* painter) const
{
    if (!hasTextSelection()) {
        return;
    }
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(50, 110, 220, 95));

    const QList<Model::TextCharacter>& characters = textLayout();
    QList<QRectF> rects;
    for (const OrderedLine& line : m_textOrder.lines()) {
        const int first = std::max(m_selectionFirst, line.first);
        const int last = std::min(m_selectionLast, line.last);
        QRectF rect;
        for (int index = first; index <= last; ++index) {
            if (characters.at(index).hasBox()) {
                rect = rect.united(m_transform.mapRect(characters.at(index).rect));
            }
        }
        if (!rect.isNull()) {
            rects.append(rect);
        }
    }
    for (const QRectF& rect : std::as_const(rects)) {
        painter->drawRect(rect.adjusted(-1.0, -1.0, 1.0, 1.0));
    }
    painter->restore();
}

} // namespace zelmora
