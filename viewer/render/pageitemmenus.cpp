// The page item's menus: what a rubber band copies or annotates, and the context menus of links
// and annotations. All but the copy menu run an event loop of their own, in which the view may
// delete the item; the copy menu pops up on its own once the band's text has been read.

#include "viewer/model/annotation.h"
#include "viewer/model/link.h"
#include "viewer/model/page.h"
#include "viewer/render/pageitem.h"
#include "viewer/render/pagetextreader.h"
#include "viewer/render/settings.h"

#include <memory>

#include <QApplication>
#include <QClipboard>
#include <QGraphicsSceneContextMenuEvent>
#include <QMenu>
#include <QPointer>

namespace zelmora {

// Poppler lays out the whole page for the text of a rectangle, which takes seconds on a hostile
// page, so the text is read on the pool and the menu pops up once it has come. Nothing waits for it
// meanwhile: the release that drew the band has returned long before, and the view may close,
// reload or quit the program in between, which its own destruction or the item's takes care of.
void PageItem::copyTextMenu(const QPoint& screenPos, QWidget* widget)
{
    if (!m_bandTextReader) {
        m_bandTextReader = std::make_unique<PageTextReader>(m_page);
        connect(m_bandTextReader.get(), &PageTextReader::textRead, this,
                &PageItem::showCopyTextMenu);
    }
    m_copyMenuPosition = screenPos;
    m_copyMenuWidget = widget;
    m_bandTextReader->read(m_transform.inverted().mapRect(m_rubberBand));
}

void PageItem::showCopyTextMenu(const QString& text)
{
    // A view no longer shown, another tab having come to the front meanwhile, gets no menu: it
    // would pop up over that tab. The band can be drawn again.
    QWidget* const parent = m_copyMenuWidget.data();
    if (parent == nullptr || !parent->isVisible()) {
        return;
    }
    QClipboard* clipboard = QApplication::clipboard();

    // The menu holds only the text: it may stay open when the item goes (a reload), and it goes
    // with the view it pops up over.
    auto* const menu = new QMenu(parent);
    connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
    QAction* copyAction = menu->addAction(tr("Copy &text"));
    QAction* selectAction = menu->addAction(tr("&Select text"));
    copyAction->setVisible(!text.isEmpty());
    selectAction->setVisible(!text.isEmpty() && clipboard->supportsSelection());
    connect(copyAction, &QAction::triggered, menu,
            [text]() { QApplication::clipboard()->setText(text, QClipboard::Clipboard); });
    connect(selectAction, &QAction::triggered, menu,
            [text]() { QApplication::clipboard()->setText(text, QClipboard::Selection); });
    menu->popup(m_copyMenuPosition);
}

void PageItem::addAnnotationMenu(const QPoint& screenPos)
{
    if (!m_page->canAddAndRemoveAnnotations()) {
        return;
    }
    QMenu menu;
    const QAction* textAction = menu.addAction(tr("Add &text"));
    const QAction* highlightAction = menu.addAction(tr("Add &highlight"));
    const QPointer<PageItem> self(this);
    const QAction* chosen = menu.exec(screenPos);
    if (self.isNull()) {
        return;
    }

    QRectF boundary = m_normalizedTransform.inverted().mapRect(m_rubberBand);
    const QColor color = m_settings->pageItem().annotationColor();
    Model::Annotation* annotation = nullptr;
    if (chosen == textAction) {
        boundary.setWidth(24.0 / m_size.width());
        boundary.setHeight(24.0 / m_size.height());
        annotation = m_page->addTextAnnotation(boundary, color);
    } else if (chosen == highlightAction) {
        annotation = m_page->addHighlightAnnotation(boundary, color);
    }
    if (annotation == nullptr) {
        return;
    }
    m_annotations.append(annotation);
    connect(annotation, &Model::Annotation::wasModified, this, &PageItem::wasModified);
    refresh(false, true);
    emit wasModified();
    if (chosen == textAction) {
        showAnnotationOverlay(annotation);
    }
}

void PageItem::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    const Settings::PageItemSection& settings = m_settings->pageItem();
    const int rightButton = int(Qt::RightButton);
    if (event->reason() == QGraphicsSceneContextMenuEvent::Mouse
        && ((settings.copyToClipboardModifiers().toInt() & rightButton) != 0
            || (settings.addAnnotationModifiers().toInt() & rightButton) != 0)) {
        event->accept();
        return;
    }
    if (m_displayMode == PresentationDisplay) {
        event->ignore();
        return;
    }

    if (const Model::Link* link = linkAt(event->pos())) {
        unsetCursor();
        if (link->page == -1) {
            linkMenu(link, event->screenPos());
        }
        event->accept();
        return;
    }
    if (Model::Annotation* annotation = annotationAt(event->pos())) {
        unsetCursor();
        if (m_page->canAddAndRemoveAnnotations()) {
            removeAnnotationMenu(annotation, event->screenPos());
        }
        event->accept();
        return;
    }
    event->ignore();
}

void PageItem::linkMenu(const Model::Link* link, const QPoint& screenPos)
{
    QClipboard* clipboard = QApplication::clipboard();
    QMenu menu;
    const QAction* copyAction = menu.addAction(tr("&Copy link address"));
    QAction* selectAction = menu.addAction(tr("&Select link address"));
    selectAction->setVisible(clipboard->supportsSelection());

    // The link may go while the menu runs its own event loop; copy what is needed first.
    const QString address = link->urlOrFileName;
    const QAction* chosen = menu.exec(screenPos);
    if (chosen == copyAction) {
        clipboard->setText(address, QClipboard::Clipboard);
    } else if (chosen == selectAction) {
        clipboard->setText(address, QClipboard::Selection);
    }
}

void PageItem::removeAnnotationMenu(Model::Annotation* annotation, const QPoint& screenPos)
{
    QMenu menu;
    const QAction* removeAction = menu.addAction(tr("&Remove annotation"));
    const QPointer<PageItem> self(this);
    if (menu.exec(screenPos) != removeAction || self.isNull()
        || !m_annotations.contains(annotation)) {
        return;
    }
    // Its editor goes with it: the overlay places its editors by their annotations.
    if (m_annotationOverlay.contains(annotation)) {
        hideAnnotationOverlay();
    }
    m_annotations.removeOne(annotation);
    m_page->removeAnnotation(annotation);
    annotation->deleteLater();
    refresh(false, true);
    emit wasModified();
}

} // namespace zelmora
