/*
 * Renders and shows one tile of a page item. Each tile owns a RenderTask for its page and looks
 * its pixmap up in the shared pixmap cache, under a key made of the page item, its rendered
 * parameters and the tile's rectangle. A delivered result is held in m_pixmap, inserted into the
 * cache at the next paint, and let go when the grid releases it and the cache accepted it. Without
 * a current pixmap, painting shows a stand-by pixmap kept by refresh, or a spinner, and may
 * schedule a repaint. Results come back through renderFinished or renderCanceled, which clear the
 * awaiting flag and repaint the page item or, for a dropped tile, schedule its deletion.
 */
#include "viewer/render/tileitem.h"

#include "viewer/render/pageitem.h"
#include "viewer/render/pixmapcache.h"
#include "viewer/render/settings.h"
#include "viewer/render/tilegrid.h"

#include <limits>

#include <QDateTime>
#include <QPainter>
#include <QTimer>

namespace zelmora {

namespace {

// Both the spinner's step time and the delay of the repaint that turns it.
constexpr int spinnerInterval = 100;

} // namespace

// The page item must be non-null here, since its page is taken at once.
TileItem::TileItem(PageItem* pageItem)
    : m_pageItem(pageItem)
    , m_renderTask(std::make_unique<RenderTask>(pageItem->page(), this))
{
    boundPixmapCacheBySettings();
}

TileItem::~TileItem()
{
    // A run under way may be inside a page that nothing stops: it ends on its own.
    RenderTask::discard(std::move(m_renderTask));
    // Set only by deleteAfterRender, so only dropped tiles leave their grid's dropped set; the
    // grid then never deletes this tile a second time.
    if (m_droppedFrom != nullptr) {
        m_droppedFrom->forgetDroppedTile(this);
    }
}

bool TileItem::paint(QPainter* painter, const QPointF& topLeft)
{
    // An empty tile counts as painted, so it never keeps the grid from releasing pixmaps.
    if (m_rect.isEmpty()) {
        return true;
    }

    bool renderStarted = false;
    const QPixmap pixmap = takePixmap(&renderStarted);
    if (!pixmap.isNull()) {
        // A current pixmap is drawn at its own size; a stand-by pixmap is stretched to the tile,
        // as it may come from other parameters.
        painter->drawPixmap(topLeft + m_rect.topLeft(), pixmap);
        return true;
    }

    const QRectF target = QRectF(m_rect).translated(topLeft);
    if (!m_obsoletePixmap.isNull()) {
        painter->drawPixmap(target, m_obsoletePixmap, QRectF(m_obsoletePixmap.rect()));
    } else if (m_error) {
        // After a failed render nothing is drawn, and the tile still counts as painted.
        return true;
    } else {
        paintSpinner(painter, target);
    }

    // A spinner turns by repainting. A stand-by pixmap needs a repaint only when no render was
    // started: its result, or the end of the run that still holds the task, may already have
    // been delivered, and then nothing else would ask for the current pixmap.
    if (m_obsoletePixmap.isNull() || !renderStarted) {
        PageItem* const pageItem = m_pageItem;
        // Qt drops the timer if the page item is destroyed first, because the page item is the
        // context object.
        QTimer::singleShot(spinnerInterval, pageItem, [pageItem]() { pageItem->update(); });
    }
    // False tells the grid that this tile showed no current pixmap.
    return false;
}

QPixmap TileItem::takePixmap(bool* renderStarted)
{
    *renderStarted = false;
    // A cache hit ends the stand-by display and also supplies the crop rectangle stored with the
    // pixmap.
    if (const CachedPixmap* cached = pixmapCache().object(cacheKey())) {
        m_obsoletePixmap = QPixmap();
        const QPixmap pixmap = cached->pixmap;
        updateCropRect(cached->cropRect);
        return pixmap;
    }

    if (m_pixmap.isNull()) {
        m_pageItem->startLoadInteractiveElements();
        // A render starts here only when there is no error and none is pending; paint learns this
        // through `renderStarted`.
        if (!m_error && !isRenderPending()) {
            startRenderTask(false);
            *renderStarted = true;
        }
        return QPixmap();
    }

    // The cache takes ownership and may reject the entry; m_inCache records this, so a rejected
    // pixmap stays held in m_pixmap.
    m_inCache = insertIntoCache(m_pixmap, m_cropRect);
    return m_pixmap;
}

int TileItem::startRender(bool prefetch)
{
    m_pageItem->startLoadInteractiveElements();
    if (m_rect.isEmpty() || m_error || isRenderPending()) {
        return 0;
    }
    // Only prefetches skip a tile already cached; a normal render starts regardless.
    if (prefetch && pixmapCache().contains(cacheKey())) {
        return 0;
    }
    startRenderTask(prefetch);
    return 1;
}

bool TileItem::isRenderPending() const
{
    // The flag covers the time from start to delivery, and isRunning the run itself; either one
    // blocks a new start.
    return m_awaitingResult || m_renderTask->isRunning();
}

void TileItem::startRenderTask(bool prefetch)
{
    m_awaitingResult = true;
    m_renderTask->start(m_pageItem->renderedParameters(), m_rect, prefetch);
}

void TileItem::cancelRender()
{
    m_renderTask->cancel();
    m_pixmap = QPixmap();
    m_obsoletePixmap = QPixmap();
    m_inCache = false;
}

void TileItem::refresh(bool keepObsoletePixmaps)
{
    // The stand-by pixmap is whatever the cache holds under the current key when this runs, and is
    // kept only if both the argument and the setting allow it.
    if (keepObsoletePixmaps && Settings::instance()->pageItem().keepObsoletePixmaps()) {
        if (const CachedPixmap* cached = pixmapCache().object(cacheKey())) {
            m_obsoletePixmap = cached->pixmap;
        }
    } else {
        m_obsoletePixmap = QPixmap();
    }

    if (!keepObsoletePixmaps) {
        // updateCropRect only fills an empty crop rectangle, so a kept one is not replaced by
        // later results.
        m_cropRect = QRectF();
    }

    m_renderTask->cancel(true);
    // Clearing the error lets a tile that failed try again.
    m_error = false;
    m_pixmap = QPixmap();
    m_inCache = false;
}

void TileItem::deleteAfterRender(TileGrid* grid)
{
    m_droppedFrom = grid;
    // A running task defers deletion until its result or cancellation reaches updateAfterRender;
    // an idle one schedules it now.
    if (m_renderTask->isRunning()) {
        m_renderTask->cancel(true);
    } else {
        m_renderTask->deleteParentLater();
    }
}

void TileItem::releaseCachedPixmap()
{
    if (m_inCache) {
        m_pixmap = QPixmap();
        m_inCache = false;
    }
}

void TileItem::renderFinished(const RenderParameters& renderParameters, const QRect& rect,
                              bool prefetch, const QImage& image, const QRectF& cropRect)
{
    m_awaitingResult = false;
    // A dropped tile goes straight to its deletion: its page item may be changing its grid, and
    // what the tile rendered is no longer part of it.
    if (isDeletedAfterRender()) {
        updateAfterRender();
        return;
    }

    // Results for old parameters or an old rectangle are discarded and only trigger a repaint.
    if (renderParameters == m_pageItem->renderedParameters() && rect == m_rect) {
        m_obsoletePixmap = QPixmap();
        if (image.isNull()) {
            // A null image marks the tile failed, which blocks renders until refresh.
            m_error = true;
        } else if (prefetch && m_renderTask->cancelState() != 2) {
            // A prefetch result goes only into the cache, where the next takePixmap finds it.
            insertIntoCache(QPixmap::fromImage(image), cropRect);
            updateCropRect(cropRect);
        } else if (m_renderTask->cancelState() == 0) {
            m_pixmap = QPixmap::fromImage(image);
            // Not yet cached; takePixmap inserts it at the next paint.
            m_inCache = false;
            updateCropRect(cropRect);
        }
    }
    updateAfterRender();
}

void TileItem::renderCanceled()
{
    m_awaitingResult = false;
    updateAfterRender();
}

void TileItem::updateAfterRender()
{
    if (isDeletedAfterRender()) {
        m_renderTask->deleteParentLater();
        return;
    }
    // Tiles that are unexposed on a tiled page, such as prefetched ones, finish without a repaint.
    if (!m_pageItem->useTiling() || m_exposed) {
        m_pageItem->update();
    }
}

void TileItem::updateCropRect(const QRectF& cropRect)
{
    // Only with TrimMargins, and only the first non-null crop rectangle counts; the page item is
    // then told.
    if (m_pageItem->renderedParameters().flags().testFlag(TrimMargins) && m_cropRect.isNull()
        && !cropRect.isNull()) {
        m_cropRect = cropRect;
        m_pageItem->updateCropRect();
    }
}

PixmapCacheKey TileItem::cacheKey() const
{
    return pixmapCacheKey(m_pageItem, m_pageItem->renderedParameters(), m_rect);
}

bool TileItem::insertIntoCache(const QPixmap& pixmap, const QRectF& cropRect)
{
    return pixmapCache().insert(cacheKey(), new CachedPixmap {pixmap, cropRect}, cacheCost(pixmap));
}

void TileItem::dropCachedPixmaps(const PageItem* pageItem)
{
    auto& cache = pixmapCache();
    const auto keys = cache.keys();
    for (const PixmapCacheKey& key : keys) {
        // The list of keys is a copy, so removing entries does not disturb the loop.
        if (key.first == pageItem) {
            cache.remove(key);
        }
    }
}

int TileItem::cacheCost(const QPixmap& pixmap)
{
    // Cost in kilobytes: bits times pixels divided by 8 * 1024. A 32-bit 1000 x 1000 pixmap costs
    // 3906. The result is clamped to at least 1 and to the range of int.
    const qint64 cost = qint64(pixmap.depth()) * pixmap.width() * pixmap.height() / 8192;
    return int(qBound(qint64(1), cost, qint64(std::numeric_limits<int>::max())));
}

void TileItem::paintSpinner(QPainter* painter, const QRectF& rectangle)
{
    const int size = int(qMin(rectangle.width(), rectangle.height()));
    if (size < 1) {
        return;
    }
    // Taken from the clock, so all spinners stand in the same phase, one of 12 at 30 degrees
    // apart.
    const qint64 phase = (QDateTime::currentMSecsSinceEpoch() / spinnerInterval) % 12;

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->translate(rectangle.center());
    painter->rotate(phase * 30.0);

    // One fifth of the tile's smaller side, at most 36 and at least 12, but never larger than the
    // tile. For example, 100 gives 20, 40 gives 12 and 10 gives 10.
    int diameter = qMin(size / 5, 36);
    if (diameter < 13) {
        diameter = 12;
    }
    diameter = qMin(diameter, size);

    QPen pen;
    pen.setCapStyle(Qt::RoundCap);
    // A twelfth of the diameter when that is at least 3, else 2: 36 gives 3 and 20 gives 2.
    pen.setWidthF(diameter / 12.0 >= 3.0 ? diameter / 12.0 : 2.0);
    const qreal innerRadius = diameter * 0.5 * 0.45;
    const qreal outerRadius = diameter * 0.5 * 0.85;

    // Alphas 40 to 216 in steps of 16 make 12 spokes, each turned 30 degrees from the last, fading
    // round the circle.
    for (int alpha = 40; alpha <= 216; alpha += 16) {
        pen.setColor(QColor(80, 80, 80, alpha));
        painter->setPen(pen);
        painter->drawLine(QPointF(0.0, -innerRadius), QPointF(0.0, -outerRadius));
        painter->rotate(30.0);
    }
    painter->restore();
}

} // namespace zelmora
