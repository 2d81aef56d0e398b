#pragma once

#include <memory>
#include <vector>

#include <QList>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSet>
#include <QSize>

class QPainter;

namespace zelmora {

class PageItem;
class TileItem;

// The tiles of one page item and their arithmetic: splits the item's prepared rectangle into
// columns and rows, makes the tiles when they are first needed, and decides which of them a
// painting exposes and which render.
//
// The arithmetic (prepare, tileRect, tilesTouching) makes no tiles and needs no page item. Tiles
// are counted column-major; there is exactly one when the grid is not tiled. Rectangles are in the
// page item's logical pixels, relative to the top-left corner of its prepared bounding rectangle,
// as the tiles' own are.
//
// Owned by value by its page item. Owns its tiles, also those dropped from the grid whose renders
// have not ended yet: the render-task dispatcher deletes those once their renders end, or clear()
// does if it comes first. GUI thread only.
class TileGrid
{
public:
    // `pageItem` is what the tiles render and repaint; null for a grid that only computes.
    explicit TileGrid(PageItem* pageItem);
    ~TileGrid();

    // Lays the grid out over `size`: one tile unless `tiled`, else tiles of about `tileSize`
    // (grown for long pages, bounded in number per side and in device pixels at
    // `devicePixelRatio`). Tiles already made take the new rectangles; the exposure is forgotten.
    void prepare(const QSize& size, bool tiled, int tileSize, qreal devicePixelRatio);
    bool isTiled() const { return m_tiled; }
    int columns() const { return m_columns; }
    int rows() const { return m_rows; }
    int count() const { return m_columns * m_rows; }
    // Of the tile at column-major `index`; the last column and row take what is left.
    QRect tileRect(int index) const;
    // The column-major indices of the tiles whose rectangles `rect` overlaps; touching an edge
    // does not count.
    QList<int> tilesTouching(const QRectF& rect) const;

    bool hasTiles() const { return !m_tiles.empty(); }
    // Makes the tiles of the prepared grid if there are none yet.
    void ensureTiles();

    // Tiled, marks the tiles that `exposed` overlaps as exposed and cancels the renders of those
    // it no longer does, then paints the exposed ones; else paints the one tile. Tiles leave their
    // pixmaps to the cache once every painted tile showed a current one.
    void paint(QPainter* painter, const QPointF& topLeft, const QRectF& exposed);
    // Returns the number of renders started; with `onlyExposed` only exposed tiles render.
    int startRender(bool prefetch, bool onlyExposed);
    // Tiled, cancels the renders of the exposed tiles and forgets the exposure; else cancels the
    // one tile's render.
    void cancelRender();
    void refresh(bool keepObsoletePixmaps);
    // Cancels by force every render, those of dropped tiles included, without waiting.
    void abortRender();
    // Stops every render, waits for them and deletes every tile, dropped ones included.
    void clear();

    // Fractions of the whole grid: the tiles' crop rectangles united; null until every tile has
    // reported its own.
    QRectF cropRect() const;

    // Called by a dropped tile as it is deleted.
    void forgetDroppedTile(TileItem* tile) { m_droppedTiles.remove(tile); }

private:
    Q_DISABLE_COPY_MOVE(TileGrid)

    void placeTiles();
    void setTileCount(int count);
    void expose(const QRectF& exposed);

    PageItem* const m_pageItem;

    QSize m_size;
    bool m_tiled = false;
    int m_columns = 0;
    int m_rows = 0;
    int m_tileWidth = 0;
    int m_tileHeight = 0;
    // Empty until first needed.
    std::vector<std::unique_ptr<TileItem>> m_tiles;
    QSet<TileItem*> m_droppedTiles;
};

} // namespace zelmora
