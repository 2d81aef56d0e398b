#include "viewer/render/pageitem.h"

#include "viewer/model/annotation.h"
#include "viewer/model/formfield.h"
#include "viewer/model/link.h"
#include "viewer/model/page.h"
#include "viewer/render/elementload.h"
#include "viewer/render/pagetextreader.h"
#include "viewer/render/settings.h"
#include "viewer/render/textorderlog.h"
#include "viewer/render/tileitem.h"

#include <cmath>
#include <utility>

#include <QPainter>
#include <QStyleOptionGraphicsItem>

namespace zelmora {

namespace {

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
    connect(&m_textOrderJob, &TextOrderJob::ready, this, &PageItem::onTextOrderReady);
    m_renderedParameters = boundedParameters(m_renderParameters);
    prepareGeometry();
}

PageItem::~PageItem()
{
    if (m_elementLoader != nullptr) {
        // A job still queued is dropped; one under way ends on its own and deletes what it read,
        // unless that is here already.
        m_elementLoader->cancel();
        if (!m_elementsLoaded) {
            m_elementLoad->take(m_links, m_annotations, m_formFields, true);
        }
    }
    hideAnnotationOverlay(false);
    hideFormFieldOverlay(false);

    TileItem::dropCachedPixmaps(this);

    qDeleteAll(m_links);
    qDeleteAll(m_annotations);
    qDeleteAll(m_formFields);

    m_tileGrid.clear();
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
        startTextOrder();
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

    // The reading order lies in page points and survives every change here; a turned page
    // starts without a selection all the same, as its text now runs another way on the screen.
    if (rotationChanged) {
        clearTextSelection();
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
        m_textOrderJob.clear();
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
    const QRectF cropRect = m_tileGrid.cropRect();
    if (!m_cropRect.isNull() || cropRect.isNull()) {
        return;
    }
    prepareGeometryChange();
    m_cropRect = cropRect;
    emit cropRectChanged();
}

void PageItem::refresh(bool keepObsoletePixmaps, bool dropCachedPixmaps)
{
    m_tileGrid.refresh(keepObsoletePixmaps);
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
    return m_tileGrid.startRender(prefetch, prefetch && m_tilingForced);
}

void PageItem::cancelRender()
{
    m_tileGrid.cancelRender();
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
    m_tileGrid.abortRender();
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
    const bool tiled = useTiling();
    setFlag(QGraphicsItem::ItemUsesExtendedStyleOption, tiled);
    m_tileGrid.prepare(QSize(int(m_boundingRect.width()), int(m_boundingRect.height())), tiled,
                       m_settings->pageItem().tileSize(), m_renderedParameters.devicePixelRatio());
}

void PageItem::ensureTiles()
{
    if (!m_pageSizeAssumed) {
        m_tileGrid.ensureTiles();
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
    m_tileGrid.paint(painter, topLeft, exposedRect.translated(-topLeft));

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
