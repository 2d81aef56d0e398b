#pragma once

#include "viewer/render/textorder.h"

#include <QPointF>
#include <QTransform>

namespace zelmora {

// Finds the characters of a page's built reading order under a point in item coordinates. Glyph
// boxes are tight, so every test reaches a little beyond them: a pointer between lines or letters
// still hits one.
//
// A short-lived view over the order, which must outlive it and have been built with
// `pageTransform` (page points to item coordinates). GUI thread only.
class CharacterHitTest
{
public:
    CharacterHitTest(const TextOrder& order, const QTransform& pageTransform);

    // The index into the order of the character under `point`, or with `nearest` the nearest one
    // on a line close by; -1 when there is none.
    int characterIndexAt(const QPointF& point, bool nearest) const;
    // Whether `point` lies on any glyph of the page.
    bool hitsText(const QPointF& point) const;

private:
    // The line closest to `point` among those within reach of it, null when none is.
    const OrderedLine* nearestLine(const QPointF& point) const;
    // The boxed character of `line` whose centre lies nearest to `point` horizontally.
    int closestCharacter(const OrderedLine& line, const QPointF& point) const;

    const TextOrder& m_order;
    const QTransform m_transform;
};

} // namespace zelmora
