/*
 * Builds a zoomed page item whose reading order is ready and reads back what copying gives: either
 * the whole page, or the span between two points given in page points and mapped through the
 * item's page transform.
 */
#include "tests/viewer/render/copiedtext.h"

#include "tests/viewer/render/interactionscene.h"
#include "viewer/render/pageitem.h"
#include "viewer/render/renderparameters.h"

namespace zelmora::Test {

std::unique_ptr<PageItem> itemWithText(Model::Page* page)
{
    auto item = std::make_unique<PageItem>(page, 0);
    RenderParameters parameters = defaultRenderParameters();
    parameters.setResolutionX(96);
    parameters.setResolutionY(96);
    // At 96 dpi and scale 1.5, item coordinates differ from page points, so a helper that mixes
    // them up gets the wrong glyphs.
    parameters.setScaleFactor(1.5);
    item->setRenderParameters(parameters);
    // On timeout the unique_ptr destroys the item and the caller gets null.
    if (!waitForTextOrder(item.get())) {
        return nullptr;
    }
    return item;
}

QString copiedPage(PageItem& item)
{
    // On an empty page the end index would be -1, so an empty string is returned instead.
    if (item.characterCount() == 0) {
        return QString();
    }
    item.setTextSelection(0, item.characterCount() - 1);
    return item.selectedText();
}

QString copiedAcross(PageItem& item, const QRectF& pageRect)
{
    // Just inside the ends, on the middle of the line.
    const QTransform& transform = item.pageTransform();
    const qreal middle = pageRect.center().y();
    // `from` is at the right end and `to` at the left, so the selection runs backwards, as a drag
    // from right to left makes it.
    const int from
        = item.characterIndexAt(transform.map(QPointF(pageRect.right() - 1, middle)), false);
    const int to
        = item.characterIndexAt(transform.map(QPointF(pageRect.left() + 1, middle)), false);
    // A negative index means no glyph lies at that point.
    if (from < 0 || to < 0) {
        return QString();
    }
    item.setTextSelection(from, to);
    return item.selectedText();
}

} // namespace zelmora::Test
