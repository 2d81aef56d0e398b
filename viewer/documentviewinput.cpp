// The document view's input: navigation keys through the configurable shortcuts, the wheel with
// its modifiers, the mouse's back and forward buttons, text selection across pages, copying, the
// context menu and the links the page items report.

#include "common/messagebox.h"
#include "viewer/documentlayout.h"
#include "viewer/documentview.h"
#include "viewer/render/pageitem.h"
#include "viewer/render/settings.h"
#include "viewer/shortcuthandler.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QDir>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QScrollBar>
#include <QUrl>

namespace zelmora {

namespace {

constexpr int autoScrollMargin = 32;
constexpr int autoScrollStep = 24;

// A modifier setting may name mouse buttons as well as keys.
bool matches(Qt::KeyboardModifiers setting, Qt::KeyboardModifiers modifiers,
             Qt::MouseButtons buttons)
{
    const int bits = setting.toInt();
    return bits != 0 && (setting == modifiers || (bits & int(buttons)) != 0);
}

// Rows, not pages: in the two-page layouts either page of a row may be the current one.
bool inFirstRow(const DocumentLayout& layout, int page)
{
    return layout.leftIndex(page - 1) == layout.leftIndex(0);
}

bool inLastRow(const DocumentLayout& layout, int page, int count)
{
    return layout.leftIndex(page - 1) == layout.leftIndex(count - 1);
}

bool isNavigationKey(int key)
{
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        return false;
    }
}

} // namespace

void DocumentView::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy) && m_textSelection.hasSelection()) {
        copySelectedText();
        event->accept();
        return;
    }
    // An open editor over a page gets every key.
    for (const PageItem* item : std::as_const(m_pageItems)) {
        if (item->showsAnnotationOverlay() || item->showsFormFieldOverlay()) {
            QGraphicsView::keyPressEvent(event);
            return;
        }
    }
    const int key = mappedNavigationKey(event);
    if (key == 0) {
        if (isNavigationKey(event->key())) {
            event->ignore();
        } else {
            QGraphicsView::keyPressEvent(event);
        }
        return;
    }

    QScrollBar* vertical = verticalScrollBar();
    if (!m_continuousMode) {
        if (key == Qt::Key_PageUp && vertical->value() == vertical->minimum()
            && !inFirstRow(*m_layout, m_currentPage)) {
            previousPage();
            vertical->setValue(vertical->maximum());
            event->accept();
            return;
        }
        if (key == Qt::Key_PageDown && vertical->value() == vertical->maximum()
            && !inLastRow(*m_layout, m_currentPage, numberOfPages())) {
            nextPage();
            vertical->setValue(vertical->minimum());
            event->accept();
            return;
        }
    }

    const bool noVerticalRange = vertical->minimum() == vertical->maximum();
    const bool horizontalHidden = !horizontalScrollBar()->isVisible();
    if (((key == Qt::Key_Up || key == Qt::Key_Down) && noVerticalRange)
        || ((key == Qt::Key_Left || key == Qt::Key_Right) && horizontalHidden)) {
        if (key == Qt::Key_Up || key == Qt::Key_Left) {
            jumpToPage(m_layout->previousPage(m_currentPage));
        } else {
            nextPage();
        }
        event->accept();
        return;
    }

    QKeyEvent mapped(event->type(), key, Qt::NoModifier, event->text(), event->isAutoRepeat(),
                     ushort(event->count()));
    QGraphicsView::keyPressEvent(&mapped);
}

