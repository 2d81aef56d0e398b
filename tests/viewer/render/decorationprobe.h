#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace zelmora {
class PageItem;
} // namespace zelmora

namespace zelmora::Test {

class FakePage;

// What the tests of a page item's painted decorations share: a page with one link and one form
// field apart from each other, where they land in a painting of the item, and the box that the
// pixels of one colour take in such a painting. Paintings are those of paintItem: pixel (0, 0)
// shows the top-left corner of the item's bounding rectangle.
namespace DecorationProbe {

// Wider than high, so that a turned page shows whether the outlines turned with it.
inline constexpr QSizeF pageSize {400.0, 300.0};
// Page fractions.
inline constexpr QRectF link {0.1, 0.1, 0.3, 0.2};
inline constexpr QRectF formField {0.5, 0.6, 0.3, 0.2};

// A link to page 2 over `link` and a form field "field" over `formField`.
void addElements(FakePage* page);

// The pixels that an outline of the rectangle (page fractions) covers in a painting of the item:
// both edges of each side included.
QRect imageRect(const PageItem& item, const QRectF& fractions);

// The smallest rectangle holding every pixel of exactly that colour; null when there is none.
QRect box(const QImage& image, const QColor& color);

// Whether every edge of one lies within a pixel of the other's.
bool near(const QRect& actual, const QRect& expected);
QString describe(const QRect& actual, const QRect& expected);

} // namespace DecorationProbe

} // namespace zelmora::Test
