/*
 * Hit-tests a page's reading order in an unturned frame. The constructor builds a scale-only
 * page-to-frame transform and, through the inverse page transform, an item-to-frame one.
 * characterIndexAt maps the point there and tries characterAt over glyph boxes and grown boxes.
 * With `nearest` set it falls back to nearestLine, then to an end of that line or to
 * closestCharacter. Every rectangle is compared only after passing through framed.
 */
#include "viewer/render/characterhittest.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QLineF>

namespace zelmora {

namespace {

// Equal up to rounding, so that lines at the same distance are told apart by the horizontal one.
bool nearlyEqual(double a, double b)
{
    // Relative tolerance of 1e-12: 100 and 100 + 1e-10 differ by 1e-10, and 1e-10 * 1e12 = 100 <=
    // 100, so they count as equal. A zero only equals another zero.
    return std::abs(a - b) * 1e12 <= std::min(std::abs(a), std::abs(b));
}

// Euclidean distance from the point to the rectangle, zero inside it; each axis takes only its
// positive overshoot.
double distanceToRect(const QPointF& point, const QRectF& rect)
{
    const double dx = std::max({0.0, rect.left() - point.x(), point.x() - rect.right()});
    const double dy = std::max({0.0, rect.top() - point.y(), point.y() - rect.bottom()});
    return std::hypot(dx, dy);
}

// How far a grown box reaches beyond the glyph, in item pixels along and across the line.
constexpr double reachAlong = 6.0;
constexpr double reachAcross = 8.0;

} // namespace

CharacterHitTest::CharacterHitTest(const TextOrder& order, const QTransform& pageTransform)
    : m_order(order)
{
    // The scale factors are the lengths of the mapped unit vectors, so turning drops out and zoom
    // stays: at 2x turned 90°, (1,0) maps to a vector of length 2, giving fromScale(2, 2).
    const QPointF origin = pageTransform.map(QPointF(0.0, 0.0));
    m_pageToFrame
        = QTransform::fromScale(QLineF(origin, pageTransform.map(QPointF(1.0, 0.0))).length(),
                                QLineF(origin, pageTransform.map(QPointF(0.0, 1.0))).length());
    // Sets m_invertible; when it is false, characterIndexAt returns -1 before using m_itemToFrame.
    const QTransform itemToPage = pageTransform.inverted(&m_invertible);
    // Qt multiplies row vectors, so item-to-page is applied first and page-to-frame second.
    m_itemToFrame = itemToPage * m_pageToFrame;
}

int CharacterHitTest::characterIndexAt(const QPointF& point, bool nearest) const
{
    if (m_order.characters().isEmpty() || !m_invertible) {
        return -1;
    }
    const QPointF framePoint = m_itemToFrame.map(point);
    const int index = characterAt(framePoint);
    // A direct or grown hit wins at once; without `nearest`, a miss stays -1.
    if (index >= 0 || !nearest) {
        return index;
    }

    const OrderedLine* line = nearestLine(framePoint);
    if (line == nullptr) {
        return -1;
    }
    // Beside a line, the end of it that way: its start on the side it reads from.
    const QRectF rect = framed(line->rect);
    // Example: a point left of a left-to-right line gives line->first, and left of a right-to-left
    // line gives line->last.
    if (framePoint.x() <= rect.left()) {
        return line->rightToLeft ? line->last : line->first;
    }
    if (framePoint.x() >= rect.right()) {
        return line->rightToLeft ? line->first : line->last;
    }
    // Horizontally within the line: the glyph whose centre is nearest in x.
    return closestCharacter(*line, framePoint);
}

bool CharacterHitTest::hitsText(const QPointF& point) const
{
    return characterIndexAt(point, false) >= 0;
}

int CharacterHitTest::characterAt(const QPointF& point) const
{
    const QList<Model::TextCharacter>& characters = m_order.characters();
    // Inside a glyph's own box: where boxes of tightly set lines overlap, the glyph whose centre is
    // nearest.
    int inside = -1;
    double insideDistance = std::numeric_limits<double>::infinity();
    // Inside grown boxes only: a glyph of a line that holds the point vertically first.
    int grown = -1;
    bool grownInLine = false;
    double grownDistance = std::numeric_limits<double>::infinity();
    for (const OrderedLine& line : m_order.lines()) {
        const QRectF lineRect = framed(line.rect);
        const bool inLine = lineRect.top() <= point.y() && point.y() <= lineRect.bottom();
        for (int index = line.first; index <= line.last; ++index) {
            const Model::TextCharacter& character = characters.at(index);
            if (!character.hasBox()) {
                continue;
            }
            const QRectF box = framed(character.rect);
            // A glyph's own box skips the grown test, so it never competes as a grown candidate.
            if (box.contains(point)) {
                const double distance = QLineF(point, box.center()).length();
                if (distance < insideDistance) {
                    inside = index;
                    insideDistance = distance;
                }
                continue;
            }
            if (!box.adjusted(-reachAlong, -reachAcross, reachAlong, reachAcross).contains(point)) {
                continue;
            }
            const double distance = distanceToRect(point, box);
            // A candidate on a line that holds the point vertically replaces one that is not,
            // whatever the distance. With equal status, only a strictly nearer one replaces it.
            if ((inLine && !grownInLine) || (inLine == grownInLine && distance < grownDistance)) {
                grown = index;
                grownInLine = inLine;
                grownDistance = distance;
            }
        }
    }
    // Any own-box hit outranks every grown hit.
    return inside >= 0 ? inside : grown;
}

const OrderedLine* CharacterHitTest::nearestLine(const QPointF& point) const
{
    const QList<QRectF>& columnRects = m_order.columnRects();
    const OrderedLine* best = nullptr;
    double bestDy = std::numeric_limits<double>::max();
    double bestDx = std::numeric_limits<double>::max();
    for (const OrderedLine& line : m_order.lines()) {
        const QRectF rect = framed(line.rect);
        const double height = rect.height();
        // Example: a 20-pixel line reaches 18 pixels above and below, and a 5-pixel line still
        // reaches 8.
        const double verticalReach = std::max(0.9 * height, 8.0);
        if (point.y() < rect.top() - verticalReach || point.y() > rect.bottom() + verticalReach) {
            continue;
        }
        // Within a column a pointer in the margin beside a short line still reaches that line.
        QRectF hitRect = rect;
        // The column rectangle widens the horizontal test only when the index is valid and the
        // rectangle is not null.
        if (line.column >= 0 && line.column < columnRects.size()
            && !columnRects.at(line.column).isNull()) {
            hitRect = framed(columnRects.at(line.column));
        }
        const double horizontalReach = std::max(0.5 * height, 6.0);
        if (point.x() < hitRect.left() - horizontalReach
            || point.x() > hitRect.right() + horizontalReach) {
            continue;
        }
        // dy is measured from the line's centre; dx is zero while the point lies within hitRect
        // horizontally.
        const double dy = std::abs(point.y() - rect.center().y());
        double dx = 0.0;
        if (point.x() < hitRect.left()) {
            dx = hitRect.left() - point.x();
        } else if (point.x() > hitRect.right()) {
            dx = point.x() - hitRect.right();
        }
        // Lines equally far vertically are told apart by the horizontal distance.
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
    // Starts at line.first, so a line with no boxed glyph returns its first index.
    int closest = line.first;
    double closestDistance = std::numeric_limits<double>::infinity();
    for (int index = line.first; index <= line.last; ++index) {
        const Model::TextCharacter& character = characters.at(index);
        if (!character.hasBox()) {
            continue;
        }
        const double distance = std::abs(framed(character.rect).center().x() - point.x());
        if (distance < closestDistance) {
            closest = index;
            closestDistance = distance;
        }
    }
    return closest;
}

QRectF CharacterHitTest::framed(const QRectF& pageRect) const
{
    // Normalized so that rectangles of negative width or height map to the right area.
    return m_pageToFrame.mapRect(pageRect.normalized());
}

} // namespace zelmora
