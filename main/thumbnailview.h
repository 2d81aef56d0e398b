#pragma once

#include "viewer/render/thumbnailitem.h"

#include <QGraphicsView>
#include <QPointer>

// A graphics view on a document view's thumbnails scene that keeps the thumbnail of the current
// page highlighted and scrolled into sight.
//
// The scene and its items belong to the document view, which deletes and remakes them when it
// reloads its document; the highlighted item is therefore held through a guarded pointer and
// forgotten when the scene changes. GUI thread only.
class ThumbnailView : public QGraphicsView
{
    Q_OBJECT

public:
    explicit ThumbnailView(QWidget* parent = nullptr);

    zelmora::ThumbnailItem* highlightedItem() const { return m_highlightedItem; }
    // Highlights the item and scrolls just far enough to show it; null only clears.
    void setHighlightedItem(zelmora::ThumbnailItem* item);
    void setScene(QGraphicsScene* scene);

private:
    QPointer<zelmora::ThumbnailItem> m_highlightedItem;
};