int DocumentView::mappedNavigationKey(const QKeyEvent* event) const
{
    const QKeySequence sequence(event->keyCombination());
    const ShortcutHandler* shortcuts = ShortcutHandler::instance();
    const std::pair<bool (ShortcutHandler::*)(const QKeySequence&) const, int> mappings[] = {
        {&ShortcutHandler::matchesSkipBackward, Qt::Key_PageUp},
        {&ShortcutHandler::matchesSkipForward, Qt::Key_PageDown},
        {&ShortcutHandler::matchesMoveUp, Qt::Key_Up},
        {&ShortcutHandler::matchesMoveDown, Qt::Key_Down},
        {&ShortcutHandler::matchesMoveLeft, Qt::Key_Left},
        {&ShortcutHandler::matchesMoveRight, Qt::Key_Right},
    };
    for (const auto& [matchesAction, key] : mappings) {
        if ((shortcuts->*matchesAction)(sequence)) {
            return key;
        }
    }
    return 0;
}

void DocumentView::wheelEvent(QWheelEvent* event)
{
    const Settings::DocumentViewSection& settings = m_settings->documentView();
    const int delta = event->angleDelta().y() - event->angleDelta().x();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const Qt::MouseButtons buttons = event->buttons();

    if (matches(settings.zoomModifiers(), modifiers, buttons)) {
        if (delta > 0) {
            zoomIn();
        } else {
            zoomOut();
        }
        event->accept();
        return;
    }
    if (matches(settings.rotateModifiers(), modifiers, buttons)) {
        if (delta <= 0) {
            rotateRight();
        } else {
            rotateLeft();
        }
        event->accept();
        return;
    }
    if (matches(settings.scrollModifiers(), modifiers, buttons)) {
        // Qt widgets scroll sideways only for a horizontal delta. Some platforms turn an Alt
        // wheel sideways before the view sees it, others never do, and none does so for another
        // modifier; so a mostly vertical turn is made horizontal here.
        QPoint angleDelta = event->angleDelta();
        QPoint pixelDelta = event->pixelDelta();
        if (qAbs(angleDelta.y()) > qAbs(angleDelta.x())) {
            angleDelta = angleDelta.transposed();
            pixelDelta = pixelDelta.transposed();
        }
        QWheelEvent horizontal(event->position(), event->globalPosition(), pixelDelta, angleDelta,
                               buttons, Qt::AltModifier, Qt::NoScrollPhase, false,
                               Qt::MouseEventNotSynthesized,
                               QPointingDevice::primaryPointingDevice());
        QGraphicsView::wheelEvent(&horizontal);
        event->accept();
        return;
    }

    if (modifiers == Qt::NoModifier && !m_continuousMode) {
        QScrollBar* vertical = verticalScrollBar();
        if (delta > 0 && vertical->value() == vertical->minimum()
            && !inFirstRow(*m_layout, m_currentPage)) {
            previousPage();
            vertical->setValue(vertical->maximum());
            event->accept();
            return;
        }
        if (delta < 0 && vertical->value() == vertical->maximum()
            && !inLastRow(*m_layout, m_currentPage, numberOfPages())) {
            nextPage();
            vertical->setValue(vertical->minimum());
            event->accept();
            return;
        }
    }
    QGraphicsView::wheelEvent(event);
}

void DocumentView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::BackButton) {
        event->accept();
        jumpBackward();
        return;
    }
    if (event->button() == Qt::ForwardButton) {
        event->accept();
        jumpForward();
        return;
    }
    // A copy still waiting, or a press still held, belongs to the selection that a left press
    // replaces.
    if (event->button() == Qt::LeftButton) {
        m_copyAwaitsText = false;
        m_selectionPress.settle();
    }
    if (event->button() == Qt::LeftButton && event->modifiers() == Qt::NoModifier) {
        const QPointF scenePos = mapToScene(event->position().toPoint());
        // The pointer may reach a page just before the press, and the page's reading order comes
        // from the pool shortly after: until then the press cannot tell text from paper.
        const bool selecting = m_textSelection.begin(scenePos);
        if (selecting || m_textSelection.awaitsTextAt(scenePos)) {
            m_selectionPress = SelectionPress(*event, scenePos, !selecting);
            event->accept();
            return;
        }
    }
    QGraphicsView::mousePressEvent(event);
}

