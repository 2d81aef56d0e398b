#pragma once

#include "viewer/render/pixmapcache.h"
#include "viewer/render/rendertask.h"
#include "viewer/render/rendertaskparent.h"

#include <memory>

#include <QPixmap>
#include <QRect>
#include <QRectF>

class QPainter;

namespace zelmora {

class PageItem;
class TileGrid;

// One rectangle of a page item: the unit of rendering and caching. It owns the render task that
// makes its image and draws the current pixmap, an obsolete one stretched to its size, or a
// spinner while it waits. Finished pixmaps go into the process-wide pixmap cache and the tile
// drops its own reference once the cache holds them.
//
// Owned by its page item's tile grid; a tile dropped from the grid is deleted later by the
// render-task dispatcher, or by the grid if that comes first. From the moment it is dropped it
// never touches its page item's rendering state or the cache. It reaches its page item only
// through the item's public interface.
//
// GUI thread only. The rect is in the page item's logical pixels, relative to the top-left corner
// of the item's prepared bounding rectangle.
class TileItem : public RenderTaskParent
{
public:
    // Bounds the pixmap cache by the cache size setting, so that a lowered setting evicts at once.
    explicit TileItem(PageItem* pageItem);
    ~TileItem() override;

    const QRect& rect() const { return m_rect; }
    void setRect(const QRect& rect) { m_rect = rect; }
    const QRectF& cropRect() const { return m_cropRect; }
    void dropObsoletePixmap() { m_obsoletePixmap = QPixmap(); }
    // Whether the last painting of a tiled page item showed the tile; set by the grid.
    bool isExposed() const { return m_exposed; }
    void setExposed(bool exposed) { m_exposed = exposed; }

    // True when it drew a current pixmap or its failure, false for a stand-by image.
    bool paint(QPainter* painter, const QPointF& topLeft);

    // 1 when a render was started, else 0.
    int startRender(bool prefetch = false);
    void cancelRender();
    // Cancels by force without waiting, so that many tiles about to be destroyed stop together.
    void abortRender() { m_renderTask->cancel(true); }
    void refresh(bool keepObsoletePixmaps = false);
    // Dropped from `grid`, which holds it until it is deleted and hears of its deletion.
    void deleteAfterRender(TileGrid* grid);
    bool isDeletedAfterRender() const { return m_droppedFrom != nullptr; }
    void releaseCachedPixmap();

    void renderFinished(const RenderParameters& renderParameters, const QRect& rect, bool prefetch,
                        const QImage& image, const QRectF& cropRect) override;
    void renderCanceled() override;

    // Removes every cache entry of the page item.
    static void dropCachedPixmaps(const PageItem* pageItem);
    static int cacheCost(const QPixmap& pixmap);
    static void paintSpinner(QPainter* painter, const QRectF& rectangle);

private:
    Q_DISABLE_COPY_MOVE(TileItem)

    // The current pixmap, null while none; `renderStarted` tells whether a render began.
    QPixmap takePixmap(bool* renderStarted);
    // A run started and its result not yet delivered: the run may have ended already, its event
    // still queued, and a second run then would only be dropped.
    bool isRenderPending() const;
    void startRenderTask(bool prefetch);
    void updateAfterRender();
    void updateCropRect(const QRectF& cropRect);
    // Under the page item's present parameters and this tile's rect.
    PixmapCacheKey cacheKey() const;
    // Whether the cache took it: a pixmap that costs more than the cache holds is not entered.
    bool insertIntoCache(const QPixmap& pixmap, const QRectF& cropRect);

    PageItem* const m_pageItem;

    QRect m_rect;
    QRectF m_cropRect;
    bool m_error = false;
    QPixmap m_pixmap;
    QPixmap m_obsoletePixmap;
    bool m_inCache = false;
    bool m_exposed = false;
    // Non-null once dropped from this grid.
    TileGrid* m_droppedFrom = nullptr;
    bool m_awaitingResult = false;

    std::unique_ptr<RenderTask> m_renderTask;
};

} // namespace zelmora
