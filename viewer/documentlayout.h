#pragma once

#include "viewer/model/global.h"

#include <functional>
#include <memory>

#include <QList>
#include <QPair>
#include <QRectF>
#include <QtGlobal>

class QGraphicsItem;

namespace zelmora {

class PageItem;
class Settings;

// Arranges the page items of one document view and answers the page arithmetic of navigation
// (which page stands for a row, where the previous and next page commands lead, which pages to
// prefetch, how wide a page may be when fitted to the viewport).
//
// Pages are numbered from 1 to the page count; item indices run from 0 and equal the page number
// minus one. Lengths are in scene units, viewport sizes in pixels.
//
// A layout holds no state: every answer depends on the arguments and on the page spacing, the
// pages per row and the prefetch distance that the viewer settings hold at the time of the call.
// A pages-per-row value below 1 counts as 1 and a negative prefetch distance as 0, so that every
// layout stays usable whatever the store holds.
//
// The document view owns its layout and calls it on the GUI thread only.
class DocumentLayout
{
public:
    virtual ~DocumentLayout() = default;

    // Any mode other than the two-page and multiple-page ones gives a single-page layout.
    static std::unique_ptr<DocumentLayout> fromLayoutMode(int mode);

    // The height that one page may take when the view fits pages to a viewport of this height.
    static qreal availableHeight(int viewportHeight);

    virtual LayoutMode layoutMode() const = 0;

    virtual int currentPage(int page) const = 0;
    virtual int previousPage(int page) const = 0;
    virtual int nextPage(int page, int count) const = 0;
    // First and last page to prefetch around the page, both included.
    virtual QPair<int, int> prefetchRange(int page, int count) const = 0;

    // First and last index of the row holding the item.
    virtual int leftIndex(int index) const = 0;
    virtual int rightIndex(int index, int count) const = 0;

    virtual qreal availableWidth(int viewportWidth) const = 0;

    // Positions the items, given in page order, row by row from the top edge `height`. On return
    // `left` and `right` take in the horizontal extent of the arrangement and `height` lies below
    // the last row. The view starts from left = right = 0 and height = page spacing.
    virtual void arrangeItems(const QList<PageItem*>& items, bool rightToLeft, qreal& left,
                              qreal& right, qreal& height) const = 0;

protected:
    // Pixels of the viewport's width that pages never take, besides the page spacing.
    static constexpr qreal ViewportMargin = 6.0;

    DocumentLayout();

    static qreal pageSpacing();
    static int pagesPerRow();
    static int prefetchDistance();

    // Place the item so that its bounding rectangle's top edge lies at `top` and its left (or
    // right) edge at `x`; the rectangle need not start at the item's origin.
    static void putLeftEdge(QGraphicsItem* item, const QRectF& bounds, qreal x, qreal top);
    static void putRightEdge(QGraphicsItem* item, const QRectF& bounds, qreal x, qreal top);

    // One item as the row loop hands it to a layout, which places it with its top edge at `top`
    // and widens the horizontal extent.
    struct RowItem
    {
        QGraphicsItem* item = nullptr;
        QRectF bounds; // the item's bounding rectangle
        qreal top = 0.0;
        bool first = false; // the item starts its row
        bool last = false; // the item ends its row
    };

    // The loop that the layouts placing pages row by row share: hands the items to `place` in
    // order, grouped into rows by leftIndex and rightIndex, and after each row moves `height`
    // below it by its tallest item and the page spacing.
    void arrangeRows(const QList<PageItem*>& items, qreal& height,
                     const std::function<void(const RowItem&)>& place) const;

private:
    Q_DISABLE_COPY_MOVE(DocumentLayout)

    static Settings* settings();

    static Settings* s_settings;
};

// Whether the page, seen through the visible rectangle (both in scene coordinates), counts as the
// view's current page: a page much smaller than the visible area must be at least half visible
// with its top near the top of the visible area; a larger one must cover at least half of the
// visible height.
bool dominatesViewport(const QRectF& visibleRect, const QRectF& pageRect);

} // namespace zelmora
