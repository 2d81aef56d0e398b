// The page item's interactive side: loading links, annotations and form fields, hover cursors
// and tool tips, clicks on links, rubber bands and the outlines of links and form fields.

#include "common/workpool.h"
#include "viewer/model/annotation.h"
#include "viewer/model/formfield.h"
#include "viewer/model/link.h"
#include "viewer/model/page.h"
#include "viewer/render/elementload.h"
#include "viewer/render/pageitem.h"
#include "viewer/render/settings.h"

#include <QCursor>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QToolTip>
#include <QWidget>
#include <QtConcurrent>

namespace zelmora {

namespace {

// A modifier setting may name mouse buttons as well as keys.
bool matches(Qt::KeyboardModifiers setting, const QGraphicsSceneMouseEvent* event)
{
    // True when the setting is not empty and either equals the event's modifiers exactly or shares
    // a bit with the buttons held. For example, Qt::ControlModifier matches Ctrl alone but not
    // Ctrl+Shift, and an empty setting matches nothing, so an unset action never fires.
    const int bits = setting.toInt();
    return bits != 0 && (setting == event->modifiers() || (bits & int(event->buttons())) != 0);
}

// A hover event may carry no widget, and then there is no view cursor to reset.
void unsetWidgetCursor(QWidget* widget)
{
    if (widget != nullptr) {
        widget->unsetCursor();
    }
}

} // namespace

void PageItem::startLoadInteractiveElements()
{
    // A watcher that is not null marks the job as started, and nothing here resets it, so the load
    // runs at most once per item.
    if (m_displayMode == ThumbnailDisplay || m_elementLoader != nullptr) {
        return;
    }
    // A presentation reads links alone: `withEditables` is false for it.
    m_elementLoad = std::make_shared<ElementLoad>(m_page, m_displayMode != PresentationDisplay);
    // The task captures the shared load, not the item, so the load and its document hold outlive
    // an item deleted mid-job. thread() is read here, on the GUI thread, as the target for the
    // elements.
    m_elementLoader = new QFutureWatcher<void>(this);
    connect(m_elementLoader, &QFutureWatcher<void>::finished, this,
            &PageItem::onLoadInteractiveElementsFinished);
    // Priority 0, below every render task, so that the page shows before its links.
    m_elementLoader->setFuture(
        QtConcurrent::task([load = m_elementLoad, thread = thread()]() { load->run(thread); })
            .onThreadPool(*workPool())
            .withPriority(0)
            .spawn());
}

bool PageItem::elementsLoaded() const
{
    return m_elementsLoaded;
}

void PageItem::onLoadInteractiveElementsFinished()
{
    // take() yields nothing while the load has not marked its elements read, for example for a job
    // dropped before it ran; the item then simply has no elements.
    if (!m_elementsLoaded && m_elementLoad->take(m_links, m_annotations, m_formFields)) {
        m_elementsLoaded = true;
        // Connected only once the lists are the item's, so edits made in the overlays reach the
        // view through wasModified.
        for (Model::Annotation* annotation : std::as_const(m_annotations)) {
            connect(annotation, &Model::Annotation::wasModified, this, &PageItem::wasModified);
        }
        for (Model::FormField* formField : std::as_const(m_formFields)) {
            connect(formField, &Model::FormField::wasModified, this, &PageItem::wasModified);
        }
    }
    // Repaints in any case, so that link and form field outlines show once loaded.
    update();
}

void PageItem::setRubberBandMode(RubberBandMode mode)
{
    // Values outside the enum, NumberOfRubberBandModes itself included, and the present mode are
    // ignored.
    if (mode < ModifiersMode || mode >= NumberOfRubberBandModes || mode == m_rubberBandMode) {
        return;
    }
    m_rubberBandMode = mode;
    if (mode == ModifiersMode) {
        unsetCursor();
    } else {
        setCursor(Qt::CrossCursor);
    }
}

const Model::Link* PageItem::linkAt(const QPointF& point) const
{
    if (!elementsLoaded()) {
        return nullptr;
    }
    // The first link in list order whose boundary path, mapped from page fractions into item
    // coordinates, contains the point and leads somewhere wins.
    for (const Model::Link* link : m_links) {
        if (!m_normalizedTransform.map(link->boundary).contains(point)) {
            continue;
        }
        // In a presentation only links within the document lead anywhere.
        if (link->page != -1
            && (link->urlOrFileName.isNull() || m_displayMode != PresentationDisplay)) {
            // A page and no file name: a jump within this document, followed in every display
            // mode.
            return link;
        }
        // A URL or file name only, with page -1: opened outside, never in a presentation. A link
        // with page -1 and no name leads nowhere and lets a later link win.
        if (!link->urlOrFileName.isNull() && m_displayMode != PresentationDisplay) {
            return link;
        }
    }
    return nullptr;
}

bool PageItem::followLinkAt(const QPointF& point, bool newTab)
{
    const Model::Link* link = linkAt(point);
    if (link == nullptr) {
        return false;
    }
    // Drops the pointing hand that hovering set.
    unsetCursor();
    // The three cases of linkAt pick the three linkClicked signals: a URL to open, a page here, or
    // a page of another file.
    if (link->page == -1) {
        emit linkClicked(link->urlOrFileName);
    } else if (link->urlOrFileName.isNull()) {
        emit linkClicked(newTab, link->page, link->left, link->top);
    } else {
        emit linkClicked(newTab, link->urlOrFileName, link->page);
    }
    return true;
}

Model::Annotation* PageItem::annotationAt(const QPointF& point) const
{
    if (!elementsLoaded()) {
        return nullptr;
    }
    for (Model::Annotation* annotation : m_annotations) {
        // mapRect gives the bounding box after rotation; the first annotation in list order wins
        // where several overlap.
        if (m_normalizedTransform.mapRect(annotation->boundary()).contains(point)) {
            return annotation;
        }
    }
    return nullptr;
}

Model::FormField* PageItem::formFieldAt(const QPointF& point) const
{
    if (!elementsLoaded()) {
        return nullptr;
    }
    for (Model::FormField* formField : m_formFields) {
        if (m_normalizedTransform.mapRect(formField->boundary()).contains(point)) {
            return formField;
        }
    }
    return nullptr;
}

void PageItem::hoverEnterEvent(QGraphicsSceneHoverEvent*)
{
    // A presentation shows no text cursor and selects nothing.
    if (m_displayMode == NormalDisplay) {
        // Builds the reading order on first entry only; startTextOrder does nothing once started.
        startTextOrder();
    }
}

void PageItem::hoverMoveEvent(QGraphicsSceneHoverEvent* event)
{
    // An active band mode or any held modifier suppresses hover feedback, so the cross cursor of a
    // band mode stays.
    if (m_rubberBandMode != ModifiersMode || event->modifiers() != Qt::NoModifier) {
        return;
    }
    const QPointF position = event->pos();

    // Precedence: link, then (outside presentations) annotation, form field and text.
    if (const Model::Link* link = linkAt(position)) {
        setCursor(Qt::PointingHandCursor);
        if (link->page != -1) {
            QToolTip::showText(
                event->screenPos(),
                link->urlOrFileName.isNull()
                    ? tr("Go to page %1.").arg(link->page)
                    : tr("Go to page %1 of file '%2'.").arg(link->page).arg(link->urlOrFileName));
        } else {
            QToolTip::showText(event->screenPos(), tr("Open '%1'.").arg(link->urlOrFileName));
        }
        return;
    }

    // In a presentation only links give feedback.
    if (m_displayMode == PresentationDisplay) {
        unsetCursor();
        QToolTip::hideText();
        return;
    }

    if (const Model::Annotation* annotation = annotationAt(position)) {
        setCursor(Qt::PointingHandCursor);
        QToolTip::showText(event->screenPos(), annotation->contents());
        return;
    }
    if (const Model::FormField* formField = formFieldAt(position)) {
        setCursor(Qt::PointingHandCursor);
        QToolTip::showText(event->screenPos(), tr("Edit form field '%1'.").arg(formField->name()));
        return;
    }

    // False until the reading order is ready, so early hovers show the plain cursor.
    if (hitsText(position)) {
        setCursor(Qt::IBeamCursor);
        // The view's cursor is set as well; it is reset over plain page areas and in
        // hoverLeaveEvent.
        if (event->widget() != nullptr) {
            event->widget()->setCursor(Qt::IBeamCursor);
        }
        QToolTip::hideText();
        return;
    }

    unsetCursor();
    unsetWidgetCursor(event->widget());
    QToolTip::hideText();
}

void PageItem::hoverLeaveEvent(QGraphicsSceneHoverEvent* event)
{
    unsetWidgetCursor(event->widget());
}

void PageItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    const Settings::PageItemSection& settings = m_settings->pageItem();
    const bool copy = matches(settings.copyToClipboardModifiers(), event);
    const bool add = matches(settings.addAnnotationModifiers(), event);
    const bool zoom = matches(settings.zoomToSelectionModifiers(), event);
    const bool source = matches(settings.openInSourceEditorModifiers(), event);
    const Qt::MouseButton button = event->button();
    const QPointF position = event->pos();
    const bool presentation = m_displayMode == PresentationDisplay;

