#include "viewer/render/pageitem.h"

#include "viewer/model/annotation.h"
#include "viewer/model/formfield.h"
#include "viewer/model/link.h"
#include "viewer/model/page.h"
#include "viewer/render/settings.h"
#include "viewer/render/textorderlog.h"
#include "viewer/render/tileitem.h"

#include <cmath>
#include <utility>

#include <QPainter>
#include <QStyleOptionGraphicsItem>

namespace zelmora {

namespace {

int ceilDivide(int numerator, int denominator)
{
    return (numerator + denominator - 1) / denominator;
}

QColor invertedColor(const QColor& color)
{
    return QColor::fromRgb(~color.rgb() | 0xff000000u);
}

} // namespace

PageItem::PageItem(Model::Page* page, int index, DisplayMode displayMode, QGraphicsItem* parent)
    : PageItem(page, page->size(), index, displayMode, parent)
{
    m_pageSizeAssumed = false;
}

PageItem::PageItem(Model::Page* page, const QSizeF& assumedSize, int index, DisplayMode displayMode,
                   QGraphicsItem* parent)
    : QGraphicsObject(parent)
    , m_page(page)
    , m_size(assumedSize)
    , m_pageSizeAssumed(true)
    , m_index(index)
    , m_displayMode(displayMode)
    , m_settings(Settings::instance())
{
    setAcceptHoverEvents(true);
    m_renderedParameters = boundedParameters(m_renderParameters);
    prepareGeometry();
}

PageItem::~PageItem()
{
    if (m_elementLoader != nullptr) {
        // A job still queued behind long renders is dropped: waiting for it would run it here, on
        // the GUI thread. One already running is waited for.
        m_elementLoader->cancel();
        m_elementLoader->waitForFinished();
        // The acquire read orders the job's writes of the lists before their deletion below.
        [[maybe_unused]] const bool loaded = elementsLoaded();
    }
    hideAnnotationOverlay(false);
    hideFormFieldOverlay(false);

    TileItem::dropCachedPixmaps(this);

    qDeleteAll(m_links);
    qDeleteAll(m_annotations);
    qDeleteAll(m_formFields);

    // Stop every render first, so that the waits below overlap instead of adding up.
    const QSet<TileItem*> droppedTiles = std::exchange(m_droppedTiles, {});
    for (const auto& tile : m_tiles) {
        tile->abortRender();
    }
    for (TileItem* tile : droppedTiles) {
        tile->abortRender();
    }
    m_exposedTiles.clear();
    m_tiles.clear();
    for (TileItem* tile : droppedTiles) {
        const std::unique_ptr<TileItem> owned(tile);
    }
}

QRectF PageItem::boundingRect() const
{
    if (m_cropRect.isNull()) {
        return m_boundingRect;
    }
    return QRectF(m_boundingRect.left() + m_cropRect.left() * m_boundingRect.width(),
                  m_boundingRect.top() + m_cropRect.top() * m_boundingRect.height(),
                  m_cropRect.width() * m_boundingRect.width(),
                  m_cropRect.height() * m_boundingRect.height());
}

void PageItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    if (m_pageSizeAssumed) {
        // Drawn from the real size only: a render now would be thrown away with the geometry.
        if (!std::exchange(m_pageSizeWanted, true)) {
            emit pageSizeWanted(m_index);
        }
        // Without tiles this is the paper and its frame.
        paintPage(painter, option->exposedRect);
        return;
    }
    paintPage(painter, option->exposedRect);
    // Building writes the log, so every page shown is reported while it is on.
    if (textOrderLogEnabled()) {
        textLayout();
    }
    paintOutlines(painter);
    paintHighlights(painter);
    paintTextSelection(painter);
    paintRubberBand(painter);
}

bool PageItem::useTiling() const
{
    return m_displayMode != ThumbnailDisplay
        && (m_settings->pageItem().useTiling() || m_tilingForced);
}

