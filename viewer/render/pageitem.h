#pragma once

#include "viewer/model/imagebudget.h"
#include "viewer/render/pagetextselection.h"
#include "viewer/render/renderparameters.h"
#include "viewer/render/textorderjob.h"
#include "viewer/render/tilegrid.h"

#include <memory>

#include <QFutureWatcher>
#include <QGraphicsObject>
#include <QList>
#include <QMap>
#include <QPoint>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QTransform>

class QGraphicsProxyWidget;

namespace zelmora {

namespace Model {
class Annotation;
class FormField;
class Page;
struct Link;
} // namespace Model

class ElementLoad;
class PageTextReader;
class Settings;

// Shows one page of a document in a graphics scene: turns the page size and the render parameters
// into a transform and a bounding rectangle, splits that rectangle into tiles that render on the
// thread pool, and paints the page with its decorations, search highlights and text selection.
// It keeps its page's characters in reading order and a selection of them.
//
// Coordinates: page points (1/72 inch, origin top-left, y down) map to item coordinates through
// the page transform, which scales by resolution × zoom / 72 and turns the page clockwise about
// the origin, so the prepared bounding rectangle starts at a negative corner after a rotation.
// Page fractions map through the normalised transform. The reading order is built once, in page
// points and unturned, and kept across zoom steps, turns and screen changes. It is built by a text
// job on the thread pool, started when the pointer first enters the page or its text is first
// asked for, not by painting: a page only scrolled past costs no text extraction. Until the order
// is ready the page behaves as a page without text (no I-beam, no character under the pointer,
// nothing to select, paint or copy), and textOrderReady tells when it is.
//
// Its interactive side: the page's links, annotations and form fields, loaded once by a job on
// the thread pool and read only after the job has finished; hover cursors and tool tips; clicks
// on links; rubber bands that copy text, add annotations or zoom; editors of annotations and form
// fields laid over the page in proxy widgets. Link and element boundaries are page fractions.
//
// The page's size may be assumed at construction, for views that read the real sizes later: such
// an item is laid out with the assumed size, paints only its paper, renders nothing and asks for
// its real size (pageSizeWanted) when first painted, until setPageSize hands the real size in.
// Tiles are made when the page is first painted or rendered, not with the item.
//
// Owns its tile grid, which owns the tiles, and the links, annotations and form fields it loaded;
// the model page belongs to the view that made the item and must outlive it. GUI thread only;
// worker threads reach the item only through its tiles' render tasks and its element job, which the
// destructor cancels or waits for, and they reach its page through its text job and the read of a
// rubber band's text, which the destructor drops when queued or waits for when under way.
class PageItem : public QGraphicsObject
{
    Q_OBJECT

public:
    enum DisplayMode { NormalDisplay = 0, PresentationDisplay = 1, ThumbnailDisplay = 2 };

    // Above this many device pixels a page is tiled even with tiling switched off, so that no
    // zoom turns one page into a single image of gigabytes; no tile exceeds it either.
    static constexpr qint64 maximumUntiledPixels = Model::maximumImagePixels;

    // The longest side of an item in device pixels and the most tiles along one side: a zoom
    // beyond them draws the page at the largest size within them, so that the grid and its
    // arithmetic stay bounded.
    static constexpr int maximumExtent = 1 << 19;
    static constexpr int maximumTilesPerSide = 128;

    // Reads the page's size from the page.
    PageItem(Model::Page* page, int index, DisplayMode displayMode = NormalDisplay,
             QGraphicsItem* parent = nullptr);
    // Lays the page out with `assumedSize` (points) without asking the page.
    PageItem(Model::Page* page, const QSizeF& assumedSize, int index,
             DisplayMode displayMode = NormalDisplay, QGraphicsItem* parent = nullptr);
    ~PageItem() override;

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option,
               QWidget* widget = nullptr) override;