    // A band starts from modifiers only in ModifiersMode; when several match, copy wins over add,
    // and add over zoom.
    if ((copy || add || zoom) && button == Qt::LeftButton && !presentation
        && m_rubberBandMode == ModifiersMode) {
        setCursor(Qt::CrossCursor);
        m_rubberBandMode = copy ? CopyToClipboardMode
            : add               ? AddAnnotationMode
                                : ZoomToSelectionMode;
    }

    if (m_rubberBandMode != ModifiersMode) {
        // A null rectangle at the press point, grown by mouseMoveEvent; a null band means none is
        // drawn.
        m_rubberBand = QRectF(position, QSizeF());
        emit rubberBandStarted();
        update();
        event->accept();
        return;
    }

    // The inverse page transform turns the item position into page points.
    if (source && button == Qt::LeftButton && !presentation) {
        emit openInSourceEditor(m_index + 1, m_transform.inverted().map(position));
        event->accept();
        return;
    }

    // Links, annotations and form fields react only to clicks without modifiers; a middle click
    // opens a link in a new tab.
    if (event->modifiers() == Qt::NoModifier) {
        if (button == Qt::LeftButton || button == Qt::MiddleButton) {
            if (followLinkAt(position, button == Qt::MiddleButton)) {
                event->accept();
                return;
            }
        }
        if (button == Qt::LeftButton && !presentation) {
            if (Model::Annotation* annotation = annotationAt(position)) {
                unsetCursor();
                showAnnotationOverlay(annotation);
                event->accept();
                return;
            }
            // A left click elsewhere closes an open annotation editor before the form fields are
            // tested, so clicking a form field closes it too.
            hideAnnotationOverlay();

            if (Model::FormField* formField = formFieldAt(position)) {
                unsetCursor();
                showFormFieldOverlay(formField);
                event->accept();
                return;
            }
            hideFormFieldOverlay();
        }
    }
    // Ignored, so the item does not grab the mouse and the scene passes the event on.
    event->ignore();
}

void PageItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    // Moves beyond the uncropped bounding rectangle leave the band as it was, so it never reaches
    // past the page.
    if (m_rubberBand.isNull() || !m_boundingRect.contains(event->pos())) {
        event->ignore();
        return;
    }
    QRectF rubberBand = m_rubberBand;
    rubberBand.setBottomRight(event->pos());
    // A band dragged back onto its corner, say 0×0, is not taken, as a null band would end it.
    if (!rubberBand.isNull()) {
        m_rubberBand = rubberBand;
        update();
    }
    event->accept();
}

void PageItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (m_rubberBand.isNull()) {
        event->ignore();
        return;
    }
    unsetCursor();
    // A drag up or to the left gives a negative size; normalising makes it positive before it is
    // used.
    m_rubberBand = m_rubberBand.normalized();

    // The annotation menu runs an event loop of its own, in which the view may delete this item (a
    // reload). The copy menu only starts reading the text and shows later.
    const QPointer<PageItem> self(this);
    switch (m_rubberBandMode) {
    case CopyToClipboardMode:
        copyTextMenu(event->screenPos(), event->widget());
        break;
    case AddAnnotationMode:
        addAnnotationMenu(event->screenPos());
        break;
    case ZoomToSelectionMode:
        // The inverse normalised transform turns the band into page fractions.
        emit zoomToSelection(m_index + 1, m_normalizedTransform.inverted().mapRect(m_rubberBand));
        break;
    default:
        break;
    }
    // The annotation menu may have deleted this item; no member may be touched then.
    if (self.isNull()) {
        return;
    }

    // Each band ends in ModifiersMode, so a mode set by setRubberBandMode serves one band only.
    m_rubberBandMode = ModifiersMode;
    m_rubberBand = QRectF();
    emit rubberBandFinished();
    update();
    event->accept();
}

void PageItem::paintOutlines(QPainter* painter) const
{
    // Nothing is outlined before the job's lists are taken over.
    if (m_displayMode == PresentationDisplay || !elementsLoaded()) {
        return;
    }
    const Settings::PageItemSection& settings = m_settings->pageItem();
    if (settings.decorateLinks() && !m_links.isEmpty()) {
        painter->save();
        // Link boundaries lie in page fractions; the cosmetic pen, width 0, stays one pixel wide
        // at any zoom.
        painter->setTransform(m_normalizedTransform, true);
        painter->setPen(QPen(QBrush(Qt::red), 0.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter->setBrush(Qt::NoBrush);
        for (const Model::Link* link : m_links) {
            painter->drawPath(link->boundary);
        }
        painter->restore();
    }
    if (settings.decorateFormFields() && !m_formFields.isEmpty()) {
        painter->save();
        painter->setTransform(m_normalizedTransform, true);
        painter->setPen(QPen(QBrush(Qt::blue), 0.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter->setBrush(Qt::NoBrush);
        for (const Model::FormField* formField : m_formFields) {
            painter->drawRect(formField->boundary());
        }
        painter->restore();
    }
}

void PageItem::paintRubberBand(QPainter* painter) const
{
    if (m_rubberBand.isNull()) {
        return;
    }
    painter->save();
    painter->setPen(QPen(QBrush(Qt::white), 0.0, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin));
    painter->setBrush(Qt::NoBrush);
    // White in difference mode inverts what lies beneath, so the dashes show on light and dark
    // pages alike.
    painter->setCompositionMode(QPainter::CompositionMode_Difference);
    painter->drawRect(m_rubberBand);
    painter->restore();
}

} // namespace zelmora