void PageItem::setRenderParameters(const RenderParameters& renderParameters)
{
    if (renderParameters == m_renderParameters) {
        return;
    }
    const RenderParameters& present = m_renderParameters;
    const bool transformScaled = present.resolutionX() != renderParameters.resolutionX()
        || present.resolutionY() != renderParameters.resolutionY()
        || !qFuzzyCompare(present.scaleFactor(), renderParameters.scaleFactor());
    const bool geometryChanged = transformScaled
        || !qFuzzyCompare(present.devicePixelRatio(), renderParameters.devicePixelRatio());
    const bool rotationChanged = present.rotation() != renderParameters.rotation();
    const bool trimMarginsChanged
        = present.flags().testFlag(TrimMargins) != renderParameters.flags().testFlag(TrimMargins);

    // Refreshed while the present parameters are in force, so that the tiles can keep the pixmaps
    // cached under them as obsolete pixmaps.
    refresh(!rotationChanged && present.flags() == renderParameters.flags(), false);

    m_renderParameters = renderParameters;
    m_renderedParameters = boundedParameters(renderParameters);

    if (rotationChanged) {
        // Indices into the old order would select other text once the lines run the other way.
        m_textOrder.clear();
        clearTextSelection();
    } else if (transformScaled) {
        // The same characters come back in the same order, so the selection stays.
        m_textOrder.clear();
    }
    if (rotationChanged || geometryChanged) {
        prepareGeometryChange();
        prepareGeometry();
    }
    if (trimMarginsChanged) {
        setFlag(QGraphicsItem::ItemClipsToShape, m_renderParameters.flags().testFlag(TrimMargins));
    }
}

void PageItem::setPageSize(const QSizeF& size)
{
    m_pageSizeAssumed = false;
    m_pageSizeWanted = false;
    if (size != m_size) {
        refresh(false, true);
        m_size = size;
        m_textOrder.clear();
        clearTextSelection();
        prepareGeometryChange();
        m_renderedParameters = boundedParameters(m_renderParameters);
        prepareGeometry();
    }
    update();
}

QSizeF PageItem::displayedSize(const RenderParameters& renderParameters) const
{
    qreal widthFraction = 1.0;
    qreal heightFraction = 1.0;
    if (!m_cropRect.isNull() && renderParameters.rotation() == m_renderParameters.rotation()
        && renderParameters.flags() == m_renderParameters.flags()) {
        // The crop rectangle is a fraction of the item as displayed, that is after the rotation.
        widthFraction = m_cropRect.width();
        heightFraction = m_cropRect.height();
    }
    const qreal horizontal = renderParameters.resolutionX() / 72.0;
    const qreal vertical = renderParameters.resolutionY() / 72.0;
    const Rotation rotation = renderParameters.rotation();
    if (rotation == Rotation90 || rotation == Rotation270) {
        return QSizeF(m_size.height() * horizontal * widthFraction,
                      m_size.width() * vertical * heightFraction);
    }
    return QSizeF(m_size.width() * horizontal * widthFraction,
                  m_size.height() * vertical * heightFraction);
}

void PageItem::setHighlights(const QList<QRectF>& highlights)
{
    m_highlights = highlights;
    update();
}

void PageItem::updateCropRect()
{
    QRectF cropRect;
    if (useTiling()) {
        for (const auto& tile : m_tiles) {
            const QRectF tileCropRect = tile->cropRect();
            if (tileCropRect.isNull()) {
                cropRect = QRectF();
                break;
            }
            const QRect& rect = tile->rect();
            cropRect = cropRect.united(
                QRectF((rect.left() + tileCropRect.left() * rect.width()) / m_boundingRect.width(),
                       (rect.top() + tileCropRect.top() * rect.height()) / m_boundingRect.height(),
                       tileCropRect.width() * rect.width() / m_boundingRect.width(),
                       tileCropRect.height() * rect.height() / m_boundingRect.height()));
        }
    } else if (!m_tiles.empty()) {
        cropRect = m_tiles.front()->cropRect();
    }

    if (!m_cropRect.isNull() || cropRect.isNull()) {
        return;
    }
    prepareGeometryChange();
    m_cropRect = cropRect;
    emit cropRectChanged();
}

void PageItem::refresh(bool keepObsoletePixmaps, bool dropCachedPixmaps)
{
    for (const auto& tile : m_tiles) {
        tile->refresh(keepObsoletePixmaps);
    }
    if (!keepObsoletePixmaps) {
        prepareGeometryChange();
        m_cropRect = QRectF();
    }
    if (dropCachedPixmaps) {
        TileItem::dropCachedPixmaps(this);
    }
    update();
}

int PageItem::startRender(bool prefetch)
{
    ensureTiles();
    // A page beyond the budget of one image renders only where it is seen: prefetching all of it
    // would hold many such images at once.
    const bool onlyExposed = prefetch && m_tilingForced;
    int started = 0;
    for (const auto& tile : m_tiles) {
        if (!onlyExposed || m_exposedTiles.contains(tile.get())) {
            started += tile->startRender(prefetch);
        }
    }
    return started;
}

