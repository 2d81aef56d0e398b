#include "viewer/render/characterhittest.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zelmora {

namespace {

// Equal up to rounding, so that lines at the same distance are told apart by the horizontal one.
bool nearlyEqual(double a, double b)
{
    return std::abs(a - b) * 1e12 <= std::min(std::abs(a), std::abs(b));
}

} // namespace

CharacterHitTest::CharacterHitTest(const TextOrder& order, const QTransform& pageTransform)
    : m_order(order)
    , m_transform(pageTransform)
{ }

int CharacterHitTest::characterIndexAt(const QPointF& point, bool nearest) const
{
    const QList<Model::TextCharacter>& characters = m_order.characters();
    if (characters.isEmpty()) {
        return -1;
    }

    for (int index = 0; index < int(characters.size()); ++index) {
        const Model::TextCharacter& character = characters.at(index);
        if (character.hasBox()
            && m_transform.mapRect(character.rect).adjusted(-6.0, -8.0, 6.0, 8.0).contains(point)) {
            return index;
        }
    }

    if (!nearest) {
        return -1;
    }
    const OrderedLine* line = nearestLine(point);
    if (line == nullptr) {
        return -1;
    }
    if (point.x() <= line->rect.left()) {
        return line->first;
    }
    if (point.x() >= line->rect.right()) {
        return line->last;
    }
    return closestCharacter(*line, point);
}

bool CharacterHitTest::hitsText(const QPointF& point) const
{
    for (const Model::TextCharacter& character : m_order.characters()) {
        if (!character.hasRect || character.rect.isNull()) {
            continue;
        }
        const QRectF rect
            = m_transform.mapRect(character.rect).normalized().adjusted(-6.0, -8.0, 6.0, 8.0);
        if (rect.contains(point)) {
            return true;
        }
    }
    return false;
}

const OrderedLine* CharacterHitTest::nearestLine(const QPointF& point) const
{
    const QList<QRectF>& columnRects = m_order.columnRects();
    const OrderedLine* best = nullptr;
    double bestDy = std::numeric_limits<double>::max();
    double bestDx = std::numeric_limits<double>::max();
    for (const OrderedLine& line : m_order.lines()) {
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
    return best;
}

int CharacterHitTest::closestCharacter(const OrderedLine& line, const QPointF& point) const
{
    const QList<Model::TextCharacter>& characters = m_order.characters();
    int closest = line.first;
    double closestDistance = std::numeric_limits<double>::infinity();
    for (int index = line.first; index <= line.last; ++index) {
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

} // namespace zelmora