void DocumentView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint position = event->position().toPoint();
    if (m_selectionPress.isHeld() && !m_selectionPress.isReleased()) {
        m_selectionPress.move(position);
        event->accept();
        return;
    }
    if (!m_textSelection.isSelecting()) {
        QGraphicsView::mouseMoveEvent(event);
        return;
    }

    m_selectionPress.move(position);
    QScrollBar* vertical = verticalScrollBar();
    if (position.y() < autoScrollMargin) {
        vertical->setValue(vertical->value() - autoScrollStep);
    } else if (position.y() > viewport()->height() - autoScrollMargin) {
        vertical->setValue(vertical->value() + autoScrollStep);
    }

    m_textSelection.extend(mapToScene(position));
    event->accept();
}

void DocumentView::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_selectionPress.isHeld() && !m_selectionPress.isReleased()
        && event->button() == Qt::LeftButton) {
        m_selectionPress.release(event->position().toPoint());
        event->accept();
        // A click selects nothing worth waiting for: it goes on at once as a press beside the
        // text would, which follows a link there too. A drag waits for the order.
        if (!m_selectionPress.isDragged()) {
            handOnHeldPress();
        }
        return;
    }
    if (m_textSelection.isSelecting() && event->button() == Qt::LeftButton) {
        m_textSelection.finish();
        event->accept();
        // Nearly every point of a link set in text lies on a character, so a click that did not
        // drag follows the link there rather than selecting one character.
        if (!m_selectionPress.isDragged()) {
            const QPointF& scenePos = m_selectionPress.scenePosition();
            PageItem* item = m_textSelection.pageItemAt(scenePos);
            if (item != nullptr && item->followLinkAt(item->mapFromScene(scenePos), false)) {
                m_textSelection.clear();
            }
        }
        return;
    }
    QGraphicsView::mouseReleaseEvent(event);
}

void DocumentView::settleHeldPress()
{
    const QPointF scenePos = m_selectionPress.scenePosition();
    if (!m_selectionPress.isHeld() || m_textSelection.awaitsTextAt(scenePos)) {
        return;
    }
    if (m_textSelection.begin(scenePos)) {
        m_selectionPress.settle();
        m_textSelection.extend(mapToScene(m_selectionPress.pointer()));
        if (m_selectionPress.isReleased()) {
            m_textSelection.finish();
        }
    } else {
        handOnHeldPress();
    }
}

