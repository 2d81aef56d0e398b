/*
 * Shows the thumbnail scene in a vertical strip and tracks at most one highlighted item.
 * setHighlightedItem moves the highlight and scrolls the item into view with a margin. setScene
 * clears the highlight before the scene changes, so no item of the old scene stays referenced.
 */
#include "main/thumbnailview.h"

#include "viewer/render/thumbnailitem.h"

namespace {

const QString thumbnailViewStyleSheet = QStringLiteral(R"(
    QScrollBar:vertical {
        background : #ffffff;
        width      : 8px;
        margin     : 0;
    }
    QScrollBar::handle:vertical {
        background    : rgba(120, 120, 120, 120);
        border-radius : 4px;
        min-height    : 36px;
    }
    QScrollBar::handle:vertical:hover {
        background : rgba(90, 90, 90, 170);
    }
    QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical,
    QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical {
        background : transparent;
        border     : none;
        height     : 0;
    }
    QScrollBar:horizontal {
        background : transparent;
        height     : 8px;
        margin     : 0;
    }
    QScrollBar::handle:horizontal {
        background    : rgba(120, 120, 120, 120);
        border-radius : 4px;
        min-width     : 36px;
    }
    QScrollBar::handle:horizontal:hover {
        background : rgba(90, 90, 90, 170);
    }
    QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal,
    QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal {
        background : transparent;
        border     : none;
        width      : 0;
    }
)");

// Pixels kept clear around a highlighted item, horizontally and vertically, when it is scrolled
// into view.
constexpr int visibilityMargin = 20;

} // namespace

ThumbnailView::ThumbnailView(QWidget* parent)
    : QGraphicsView(parent)
{
    setFrameShape(QFrame::NoFrame);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setStyleSheet(thumbnailViewStyleSheet);
}

void ThumbnailView::setHighlightedItem(zelmora::ThumbnailItem* item)
{
    // The document view may have cleared the highlight of the same item in the meantime.
    if (item != nullptr && item == m_highlightedItem) {
        item->setHighlighted(true);
    } else {
        // Only one item is highlighted at a time, so the previous one is cleared before the new
        // one is stored.
        if (m_highlightedItem) {
            m_highlightedItem->setHighlighted(false);
        }
        m_highlightedItem = item;
        if (item == nullptr) {
            // A null item clears the highlight without scrolling.
            return;
        }
        item->setHighlighted(true);
    }
    // Scrolls only as far as needed to show the item with the margin around it.
    ensureVisible(item, visibilityMargin, visibilityMargin);
}

void ThumbnailView::setScene(QGraphicsScene* scene)
{
    if (m_highlightedItem) {
        m_highlightedItem->setHighlighted(false);
    }
    // Dropped so that the next highlight does not touch an item of the previous scene.
    m_highlightedItem = nullptr;
    QGraphicsView::setScene(scene);
}