    Model::Page* page() const { return m_page; }
    int index() const { return m_index; }
    // In points: the real size, or the assumed one until setPageSize.
    const QSizeF& pageSize() const { return m_size; }
    bool isPageSizeAssumed() const { return m_pageSizeAssumed; }
    // The real size of the page. A size other than the one laid out drops the page's pixmaps,
    // crop, text order and selection and prepares the geometry again.
    virtual void setPageSize(const QSizeF& size);
    DisplayMode displayMode() const { return m_displayMode; }
    const RenderParameters& renderParameters() const { return m_renderParameters; }
    // What the tiles render with: the view's parameters, with the zoom lowered where it would
    // take the page beyond the largest extent, or a thumbnail beyond the budget of one image.
    const RenderParameters& renderedParameters() const { return m_renderedParameters; }
    const QTransform& pageTransform() const { return m_transform; }
    const QTransform& normalizedTransform() const { return m_normalizedTransform; }
    const QRectF& uncroppedBoundingRect() const { return m_boundingRect; }
    // Fractions of the page; null until every tile has reported its crop rectangle.
    const QRectF& cropRect() const { return m_cropRect; }
    const QList<QRectF>& highlights() const { return m_highlights; }

    void setRenderParameters(const RenderParameters& renderParameters);
    // The size the page would take with these parameters, before zoom and device pixel ratio:
    // what the views divide by when they fit pages.
    QSizeF displayedSize(const RenderParameters& renderParameters) const;
    // In page points.
    void setHighlights(const QList<QRectF>& highlights);

    bool useTiling() const;
    void updateCropRect();

    // Starts the text job that builds the reading order, once; never for thumbnails.
    void startTextOrder();
    bool isTextOrderReady() const { return m_textOrderJob.isReady(); }

    // The page's characters in reading order, each the model's record unchanged; empty until the
    // order is ready, whose build a call starts. Kept for the page's size. Character indices below
    // index this list.
    const QList<Model::TextCharacter>& textLayout() const;
    int characterCount() const;
    // The character under `point` (item coordinates), or with `nearest` the nearest one on a line
    // close by; -1 when there is none.
    int characterIndexAt(const QPointF& point, bool nearest) const;

    // An inclusive range of character indices in either order, stored unchecked; a negative first
    // index means no selection.
    void setTextSelection(int from, int to);
    void clearTextSelection();
    bool hasTextSelection() const;
    int textSelectionFirst() const { return m_textSelection.first(); }
    int textSelectionLast() const { return m_textSelection.last(); }
    // Lines joined by line breaks, a blank line between paragraphs of one column.
    QString selectedText() const;

    // Starts the job that loads links, annotations and form fields, once; never for thumbnails.
    void startLoadInteractiveElements();
    RubberBandMode rubberBandMode() const { return m_rubberBandMode; }
    void setRubberBandMode(RubberBandMode mode);
    bool showsAnnotationOverlay() const { return !m_annotationOverlay.isEmpty(); }
    bool showsFormFieldOverlay() const { return !m_formFieldOverlay.isEmpty(); }
    // Whether a click at `point` (item coordinates) opens the editor of a form field.
    bool editsFormFieldAt(const QPointF& point) const { return formFieldAt(point) != nullptr; }
    // Follows the link under `point` (item coordinates) as a click on it does, by emitting
    // linkClicked; false when no link that leads anywhere lies there.
    bool followLinkAt(const QPointF& point, bool newTab);

signals:
    void cropRectChanged();
    // `page` is 1-based; `left` and `top` are page fractions, NaN to keep the position.
    void linkClicked(bool newTab, int page, qreal left = qQNaN(), qreal top = qQNaN());
    // A page of another file.
    void linkClicked(bool newTab, const QString& fileName, int page);
    // A URL or a file to launch.
    void linkClicked(const QString& url);
    void rubberBandStarted();
    void rubberBandFinished();
    // `rect` in page fractions.
    void zoomToSelection(int page, const QRectF& rect);
    // `pos` in page points.
    void openInSourceEditor(int page, const QPointF& pos);
    void wasModified();
    // Emitted once, from paint, by an item whose size is still assumed.
    void pageSizeWanted(int index);
    // The reading order has been built and is read from now on.
    void textOrderReady();

public slots:
    void refresh(bool keepObsoletePixmaps = false, bool dropCachedPixmaps = false);
    int startRender(bool prefetch = false);
    void cancelRender();
    // Cancels every tile's render by force, prefetching ones included, and does not wait: for an
    // owner that is about to drop the item or its document, so that Poppler lets go of the
    // document at once.
    void abortRender();

    void showAnnotationOverlay(zelmora::Model::Annotation* selectedAnnotation);
    void hideAnnotationOverlay(bool deleteLater = true);
    void updateAnnotationOverlay();
    void showFormFieldOverlay(zelmora::Model::FormField* selectedFormField);
    void hideFormFieldOverlay(bool deleteLater = true);
    void updateFormFieldOverlay();

