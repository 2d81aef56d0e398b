// The editors of annotations and form fields, laid over the page in proxy widgets.

#include "viewer/model/annotation.h"
#include "viewer/model/formfield.h"
#include "viewer/render/pageitem.h"
#include "viewer/render/settings.h"

#include <memory>
#include <utility>

#include <QGraphicsProxyWidget>
#include <QWidget>

namespace zelmora {

// The proxy is a child item, so it is drawn over the page and goes with the item. `hide` is the
// overlay's own hide method. It is called with true, so the proxy whose signal started it is
// deleted only later.
template<typename Element>
void PageItem::addProxy(Overlay<Element>& overlay, void (PageItem::*hide)(bool), Element* element)
{
    // An element without an editor gets no proxy, which would only cover it.
    QWidget* const widget = element->createWidget();
    if (widget == nullptr) {
        return;
    }
    auto* proxy = new QGraphicsProxyWidget(this);
    proxy->setWidget(widget);
    proxy->setAutoFillBackground(true);
    overlay.insert(element, proxy);
    setProxyGeometry(element, proxy);

    // An editor that hides itself closes the overlay.
    connect(proxy, &QGraphicsObject::visibleChanged, this, [this, proxy, hide]() {
        // Hiding any one editor closes every editor of its overlay. Showing a proxy again does
        // nothing here.
        if (!proxy->isVisible()) {
            (this->*hide)(true);
        }
    });
}

// Elements already in the overlay keep their proxy, so a repeated call only adds new editors.
// Focus goes to the selected element only if it got a proxy.
template<typename Element>
void PageItem::showOverlay(Overlay<Element>& overlay, void (PageItem::*hide)(bool),
                           const QList<Element*>& elements, Element* selected)
{
    for (Element* element : elements) {
        if (!overlay.contains(element)) {
            addProxy(overlay, hide, element);
        }
        if (element == selected && overlay.contains(element)) {
            overlay.value(element)->widget()->setFocus(Qt::OtherFocusReason);
        }
    }
}

template<typename Element>
void PageItem::hideOverlay(Overlay<Element>& overlay, bool deleteLater)
{
    // The overlay is emptied before any proxy goes, so a hide reached meanwhile finds it empty and
    // returns.
    const Overlay<Element> proxies = std::exchange(overlay, {});
    if (proxies.isEmpty()) {
        return;
    }
    for (QGraphicsProxyWidget* proxy : proxies) {
        // The proxy's signal must not reach this item while the proxy goes.
        disconnect(proxy, nullptr, this, nullptr);
        if (deleteLater) {
            proxy->deleteLater();
        } else {
            // The unique_ptr deletes the proxy, and its widget with it, as this branch ends.
            const std::unique_ptr<QGraphicsProxyWidget> owned(proxy);
        }
    }
    refresh(false, true);
}

void PageItem::showAnnotationOverlay(Model::Annotation* selectedAnnotation)
{
    // With the setting on, every annotation gets an editor. Otherwise only the selected one does,
    // after any open editor is deleted at once.
    if (m_settings->pageItem().annotationOverlay()) {
        showOverlay(m_annotationOverlay, &PageItem::hideAnnotationOverlay, m_annotations,
                    selectedAnnotation);
        return;
    }
    hideAnnotationOverlay(false);
    addProxy(m_annotationOverlay, &PageItem::hideAnnotationOverlay, selectedAnnotation);
    // value() is null when the annotation made no widget.
    if (QGraphicsProxyWidget* proxy = m_annotationOverlay.value(selectedAnnotation)) {
        proxy->widget()->setFocus(Qt::OtherFocusReason);
    }
}

void PageItem::hideAnnotationOverlay(bool deleteLater)
{
    hideOverlay(m_annotationOverlay, deleteLater);
}

void PageItem::updateAnnotationOverlay()
{
    for (auto it = m_annotationOverlay.cbegin(); it != m_annotationOverlay.cend(); ++it) {
        setProxyGeometry(it.key(), it.value());
    }
}

void PageItem::showFormFieldOverlay(Model::FormField* selectedFormField)
{
    if (m_settings->pageItem().formFieldOverlay()) {
        showOverlay(m_formFieldOverlay, &PageItem::hideFormFieldOverlay, m_formFields,
                    selectedFormField);
        return;
    }
    hideFormFieldOverlay(false);
    addProxy(m_formFieldOverlay, &PageItem::hideFormFieldOverlay, selectedFormField);
    if (QGraphicsProxyWidget* proxy = m_formFieldOverlay.value(selectedFormField)) {
        proxy->widget()->setFocus(Qt::OtherFocusReason);
    }
}

void PageItem::hideFormFieldOverlay(bool deleteLater)
{
    hideOverlay(m_formFieldOverlay, deleteLater);
}

void PageItem::updateFormFieldOverlay()
{
    for (auto it = m_formFieldOverlay.cbegin(); it != m_formFieldOverlay.cend(); ++it) {
        setProxyGeometry(it.key(), it.value());
    }
}

// Centres the preferred size on the annotation, at least 2 inside the page's top and left. A
// 200x100 editor centred at (50, 300) on a page spanning 0..600 gets left max(2, -50) = 2, top
// 250, width min(596, 200) = 200.
void PageItem::setProxyGeometry(Model::Annotation* annotation, QGraphicsProxyWidget* proxy) const
{
    const QPointF centre = m_normalizedTransform.map(annotation->boundary().center());
    const QSizeF preferred = proxy->preferredSize();
    const QRectF& page = m_boundingRect;

    const qreal left = qMax(page.left() + 2.0, centre.x() - preferred.width() / 2.0);
    const qreal top = qMax(page.top() + 2.0, centre.y() - preferred.height() / 2.0);
    const qreal width = qMin(page.right() - 2.0 - left, preferred.width());
    const qreal height = qMin(page.bottom() - 2.0 - top, preferred.height());
    proxy->setGeometry(QRectF(left, top, width, height));
}

void PageItem::setProxyGeometry(Model::FormField* formField, QGraphicsProxyWidget* proxy) const
{
    QRectF rect = m_normalizedTransform.mapRect(formField->boundary());
    qreal angle = 0.0;
    // The proxy turns about its top-left corner, so the origin moves to the corner the turned
    // widget starts from, and quarter turns swap the sides. At 90°, a field at (100, 50), 20 wide
    // and 80 high, gets its origin at (120, 50) and a size of 80 by 20, and turned it covers the
    // same area.
    switch (m_renderParameters.rotation()) {
    case Rotation90:
        angle = 90.0;
        rect = QRectF(rect.x() + rect.width(), rect.y(), rect.height(), rect.width());
        break;
    case Rotation180:
        angle = 180.0;
        rect = QRectF(rect.x() + rect.width(), rect.y() + rect.height(), rect.width(),
                      rect.height());
        break;
    case Rotation270:
        angle = 270.0;
        rect = QRectF(rect.x(), rect.y() + rect.height(), rect.height(), rect.width());
        break;
    default:
        break;
    }
    // Only the size is divided by the scale. The proxy scales about its origin, so once scaled it
    // spans the field plus a margin, while the origin stays in the item's coordinates.
    const qreal scale = m_renderedParameters.scaleFactor();
    proxy->setRotation(angle);
    proxy->setScale(scale);
    proxy->setGeometry(QRectF(rect.x() - 2.0, rect.y() - 2.0, rect.width() / scale + 2.0,
                              rect.height() / scale + 2.0));
}

} // namespace zelmora
