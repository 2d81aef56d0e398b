/*
 * Builds a minimal graphics view of page items and waits until they are drawn. Every scale change
 * goes through setScaleFactors, which gives each item fresh 96 dpi parameters and then lays out
 * the scene again, so the items and the scene rect stay consistent. DrawnPages judges whether a
 * page is drawn against tile rectangles taken from the render log, matched to the item's present
 * resolution.
 */
#include "bench/pipelineview.h"

#include "bench/drawnpages.h"
#include "bench/renderlog.h"
#include "common/workpool.h"
#include "viewer/render/pageitem.h"
#include "viewer/render/settings.h"
#include "viewer/singlepagelayout.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QThreadPool>

namespace zelmora::Bench {

namespace {

constexpr int resolution = 96;

// Only the scale factor varies; resolution, pixel ratio, rotation and flags are fixed, so the
// effective resolution is 96 × scale.
RenderParameters renderParameters(qreal scaleFactor)
{
    RenderParameters parameters;
    parameters.setResolutionX(resolution);
    parameters.setResolutionY(resolution);
    parameters.setDevicePixelRatio(1.0);
    parameters.setScaleFactor(scaleFactor);
    parameters.setRotation(Rotation0);
    parameters.setFlags({});
    return parameters;
}

} // namespace

PipelineView::PipelineView(const std::vector<Model::Page*>& pages, const RenderLog* log,
                           const QSize& viewportSize)
    : m_viewportSize(viewportSize)
    , m_layout(std::make_unique<SinglePageLayout>())
    , m_scene(std::make_unique<QGraphicsScene>())
    , m_view(std::make_unique<QGraphicsView>(m_scene.get()))
{
    for (std::size_t index = 0; index < pages.size(); ++index) {
        // The scene takes the items and deletes them when it is destroyed. m_items keeps raw
        // pointers in page order, so an item's position equals its page index.
        auto* item = new PageItem(pages[index], int(index));
        m_scene->addItem(item);
        m_items.append(item);
    }

    // The whole widget is viewport, so that its size is the one asked for.
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setBackgroundBrush(Qt::darkGray);
    m_view->resize(viewportSize);

    // For the item's page, returns the rect of every logged partial render whose horizontal
    // resolution matches 96 × pixel ratio × scale; scale 1.5, for example, gives 144. Whole-page
    // renders (null rect) are left out. qFuzzyCompare tolerates rounding in the product.
    m_drawnPages = std::make_unique<DrawnPages>(m_view.get(), [log](const PageItem& item) {
        const RenderParameters& parameters = item.renderParameters();
        const qreal renderResolution
            = parameters.resolutionX() * parameters.devicePixelRatio() * parameters.scaleFactor();
        QList<QRect> rects;
        for (const RenderRequest& request : log->requests()) {
            if (request.pageIndex == item.index() && !request.rect.isNull()
                && qFuzzyCompare(request.horizontalResolution, renderResolution)) {
                rects.append(request.rect);
            }
        }
        return rects;
    });
}

// The pages are not held for the renders still under way once the items have gone.
PipelineView::~PipelineView()
{
    m_view.reset();
    m_scene.reset();
    // Waits for every task in the shared pool, not only those of this view.
    workPool()->waitForDone();
}

void PipelineView::fitToWidth()
{
    // Each page gets its own factor: the available width over its width at scale 1. A page 800
    // wide with 1200 available gets 1.5.
    const qreal availableWidth = m_layout->availableWidth(m_viewportSize.width());
    const RenderParameters unscaled = renderParameters(1.0);
    std::vector<qreal> scaleFactors;
    for (const PageItem* item : std::as_const(m_items)) {
        scaleFactors.push_back(availableWidth / item->displayedSize(unscaled).width());
    }
    setScaleFactors(scaleFactors);
}

void PipelineView::setScaleFactor(qreal scaleFactor)
{
    setScaleFactors(std::vector<qreal>(std::size_t(m_items.size()), scaleFactor));
}

qreal PipelineView::scaleFactor(int index) const
{
    // Read back from the item, so it is the factor last set, whether fitted or zoomed.
    return m_items.at(index)->renderParameters().scaleFactor();
}

void PipelineView::setScaleFactors(const std::vector<qreal>& scaleFactors)
{
    for (int index = 0; index < m_items.size(); ++index) {
        m_items.at(index)->setRenderParameters(renderParameters(scaleFactors[std::size_t(index)]));
    }
    arrangeItems();
}

void PipelineView::arrangeItems()
{
    qreal left = 0.0;
    qreal right = 0.0;
    // Height starts at the page spacing. The layout updates left, right and height as it places
    // the items, so the scene rect spans the laid-out pages.
    qreal height = Settings::instance()->documentView().pageSpacing();
    m_layout->arrangeItems(m_items, false, left, right, height);
    m_scene->setSceneRect(left, 0.0, right - left, height);
}

bool PipelineView::show()
{
    m_view->show();
    // Checked only after show, because the viewport takes its size then; any other size fails the
    // measurement.
    return m_view->viewport()->size() == m_viewportSize;
}

void PipelineView::scrollToPage(int index)
{
    const QRectF page = m_items.at(index)->sceneBoundingRect();
    // Centring on a point half a viewport below the page's top puts that top at the viewport's top
    // edge, 400 px below it for an 800 px viewport.
    m_view->centerOn(page.center().x(), page.top() + m_viewportSize.height() / 2.0);
}

bool PipelineView::waitUntilDrawn(int timeoutMilliseconds)
{
    return m_drawnPages->waitUntilDrawn(DrawnPages::Repaint::Now, timeoutMilliseconds);
}

} // namespace zelmora::Bench