void PageItem::cancelRender()
{
    if (useTiling()) {
        for (const auto& tile : m_tiles) {
            if (m_exposedTiles.contains(tile.get())) {
                tile->cancelRender();
            }
        }
        m_exposedTiles.clear();
    } else if (!m_tiles.empty()) {
        m_tiles.front()->cancelRender();
    }
}

RenderParameters PageItem::boundedParameters(const RenderParameters& renderParameters) const
{
    const qreal devicePixelRatio = qMax(renderParameters.devicePixelRatio(), 1.0);
    const qreal scaleX = renderParameters.resolutionX() * renderParameters.scaleFactor() / 72.0;
    const qreal scaleY = renderParameters.resolutionY() * renderParameters.scaleFactor() / 72.0;
    // Either side may lie along either axis once turned.
    const qreal longSide
        = qMax(m_size.width(), m_size.height()) * qMax(scaleX, scaleY) * devicePixelRatio;
    qreal factor = 1.0;
    if (longSide > maximumExtent) {
        factor = maximumExtent / longSide;
    }
    if (m_displayMode == ThumbnailDisplay) {
        // Never tiled, so its one image keeps within the budget itself, with a twentieth to spare
        // for the rounding to whole pixels (the shorter side of such an image is 32 pixels at
        // least).
        const qreal budgetScale
            = Model::imageBudgetScale(QSizeF(m_size.width() * scaleX * devicePixelRatio,
                                             m_size.height() * scaleY * devicePixelRatio));
        if (budgetScale < 1.0) {
            factor = qMin(factor, 0.95 * budgetScale);
        }
    }
    if (factor >= 1.0) {
        return renderParameters;
    }
    RenderParameters bounded = renderParameters;
    bounded.setScaleFactor(renderParameters.scaleFactor() * factor);
    return bounded;
}

void PageItem::abortRender()
{
    for (const auto& tile : m_tiles) {
        tile->abortRender();
    }
    for (TileItem* tile : std::as_const(m_droppedTiles)) {
        tile->abortRender();
    }
}

void PageItem::prepareGeometry()
{
    const RenderParameters& parameters = m_renderedParameters;
    m_transform.reset();
    m_transform.scale(parameters.resolutionX() * parameters.scaleFactor() / 72.0,
                      parameters.resolutionY() * parameters.scaleFactor() / 72.0);
    if (parameters.rotation() != Rotation0) {
        m_transform.rotate(90.0 * parameters.rotation());
    }

    m_normalizedTransform = m_transform;
    m_normalizedTransform.scale(m_size.width(), m_size.height());

    m_boundingRect = m_transform.mapRect(QRectF(QPointF(), m_size));
    m_boundingRect.setWidth(qRound(m_boundingRect.width()));
    m_boundingRect.setHeight(qRound(m_boundingRect.height()));

    const qreal devicePixelRatio = parameters.devicePixelRatio();
    // Measured as the render task rounds the device rectangle.
    m_tilingForced = qint64(qRound(m_boundingRect.width() * devicePixelRatio))
            * qRound(m_boundingRect.height() * devicePixelRatio)
        > maximumUntiledPixels;

    prepareTiling();
    updateAnnotationOverlay();
    updateFormFieldOverlay();
}

void PageItem::prepareTiling()
{
    const int width = int(m_boundingRect.width());
    const int height = int(m_boundingRect.height());
    const bool tiled = useTiling();
    setFlag(QGraphicsItem::ItemUsesExtendedStyleOption, tiled);

    int columns = 1;
    int rows = 1;
    int tileWidth = width;
    int tileHeight = height;
    if (tiled) {
        if (width <= 0 || height <= 0) {
            columns = 0;
            rows = 0;
        } else {
            const int longSide = qMax(width, height);
            qint64 tileSize = m_settings->pageItem().tileSize();
            if (longSide > 16 * tileSize) {
                tileSize *= 4;
            } else if (longSide > 8 * tileSize) {
                tileSize *= 2;
            }
            // However small the set tile size, the grid stays bounded; however large, a tile stays
            // within the budget of one image.
            const qreal devicePixelRatio = qMax(m_renderedParameters.devicePixelRatio(), 1.0);
            tileSize = qMax(tileSize, qint64(ceilDivide(longSide, maximumTilesPerSide)));
            tileSize = qMin(tileSize, qint64(Model::maximumImageSide / devicePixelRatio));
            const int columnDivisor = int(width < height ? tileSize * width / height : tileSize);
            const int rowDivisor = int(width > height ? tileSize * height / width : tileSize);
            columns = ceilDivide(width, qMax(columnDivisor, 1));
            rows = ceilDivide(height, qMax(rowDivisor, 1));
            tileWidth = ceilDivide(width, columns);
            tileHeight = ceilDivide(height, rows);
        }
    }

    m_tileColumns = columns;
    m_tileRows = rows;
    m_tileWidth = tileWidth;
    m_tileHeight = tileHeight;
    m_exposedTiles.clear();
    if (!m_tiles.empty()) {
        placeTiles();
    }
}

