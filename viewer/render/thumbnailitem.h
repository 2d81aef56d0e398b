#pragma once

#include "viewer/render/pageitem.h"

#include <QStaticText>

namespace zelmora {

// A page in the thumbnail scene of a document view: the page drawn slightly inset, its label
// centred below it, a translucent frame when highlighted, and the page size in millimetres with
// its standard paper size as tool tip. A left click asks the view to show the page, a middle
// click to show it in a new tab.
//
// Never tiled and never loads links, annotations or form fields. Coordinates as for the page
// item; the label area lies below the page. GUI thread only.
class ThumbnailItem : public PageItem
{
    Q_OBJECT

public:
    ThumbnailItem(Model::Page* page, const QString& text, int index,
                  QGraphicsItem* parent = nullptr);
    // With the page's size assumed until setPageSize, as for the page item.
    ThumbnailItem(Model::Page* page, const QSizeF& assumedSize, const QString& text, int index,
                  QGraphicsItem* parent = nullptr);

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option,
               QWidget* widget = nullptr) override;
    void setPageSize(const QSizeF& size) override;

    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);

    // Reserved below each thumbnail by the view's layout.
    qreal labelAreaHeight() const;

    // "%1 mm x %2 mm" with the A, B or Letter size it matches within a millimetre.
    static QString pageSizeToolTip(const QSizeF& pageSizeInPoints);

protected:
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;

private:
    QStaticText m_label;
    bool m_highlighted = false;
};

} // namespace zelmora
