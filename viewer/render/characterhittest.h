#pragma once

#include "viewer/render/textorder.h"

#include <QPointF>
#include <QTransform>

namespace zelmora {

// Finds the characters of a page's built reading order under a point in item coordinates. Glyph
// boxes are tight, so a pointer beside a glyph still reaches it: 6 pixels along the line and 8
// across it. A glyph's own box always wins over grown ones; among grown boxes a glyph of the line
// the pointer lies in wins, then the nearest.
//
// Measures in the page's own frame scaled to item pixels but not turned, where lines run left to
// right at every turn of the page: the point comes there through the inverse page transform, the
// order's rectangles (page points) through the scale alone.
//
// A short-lived view over the order, which must outlive it; `pageTransform` maps page points to
// item coordinates. GUI thread only.
class CharacterHitTest
{
public:
    CharacterHitTest(const TextOrder& order, const QTransform& pageTransform);

    // The index into the order of the character under `point`, or with `nearest` the nearest one
    // on a line close by; -1 when there is none.
    int characterIndexAt(const QPointF& point, bool nearest) const;
    // Whether `point` lies on any glyph of the page or within reach of one.
    bool hitsText(const QPointF& point) const;

private:
    // Point and rect in the unturned frame.
    int characterAt(const QPointF& point) const;
    // The line closest to `point` among those within reach of it, null when none is.
    const OrderedLine* nearestLine(const QPointF& point) const;
    // The boxed character of `line` whose centre lies nearest to `point` horizontally.
    int closestCharacter(const OrderedLine& line, const QPointF& point) const;
    QRectF framed(const QRectF& pageRect) const;

    const TextOrder& m_order;
    // Item coordinates to the unturned frame; unset when the page transform cannot be inverted.
    QTransform m_itemToFrame;
    bool m_invertible = false;
    // Page points to the unturned frame.
    QTransform m_pageToFrame;
};

} // namespace zelmora