void DocumentView::handOnHeldPress()
{
    m_selectionPress.settle();
    const QPoint position = m_selectionPress.position();
    QMouseEvent press(QEvent::MouseButtonPress, position, m_selectionPress.globalPosition(position),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QGraphicsView::mousePressEvent(&press);
    const QPoint pointer = m_selectionPress.pointer();
    const QPointF globalPointer = m_selectionPress.globalPosition(pointer);
    if (m_selectionPress.isDragged()) {
        QMouseEvent move(QEvent::MouseMove, pointer, globalPointer, Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QGraphicsView::mouseMoveEvent(&move);
    }
    if (m_selectionPress.isReleased()) {
        QMouseEvent release(QEvent::MouseButtonRelease, pointer, globalPointer, Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QGraphicsView::mouseReleaseEvent(&release);
    }
}

void DocumentView::copy()
{
    if (m_textSelection.hasSelection()) {
        copySelectedText();
    }
}

void DocumentView::copySelectedText()
{
    // A page in the middle of a drag may not have been shown before; its text follows shortly.
    if (m_textSelection.awaitsText()) {
        m_copyAwaitsText = true;
        return;
    }
    m_copyAwaitsText = false;
    const QString text = m_textSelection.selectedText();
    if (!text.isEmpty()) {
        QApplication::clipboard()->setText(text, QClipboard::Clipboard);
    }
}

void DocumentView::contextMenuEvent(QContextMenuEvent* event)
{
    if (m_textSelection.hasSelection()) {
        QMenu menu(this);
        const QAction* copyAction = menu.addAction(tr("Copy"));
        if (menu.exec(event->globalPos()) == copyAction) {
            copySelectedText();
        }
        event->accept();
        return;
    }

    const Settings::DocumentViewSection& settings = m_settings->documentView();
    const int rightButton = int(Qt::RightButton);
    if (event->reason() == QContextMenuEvent::Mouse
        && ((settings.zoomModifiers().toInt() & rightButton) != 0
            || (settings.rotateModifiers().toInt() & rightButton) != 0
            || (settings.scrollModifiers().toInt() & rightButton) != 0)) {
        event->accept();
        return;
    }

    event->setAccepted(false);
    QGraphicsView::contextMenuEvent(event);
    if (!event->isAccepted()) {
        event->accept();
        emit customContextMenuRequested(event->pos());
    }
}

void DocumentView::onPagesLinkClicked(bool newTab, const QString& fileName, int page)
{
    const QString filePath
        = QFileInfo(fileName).isRelative() ? m_fileInfo.dir().absoluteFilePath(fileName) : fileName;
    emit linkClicked(newTab, filePath, page);
}

void DocumentView::onPagesLinkClicked(const QString& url)
{
    if (!m_settings->documentView().openUrl()) {
        showInformation(this, tr("Information"), tr("Opening URL is disabled in the settings."));
        return;
    }
    // A document may name any target; only web and mail addresses go to the desktop's opener,
    // so that a link cannot start a program or open a local file lying beside the document.
    const QUrl target = QUrl(url, QUrl::TolerantMode);
    const QString scheme = target.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")
        && scheme != QLatin1String("mailto")) {
        showInformation(this, tr("Information"),
                        tr("The link to \"%1\" was not opened: only web and mail addresses are "
                           "opened from a document.")
                            .arg(url));
        return;
    }
    QDesktopServices::openUrl(target);
}

void DocumentView::setRubberBandMode(RubberBandMode rubberBandMode)
{
    if (rubberBandMode < ModifiersMode || rubberBandMode >= NumberOfRubberBandModes
        || rubberBandMode == m_rubberBandMode) {
        return;
    }
    m_rubberBandMode = rubberBandMode;
    for (PageItem* item : std::as_const(m_pageItems)) {
        item->setRubberBandMode(m_rubberBandMode);
    }
    emit rubberBandModeChanged(m_rubberBandMode);
}

void DocumentView::onPagesRubberBandFinished()
{
    // The page items have gone back to ModifiersMode; a copy mode set by the view stays armed.
    if (m_rubberBandMode == CopyToClipboardMode) {
        setRubberBandMode(ModifiersMode);
        setRubberBandMode(CopyToClipboardMode);
    } else {
        setRubberBandMode(ModifiersMode);
    }
}

void DocumentView::onPagesZoomToSelection(int page, const QRectF& rect)
{
    if (rect.isEmpty() || page < 1 || page > m_pageItems.size()) {
        return;
    }
    const PageItem* item = m_pageItems.at(page - 1);
    const QSizeF displayed = item->displayedSize(item->renderParameters());
    const qreal availableWidth = m_layout->availableWidth(viewport()->width());
    const qreal availableHeight = DocumentLayout::availableHeight(viewport()->height());
    const qreal scale = qMin(50.0,
                             qMin(availableHeight / displayed.height() / rect.height(),
                                  availableWidth / displayed.width() / rect.width()));
    setScaleFactor(scale);
    setScaleMode(ScaleFactorMode);
    jumpToPage(page, false, rect.left(), rect.top());
}

void DocumentView::onPagesTextOrderReady()
{
    m_textSelection.refresh();
    settleHeldPress();
    if (m_copyAwaitsText) {
        copySelectedText();
    }
}

void DocumentView::onPagesWasModified()
{
    m_hasChanges = true;
    m_wasModified = true;
    emit documentModified();
}

} // namespace zelmora
