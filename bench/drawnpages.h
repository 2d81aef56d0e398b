#pragma once

#include <functional>

#include <QList>
#include <QObject>
#include <QRect>

class QGraphicsView;

namespace zelmora {

class PageItem;

namespace Bench {

// Tells when the pages that a graphics view shows are drawn from their pixmaps.
//
// "Drawn" is read off the pixmap cache, which a tile enters only when it paints its pixmap: the
// visible part of each visible page item must be covered by cached tiles under the item's
// present render parameters. The candidate tile rectangles are the whole page and those that an
// optional function names for the item, so that no tiling arithmetic is repeated here.
//
// Counts the paints of the view's viewport. Owns nothing; the view must outlive it. Scene
// coordinates are the view's pixels (the view never scales). GUI thread only.
class DrawnPages : public QObject
{
    Q_OBJECT

public:
    // Tile rectangles of the item at its present resolution, in its logical pixels relative to
    // the top-left corner of its uncropped bounding rectangle.
    using TileRects = std::function<QList<QRect>(const PageItem& item)>;

    enum class Repaint {
        // Paints the viewport at once before waiting.
        Now,
        // Waits for a paint that the view has to schedule itself.
        Scheduled,
    };

    explicit DrawnPages(QGraphicsView* view, TileRects tileRects = {});

    bool visiblePagesDrawn() const;
    // Whether the whole item is covered by cached tiles under its present render parameters.
    bool itemDrawn(const PageItem& item) const;
    // Processes events until the viewport has been painted and every visible page is drawn.
    // False when that has not happened within the timeout.
    bool waitUntilDrawn(Repaint repaint, int timeoutMilliseconds = 60000);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isDrawn(const PageItem& item, const QRect& visibleRect) const;

    QGraphicsView* const m_view;
    const TileRects m_tileRects;
    int m_paintCount = 0;
};

} // namespace Bench

} // namespace zelmora
