// The page item's menus: what a rubber band copies or annotates, and the context menus of links
// and annotations. Each runs an event loop of its own, in which the view may delete the item.

#include "viewer/model/annotation.h"
#include "viewer/model/link.h"
#include "viewer/model/page.h"
#include "viewer/render/pageitem.h"
#include "viewer/render/settings.h"

#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QGraphicsSceneContextMenuEvent>
#include <QMenu>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent>

namespace zelmora {

QString PageItem::readText(const QRectF& rect)
{
    if (m_textReader != nullptr) {
        return QString();
    }
    const Model::Page* const page = m_page;
    auto* const reader = new QFutureWatcher<QString>(this);
    m_textReader = reader;
    QEventLoop loop;
    connect(reader, &QFutureWatcher<QString>::finished, &loop, &QEventLoop::quit);
    connect(reader, &QObject::destroyed, &loop, &QEventLoop::quit);
    // Above every render: a person waits for it.
    reader->setFuture(QtConcurrent::task([page, rect]() { return page->text(rect); })
                          .onThreadPool(*QThreadPool::globalInstance())
                          .withPriority(3)
                          .spawn());
    const QPointer<PageItem> self(this);
    loop.exec();
    if (self.isNull()) {
        return QString();
    }
    m_textReader = nullptr;
    const QString text = reader->future().resultCount() > 0 ? reader->result() : QString();
    delete reader;
    return text;
}

// Poppler lays out the whole page for the text of a rectangle, which takes seconds on a hostile
// page, so the text is read off the GUI thread before the menu shows.
void PageItem::copyTextMenu(const QPoint& screenPos)
{
    const QPointer<PageItem> self(this);
    const QString text = readText(m_transform.inverted().mapRect(m_rubberBand));
    if (self.isNull()) {
        return;
    }
    QClipboard* clipboard = QApplication::clipboard();

    QMenu menu;
    QAction* copyAction = menu.addAction(tr("Copy &text"));
    QAction* selectAction = menu.addAction(tr("&Select text"));
    copyAction->setVisible(!text.isEmpty());
    selectAction->setVisible(!text.isEmpty() && clipboard->supportsSelection());

    const QAction* chosen = menu.exec(screenPos);
    if (chosen == copyAction) {
        clipboard->setText(text, QClipboard::Clipboard);
    } else if (chosen == selectAction) {
        clipboard->setText(text, QClipboard::Selection);
    }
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