    void onLoadInteractiveElementsFinished();

protected:
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

    void paintPage(QPainter* painter, const QRectF& exposedRect);
    void paintHighlights(QPainter* painter) const;
    void paintTextSelection(QPainter* painter) const;
    void paintOutlines(QPainter* painter) const;
    void paintRubberBand(QPainter* painter) const;

private:
    template<typename Element>
    using Overlay = QMap<Element*, QGraphicsProxyWidget*>;

    RenderParameters boundedParameters(const RenderParameters& renderParameters) const;
    void prepareGeometry();
    void prepareTiling();
    // The reading order, empty until ready; a call starts its build.
    const TextOrder& textOrder() const;
    void onTextOrderReady();
    // Makes the tiles of the prepared grid if there are none yet; never for an assumed size.
    void ensureTiles();

    // Whether the element job has finished and its lists were taken over.
    bool elementsLoaded() const;
    const Model::Link* linkAt(const QPointF& point) const;
    Model::Annotation* annotationAt(const QPointF& point) const;
    Model::FormField* formFieldAt(const QPointF& point) const;
    bool hitsText(const QPointF& point) const;
    // Reads the text under the rubber band on the pool and returns at once; the menu pops up at
    // `screenPos` over `widget` when the text has come (showCopyTextMenu).
    void copyTextMenu(const QPoint& screenPos, QWidget* widget);
    void showCopyTextMenu(const QString& text);
    void addAnnotationMenu(const QPoint& screenPos);
    void removeAnnotationMenu(Model::Annotation* annotation, const QPoint& screenPos);
    void linkMenu(const Model::Link* link, const QPoint& screenPos);

    template<typename Element>
    void addProxy(Overlay<Element>& overlay, void (PageItem::*hide)(bool), Element* element);
    template<typename Element>
    void showOverlay(Overlay<Element>& overlay, void (PageItem::*hide)(bool),
                     const QList<Element*>& elements, Element* selected);
    template<typename Element>
    void hideOverlay(Overlay<Element>& overlay, bool deleteLater);
    void setProxyGeometry(Model::Annotation* annotation, QGraphicsProxyWidget* proxy) const;
    void setProxyGeometry(Model::FormField* formField, QGraphicsProxyWidget* proxy) const;

    Model::Page* const m_page;
    QSizeF m_size;
    bool m_pageSizeAssumed = false;
    bool m_pageSizeWanted = false;
    QRectF m_cropRect;
    const int m_index;
    const DisplayMode m_displayMode;
    QList<QRectF> m_highlights;

    // Null until the element job starts; the lists are the job's until the item takes them over
    // once the job has finished.
    QFutureWatcher<void>* m_elementLoader = nullptr;
    std::shared_ptr<ElementLoad> m_elementLoad;
    bool m_elementsLoaded = false;
    QList<Model::Link*> m_links;
    QList<Model::Annotation*> m_annotations;
    QList<Model::FormField*> m_formFields;

    RubberBandMode m_rubberBandMode = ModifiersMode;
    // Item coordinates; null while no rubber band is drawn.
    QRectF m_rubberBand;

    Overlay<Model::Annotation> m_annotationOverlay;
    Overlay<Model::FormField> m_formFieldOverlay;

    const Settings* const m_settings;

    RenderParameters m_renderParameters = defaultRenderParameters();
    RenderParameters m_renderedParameters = defaultRenderParameters();
    QTransform m_transform;
    QTransform m_normalizedTransform;
    QRectF m_boundingRect;
    bool m_tilingForced = false;

    // A cache of the page's text, so even const queries may start its build.
    mutable TextOrderJob m_textOrderJob {m_page, m_index + 1};
    PageTextSelection m_textSelection;
    // The text under the last copy band, whose menu pops up where that band ended, over the widget
    // it was drawn in (null once that has gone). Made by the first copy band: most items, and every
    // thumbnail, never have one.
    std::unique_ptr<PageTextReader> m_bandTextReader;
    QPoint m_copyMenuPosition;
    QPointer<QWidget> m_copyMenuWidget;

    // Laid out over the bounding rectangle; its tiles are made on first need.
    TileGrid m_tileGrid {this};
};

} // namespace zelmora
