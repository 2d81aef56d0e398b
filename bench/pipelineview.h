#pragma once

#include <memory>
#include <vector>

#include <QList>
#include <QSize>

class QGraphicsScene;
class QGraphicsView;

namespace zelmora {

namespace Model {
class Page;
}

class PageItem;
class SinglePageLayout;

namespace Bench {

class DrawnPages;
class RenderLog;

// A document view cut down to what the pipeline benchmark drives: one page item per page,
// arranged by the single-page layout in a scene shown by a view whose viewport has a fixed size,
// rendered at 96 dpi and device pixel ratio 1 with a scale fitted to the page width or chosen by
// zooming, and a way to wait until the visible pages are drawn from their pixmaps (DrawnPages),
// whose tile rectangles are those that the render log holds for the page at its present
// resolution.
//
// Owns scene, view, layout and items; the pages and the log belong to the caller and must
// outlive it. Scene coordinates are the view's pixels (the view never scales). GUI thread only.
class PipelineView
{
public:
    PipelineView(const std::vector<Model::Page*>& pages, const RenderLog* log,
                 const QSize& viewportSize);
    ~PipelineView();

    // Gives every page the scale at which its width fills the viewport, as fit-to-width does.
    void fitToWidth();
    void setScaleFactor(qreal scaleFactor);
    qreal scaleFactor(int index) const;

    // False when the viewport did not get the size asked for.
    bool show();
    // Puts the top of the page at the top of the viewport, centred horizontally.
    void scrollToPage(int index);

    // Repaints the viewport at once, then processes events until every visible page has been
    // drawn from pixmaps. False when that has not happened within the timeout.
    bool waitUntilDrawn(int timeoutMilliseconds = 60000);

private:
    void setScaleFactors(const std::vector<qreal>& scaleFactors);
    void arrangeItems();

    // The viewport takes its size only when shown; the scales are fitted before that.
    const QSize m_viewportSize;
    std::unique_ptr<SinglePageLayout> m_layout;
    std::unique_ptr<QGraphicsScene> m_scene;
    std::unique_ptr<QGraphicsView> m_view;
    QList<PageItem*> m_items;
    std::unique_ptr<DrawnPages> m_drawnPages;
};

} // namespace Bench

} // namespace zelmora