void PageItem::ensureTiles()
{
    if (m_tiles.empty() && !m_pageSizeAssumed) {
        placeTiles();
    }
}

void PageItem::placeTiles()
{
    const int width = int(m_boundingRect.width());
    const int height = int(m_boundingRect.height());
    setTileCount(m_tileColumns * m_tileRows);
    for (int column = 0; column < m_tileColumns; ++column) {
        for (int row = 0; row < m_tileRows; ++row) {
            const int x = column * m_tileWidth;
            const int y = row * m_tileHeight;
            const int w = column == m_tileColumns - 1 ? width - x : m_tileWidth;
            const int h = row == m_tileRows - 1 ? height - y : m_tileHeight;
            m_tiles[std::size_t(column * m_tileRows + row)]->setRect(QRect(x, y, w, h));
        }
    }
}

void PageItem::setTileCount(int count)
{
    if (std::size_t(count) == m_tiles.size()) {
        return;
    }
    while (m_tiles.size() > std::size_t(count)) {
        TileItem* tile = m_tiles.back().release();
        m_tiles.pop_back();
        m_droppedTiles.insert(tile);
        tile->deleteAfterRender();
    }
    while (m_tiles.size() < std::size_t(count)) {
        m_tiles.push_back(std::make_unique<TileItem>(this));
    }
    for (const auto& tile : m_tiles) {
        tile->dropObsoletePixmap();
    }
}

void PageItem::paintPage(QPainter* painter, const QRectF& exposedRect)
{
    const bool decorate
        = m_settings->pageItem().decoratePages() && m_displayMode != PresentationDisplay;
    const bool inverted = m_renderParameters.flags().testFlag(InvertColors);

    if (decorate) {
        const QColor& paperColor = m_settings->pageItem().paperColor();
        painter->fillRect(m_boundingRect, inverted ? invertedColor(paperColor) : paperColor);
    }

    ensureTiles();
    const QPointF topLeft = m_boundingRect.topLeft();
    if (useTiling()) {
        const QRectF exposed = exposedRect.translated(-topLeft);
        for (const auto& tile : m_tiles) {
            if (exposed.intersects(QRectF(tile->rect()))) {
                m_exposedTiles.insert(tile.get());
            } else if (m_exposedTiles.remove(tile.get())) {
                tile->cancelRender();
            }
        }
        bool allPainted = true;
        for (const auto& tile : m_tiles) {
            if (m_exposedTiles.contains(tile.get())) {
                allPainted = tile->paint(painter, topLeft) && allPainted;
            }
        }
        if (allPainted) {
            for (const auto& tile : m_tiles) {
                if (m_exposedTiles.contains(tile.get())) {
                    tile->releaseCachedPixmap();
                }
            }
        }
    } else if (!m_tiles.empty()) {
        TileItem* tile = m_tiles.front().get();
        if (tile->paint(painter, topLeft)) {
            tile->releaseCachedPixmap();
        }
    }

    if (decorate) {
        painter->save();
        painter->setClipping(false);
        painter->setPen(QPen(Qt::lightGray, 1.0));
        painter->setBrush(Qt::NoBrush);
        // The page's own rectangle: a thumbnail's bounding rectangle also holds its frame and
        // label.
        painter->drawRect(m_renderParameters.flags().testFlag(TrimMargins)
                              ? PageItem::boundingRect()
                              : m_boundingRect);
        painter->restore();
    }
}

void PageItem::paintHighlights(QPainter* painter) const
{
    if (m_highlights.isEmpty()) {
        return;
    }
    painter->save();
    painter->setTransform(m_transform, true);
    const QColor& color = m_settings->pageItem().highlightColor();
    painter->setPen(QPen(color, 0.0));
    painter->setBrush(QBrush(color));
    painter->setCompositionMode(QPainter::CompositionMode_Multiply);
    for (const QRectF& highlight : m_highlights) {
        painter->drawRect(highlight.normalized());
    }
    painter->restore();
}

} // namespace zelmora
