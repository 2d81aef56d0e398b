#pragma once

#include <QRectF>
#include <QString>

namespace zelmora::Model {

// One character of a page's text in points, or an inserted single space standing for the gap
// after a word; such a gap has a null rectangle and `hasRect` false. A character is one code
// point, so its text is two UTF-16 units when it lies beyond the Basic Multilingual Plane.
struct TextCharacter
{
    QString text;
    QRectF rect;
    bool hasRect = false;

    // A glyph with a place on the page, not a word gap.
    bool hasBox() const { return hasRect && !rect.isNull(); }
};

} // namespace zelmora::Model
