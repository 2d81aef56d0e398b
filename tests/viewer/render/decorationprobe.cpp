/*
 * Gives a fake page one link and one form field, and measures where their outlines are painted:
 * imageRect predicts the pixels that an outline of a page-fraction rectangle covers in an image
 * from paintItem, box finds the pixels of one colour actually painted, and near and describe
 * compare the two for assertions.
 */
#include "tests/viewer/render/decorationprobe.h"

#include "tests/support/fakepage.h"
#include "viewer/render/pageitem.h"

namespace zelmora::Test::DecorationProbe {

void addElements(FakePage* page)
{
    Model::Link target;
    target.boundary.addRect(link);
    target.page = 2;
    page->setLinks({target});
    // The form field covers the header's formField fractions, named "field".
    page->setFormFields({{formField, QStringLiteral("field"), QSize(), true}});
}

QRect imageRect(const PageItem& item, const QRectF& fractions)
{
    const QRectF mapped
        = item.normalizedTransform().mapRect(fractions).translated(-item.boundingRect().topLeft());
    // Building from two corner points keeps the right and bottom edges inclusive: mapped edges
    // 40.0 and 160.0 give left 40 and right 160, a width of 121.
    return QRect(QPoint(qRound(mapped.left()), qRound(mapped.top())),
                 QPoint(qRound(mapped.right()), qRound(mapped.bottom())));
}

QRect box(const QImage& image, const QColor& color)
{
    // The whole ARGB value must match, so blended edge pixels of another shade are not counted.
    const QRgb wanted = color.rgba();
    QRect result;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) == wanted) {
                // Uniting 1 × 1 rectangles grows the bounding box; the result stays null when no
                // pixel matches.
                result |= QRect(x, y, 1, 1);
            }
        }
    }
    return result;
}

bool near(const QRect& actual, const QRect& expected)
{
    // A null box always fails, so nothing painted never passes as near.
    return !actual.isNull() && qAbs(actual.left() - expected.left()) <= 1
        && qAbs(actual.top() - expected.top()) <= 1 && qAbs(actual.right() - expected.right()) <= 1
        && qAbs(actual.bottom() - expected.bottom()) <= 1;
}

QString describe(const QRect& actual, const QRect& expected)
{
    const auto text = [](const QRect& rect) {
        return QStringLiteral("(%1, %2)-(%3, %4)")
            .arg(rect.left())
            .arg(rect.top())
            .arg(rect.right())
            .arg(rect.bottom());
    };
    return QStringLiteral("painted at %1, expected at %2").arg(text(actual), text(expected));
}

} // namespace zelmora::Test::DecorationProbe
