/*
 * Lays out a page item's tiles. prepare computes the columns, rows and nominal tile size from the
 * prepared size, and tileRect and tilesTouching derive every rectangle from those alone. TileItems
 * are made on first need by ensureTiles, or re-placed by prepare when some already exist. Painting
 * first marks the tiles that the painted rectangle overlaps, cancels the renders of tiles that
 * leave it, and then paints the exposed ones. Shrinking the grid moves surplus tiles into a
 * dropped set; each is told to delete itself after its render and then leaves the set through
 * forgetDroppedTile, unless clear deletes it first.
 */
#include "viewer/render/tilegrid.h"

#include "viewer/model/imagebudget.h"
#include "viewer/render/pageitem.h"
#include "viewer/render/tileitem.h"

#include <utility>

namespace zelmora {

namespace {

// Rounds up for positive denominators: 10 and 4 give 3.
int ceilDivide(int numerator, int denominator)
{
    return (numerator + denominator - 1) / denominator;
}

} // namespace

TileGrid::TileGrid(PageItem* pageItem)
    : m_pageItem(pageItem)
{ }

TileGrid::~TileGrid()
{
    clear();
}

void TileGrid::prepare(const QSize& size, bool tiled, int tileSize, qreal devicePixelRatio)
{
    const int width = size.width();
    const int height = size.height();
    int columns = 1;
    int rows = 1;
    int tileWidth = width;
    int tileHeight = height;
    if (tiled) {
        // A tiled grid over an empty size has no tiles at all.
        if (width <= 0 || height <= 0) {
            columns = 0;
            rows = 0;
        } else {
            const int longSide = qMax(width, height);
            // Kept in 64 bits so that 16 * side cannot overflow for a large tile size.
            qint64 side = tileSize;
            if (longSide > 16 * side) {
                side *= 4;
            } else if (longSide > 8 * side) {
                side *= 2;
            }
            // However small the set tile size, the grid stays bounded; however large, a tile stays
            // within the budget of one image.
            side = qMax(side, qint64(ceilDivide(longSide, PageItem::maximumTilesPerSide)));
            side = qMin(side, qint64(Model::maximumImageSide / qMax(devicePixelRatio, 1.0)));
            // The page's shorter side gets a proportionally shorter divisor, so the tiles keep the
            // page's proportions. For example, with a tile size of 1024 and a 4000 x 20000 page,
            // side grows to 4096 (assuming neither bound applies). The column divisor is 819,
            // giving 5 columns of 800, and the rows are 5 of 4096.
            const int columnDivisor = int(width < height ? side * width / height : side);
            const int rowDivisor = int(width > height ? side * height / width : side);
            // The floor of one keeps a very thin page from dividing by zero when the scaled
            // divisor rounds down to 0.
            columns = ceilDivide(width, qMax(columnDivisor, 1));
            rows = ceilDivide(height, qMax(rowDivisor, 1));
            // Recomputed from the counts, so the tiles are even and only the last column and row
            // absorb the remainder.
            tileWidth = ceilDivide(width, columns);
            tileHeight = ceilDivide(height, rows);
        }
    }

    m_size = size;
    m_tiled = tiled;
    m_columns = columns;
    m_rows = rows;
    m_tileWidth = tileWidth;
    m_tileHeight = tileHeight;
    for (const auto& tile : m_tiles) {
        tile->setExposed(false);
    }
    // Without tiles nothing is made here; they are made only once ensureTiles asks for them.
    if (!m_tiles.empty()) {
        placeTiles();
    }
}

QRect TileGrid::tileRect(int index) const
{
    // Column-major order: with 5 rows, index 7 is column 1, row 2. The last column's width is what
    // is left, for example 4000 - 3200 = 800.
    const int column = index / m_rows;
    const int row = index % m_rows;
    const int x = column * m_tileWidth;
    const int y = row * m_tileHeight;
    const int width = column == m_columns - 1 ? m_size.width() - x : m_tileWidth;
    const int height = row == m_rows - 1 ? m_size.height() - y : m_tileHeight;
    return QRect(x, y, width, height);
}

QList<int> TileGrid::tilesTouching(const QRectF& rect) const
{
    QList<int> indices;
    // Checks every tile and yields indices in ascending order, which expose relies on.
    for (int index = 0; index < count(); ++index) {
        if (rect.intersects(QRectF(tileRect(index)))) {
            indices.append(index);
        }
    }
    return indices;
}

void TileGrid::ensureTiles()
{
    if (m_tiles.empty()) {
        placeTiles();
    }
}

void TileGrid::placeTiles()
{
    // Resizing first guarantees that m_tiles has an entry for every index in the loop.
    setTileCount(count());
    for (int index = 0; index < count(); ++index) {
        m_tiles[std::size_t(index)]->setRect(tileRect(index));
    }
}

void TileGrid::setTileCount(int count)
{
    // When the count is unchanged, the obsolete pixmaps are left alone.
    if (std::size_t(count) == m_tiles.size()) {
        return;
    }
    while (m_tiles.size() > std::size_t(count)) {
        // Ownership is released before popping so the vector does not delete a tile that may still
        // be rendering. The tile enters the set before deleteAfterRender so that its destructor's
        // forgetDroppedTile finds it.
        TileItem* tile = m_tiles.back().release();
        m_tiles.pop_back();
        m_droppedTiles.insert(tile);
        tile->deleteAfterRender(this);
    }
    while (m_tiles.size() < std::size_t(count)) {
        m_tiles.push_back(std::make_unique<TileItem>(m_pageItem));
    }
    for (const auto& tile : m_tiles) {
        tile->dropObsoletePixmap();
    }
}

void TileGrid::expose(const QRectF& exposed)
{
    const QList<int> touched = tilesTouching(exposed);
    // Walks the sorted touched list in step with the tiles, in a single pass.
    auto next = touched.begin();
    for (int index = 0; index < int(m_tiles.size()); ++index) {
        TileItem* tile = m_tiles[std::size_t(index)].get();
        if (next != touched.end() && *next == index) {
            tile->setExposed(true);
            ++next;
        } else if (tile->isExposed()) {
            tile->setExposed(false);
            tile->cancelRender();
        }
    }
}

void TileGrid::paint(QPainter* painter, const QPointF& topLeft, const QRectF& exposed)
{
    if (!m_tiled) {
        // Untiled, the single tile is painted whatever the exposed rectangle.
        if (!m_tiles.empty() && m_tiles.front()->paint(painter, topLeft)) {
            m_tiles.front()->releaseCachedPixmap();
        }
        return;
    }
    expose(exposed);
    bool allPainted = true;
    for (const auto& tile : m_tiles) {
        if (tile->isExposed()) {
            // Paint comes first, so every exposed tile is painted even after one has failed.
            allPainted = tile->paint(painter, topLeft) && allPainted;
        }
    }
    // Held pixmaps are released only when every exposed tile showed a current pixmap or needed
    // none.
    if (allPainted) {
        for (const auto& tile : m_tiles) {
            if (tile->isExposed()) {
                tile->releaseCachedPixmap();
            }
        }
    }
}

int TileGrid::startRender(bool prefetch, bool onlyExposed)
{
    int started = 0;
    for (const auto& tile : m_tiles) {
        if (!onlyExposed || tile->isExposed()) {
            // Each tile's startRender returns 0 or 1.
            started += tile->startRender(prefetch);
        }
    }
    return started;
}

void TileGrid::cancelRender()
{
    if (!m_tiled) {
        if (!m_tiles.empty()) {
            m_tiles.front()->cancelRender();
        }
        return;
    }
    for (const auto& tile : m_tiles) {
        if (tile->isExposed()) {
            tile->cancelRender();
            tile->setExposed(false);
        }
    }
}

void TileGrid::refresh(bool keepObsoletePixmaps)
{
    for (const auto& tile : m_tiles) {
        tile->refresh(keepObsoletePixmaps);
    }
}

void TileGrid::abortRender()
{
    for (const auto& tile : m_tiles) {
        tile->abortRender();
    }
    for (TileItem* tile : std::as_const(m_droppedTiles)) {
        tile->abortRender();
    }
}

void TileGrid::clear()
{
    // Stop every render first, so that the waits below overlap instead of adding up.
    abortRender();
    // The member is emptied before deleting, so each destructor's forgetDroppedTile removes from
    // an empty set rather than from the set being iterated.
    const QSet<TileItem*> droppedTiles = std::exchange(m_droppedTiles, {});
    m_tiles.clear();
    for (TileItem* tile : droppedTiles) {
        // Each dropped tile is deleted at the end of its iteration.
        const std::unique_ptr<TileItem> owned(tile);
    }
}

QRectF TileGrid::cropRect() const
{
    if (!m_tiled) {
        return m_tiles.empty() ? QRectF() : m_tiles.front()->cropRect();
    }
    const qreal width = m_size.width();
    const qreal height = m_size.height();
    QRectF cropRect;
    for (const auto& tile : m_tiles) {
        const QRectF tileCropRect = tile->cropRect();
        // A single tile without a crop rectangle makes the whole result null.
        if (tileCropRect.isNull()) {
            return QRectF();
        }
        const QRect& rect = tile->rect();
        // A tile's crop rectangle is in fractions of the tile and is mapped to fractions of the
        // grid. For example, a tile at x 500 and 500 wide in a 1000-wide grid, with a crop from
        // 0.1 over 0.8, gives 0.55 and 0.4. Uniting with the initially null rectangle yields the
        // other operand.
        cropRect
            = cropRect.united(QRectF((rect.left() + tileCropRect.left() * rect.width()) / width,
                                     (rect.top() + tileCropRect.top() * rect.height()) / height,
                                     tileCropRect.width() * rect.width() / width,
                                     tileCropRect.height() * rect.height() / height));
    }
    return cropRect;
}

} // namespace zelmora
