/*
 * Shows one page at a time in full screen. Every page has a PageItem in one scene, but only the
 * current item is visible and sets the scene rect; all other items are hidden and their renders
 * canceled. Changes of page, scale, rotation or render flags go through setters that lay out every
 * item again, show the current page and emit a signal. Each such signal restarts one single-shot
 * timer, whose timeout prefetches renders around the current page. Page requests outside the
 * document are ignored, and tracked changes are recorded in the history.
 */
#include "viewer/presentationview.h"

#include "viewer/prefetchorder.h"
#include "viewer/render/pageitem.h"
#include "viewer/render/renderparameters.h"
#include "viewer/render/settings.h"
#include "viewer/render/viewrenderparameters.h"
#include "viewer/zoomsteps.h"

#include <cmath>

#include <QKeyEvent>
#include <QTimer>
#include <QWheelEvent>

namespace zelmora {

namespace {

// Milliseconds without further changes before prefetching starts. Every change signal restarts the
// timer, so a quick run of key presses starts the prefetch only once.
constexpr int prefetchInterval = 250;

// Combines the key with Control into one int, and being constexpr it can serve as a case label.
constexpr int ctrl(Qt::Key key)
{
    return QKeyCombination(Qt::ControlModifier, key).toCombined();
}

constexpr int ctrlShift(Qt::Key key)
{
    return QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, key).toCombined();
}

} // namespace

PresentationView::PresentationView(const QList<Model::Page*>& pages, QWidget* parent)
    : QGraphicsView(parent)
    , m_pages(pages)
    , m_settings(Settings::instance())
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setWindowState(windowState() | Qt::WindowFullScreen);
    setFrameShape(QFrame::NoFrame);
    setAcceptDrops(false);
    // With both scroll bars off, dragging is the way to pan a page larger than the viewport.
    setDragMode(QGraphicsView::ScrollHandDrag);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    setScene(new QGraphicsScene(this));
    m_pageItems.reserve(m_pages.size());
    for (int index = 0; index < m_pages.size(); ++index) {
        // Item indices are 0-based, while m_currentPage is 1-based.
        auto* item = new PageItem(m_pages.at(index), index, PageItem::PresentationDisplay);
        scene()->addItem(item);
        m_pageItems.append(item);
        connect(item, &PageItem::cropRectChanged, this, &PresentationView::onPagesCropRectChanged);
        connect(item, qOverload<bool, int, qreal, qreal>(&PageItem::linkClicked), this,
                &PresentationView::onPagesLinkClicked);
    }

    applyBackground();

    m_prefetchTimer = new QTimer(this);
    m_prefetchTimer->setInterval(prefetchInterval);
    m_prefetchTimer->setSingleShot(true);
    const auto startPrefetchTimer = qOverload<>(&QTimer::start);
    connect(this, &PresentationView::currentPageChanged, m_prefetchTimer, startPrefetchTimer);
    connect(this, &PresentationView::scaleModeChanged, m_prefetchTimer, startPrefetchTimer);
    connect(this, &PresentationView::scaleFactorChanged, m_prefetchTimer, startPrefetchTimer);
    connect(this, &PresentationView::rotationChanged, m_prefetchTimer, startPrefetchTimer);
    connect(this, &PresentationView::renderFlagsChanged, m_prefetchTimer, startPrefetchTimer);
    connect(m_prefetchTimer, &QTimer::timeout, this, &PresentationView::onPrefetchTimeout);
    // With prefetch off, the timer's signals are blocked. The restarts from the connections above
    // still run, but their timeouts never reach onPrefetchTimeout.
    if (m_settings->documentView().prefetch()) {
        m_prefetchTimer->blockSignals(false);
        m_prefetchTimer->start();
    } else {
        m_prefetchTimer->blockSignals(true);
        m_prefetchTimer->stop();
    }

    layoutPages();
    showCurrentPage();
}

PresentationView::~PresentationView()
{
    // Each item cancels and waits for its renders, which read the model pages.
    qDeleteAll(m_pageItems);
}

void PresentationView::show()
{
    QGraphicsView::show();
    showCurrentPage();
}

void PresentationView::previousPage()
{
    // On the first page nothing happens and no history entry is recorded.
    if (m_currentPage - 1 >= 1) {
        setCurrentPage(m_currentPage - 1, true);
    }
}

void PresentationView::nextPage()
{
    if (m_currentPage + 1 <= numberOfPages()) {
        setCurrentPage(m_currentPage + 1, true);
    }
}

void PresentationView::firstPage()
{
    // Does nothing on page 1 or in an empty document, which has no page 1.
    if (m_currentPage != 1 && numberOfPages() > 0) {
        setCurrentPage(1, true);
    }
}

void PresentationView::lastPage()
{
    if (m_currentPage != numberOfPages() && numberOfPages() > 0) {
        setCurrentPage(numberOfPages(), true);
    }
}

void PresentationView::jumpToPage(int page, bool trackChange)
{
    // Requests for the current page or for a page out of range are ignored, so they neither record
    // history nor emit a signal.
    if (page != m_currentPage && page >= 1 && page <= numberOfPages()) {
        setCurrentPage(page, trackChange);
    }
}

void PresentationView::jumpBackward()
{
    if (const std::optional<int> page = m_history.jumpBackward(m_currentPage)) {
        takeHistoryEntry(*page);
    }
}

void PresentationView::jumpForward()
{
    if (const std::optional<int> page = m_history.jumpForward(m_currentPage)) {
        takeHistoryEntry(*page);
    }
}

void PresentationView::takeHistoryEntry(int page)
{
    // An entry that leads nowhere is used up all the same.
    if (page != m_currentPage && page >= 1 && page <= numberOfPages()) {
        setCurrentPage(page, false);
    }
}

void PresentationView::setCurrentPage(int page, bool trackChange)
{
    if (trackChange) {
        // Records the page being left, so that a later backward jump returns to it. History steps
        // pass false and record nothing.
        m_history.record(m_currentPage);
    }
    m_currentPage = page;
    showCurrentPage();
    // Through the connection made in the constructor, this signal also restarts the prefetch
    // timer.
    emit currentPageChanged(m_currentPage, trackChange);
}

void PresentationView::zoomIn()
{
    // Setting the factor first makes it lay out again only when the view is already in scale
    // factor mode. Otherwise setScaleMode does the one new layout.
    setScaleFactor(zoomedIn(zoomBase()));
    setScaleMode(ScaleFactorMode);
}

void PresentationView::zoomOut()
{
    setScaleFactor(zoomedOut(zoomBase()));
    setScaleMode(ScaleFactorMode);
}

qreal PresentationView::zoomBase() const
{
    // Leaving a fit mode starts from the scale the page has, so that it does not jump in size.
    if (m_scaleMode != ScaleFactorMode && m_currentPage <= m_pageItems.size()) {
        return m_pageItems.at(m_currentPage - 1)->renderParameters().scaleFactor();
    }
    // With no pages, the current page exceeds the item count, so the stored factor is the base.
    return m_scaleFactor;
}

void PresentationView::originalSize()
{
    setScaleFactor(1.0);
    setScaleMode(ScaleFactorMode);
}

void PresentationView::setScaleFactor(qreal scaleFactor)
{
    // When acceptsScaleFactor refuses the value, nothing changes and nothing is emitted.
    if (!acceptsScaleFactor(scaleFactor, m_scaleFactor)) {
        return;
    }
    m_scaleFactor = scaleFactor;
    // In a fit mode the factor is only stored. It is used in layoutPages once the mode changes to
    // scale factor mode.
    if (m_scaleMode == ScaleFactorMode) {
        layoutPages();
        showCurrentPage();
    }
    emit scaleFactorChanged(m_scaleFactor);
}

void PresentationView::setScaleMode(ScaleMode scaleMode)
{
    if (m_scaleMode == scaleMode) {
        return;
    }
    m_scaleMode = scaleMode;
    layoutPages();
    showCurrentPage();
    emit scaleModeChanged(m_scaleMode);
}

void PresentationView::rotateLeft()
{
    setRotation(rotated(m_rotation, -1));
}

void PresentationView::rotateRight()
{
    setRotation(rotated(m_rotation, 1));
}

void PresentationView::setRotation(Rotation rotation)
{
    if (m_rotation == rotation) {
        return;
    }
    m_rotation = rotation;
    layoutPages();
    showCurrentPage();
    emit rotationChanged(m_rotation);
}

void PresentationView::setRenderFlags(zelmora::RenderFlags renderFlags)
{
    if (m_renderFlags == renderFlags) {
        return;
    }
    // The XOR of the old and new flags marks which flags changed. Only a change of InvertColors
    // recolors the background, since applyBackground reads only that flag.
    const bool invertChanged = (m_renderFlags ^ renderFlags).testFlag(InvertColors);
    m_renderFlags = renderFlags;
    layoutPages();
    showCurrentPage();
    if (invertChanged) {
        applyBackground();
    }
    emit renderFlagsChanged(m_renderFlags);
}

void PresentationView::onPrefetchTimeout()
{
    const int count = numberOfPages();
    if (count == 0) {
        return;
    }
    const int distance = m_settings->documentView().prefetchDistance();
    // Looks ahead the full distance but back only half of it. With distance 4, page 10 and 30
    // pages, the range is 8 to 14: first pages 10 to 14, then 10 down to 8.
    const int from = qMax(1, m_currentPage - distance / 2);
    const int to = qMin(count, m_currentPage + distance);
    prefetchAround(m_currentPage, from, to,
                   [this](int page) { return m_pageItems.at(page - 1)->startRender(true); });
}

void PresentationView::onPagesCropRectChanged()
{
    layoutPages();
    showCurrentPage();
}

void PresentationView::onPagesLinkClicked(bool, int page, qreal, qreal)
{
    // Clamps a link's page into the document, so a link past the end goes to the last page. qMax
    // keeps the upper bound at least 1, and in an empty document jumpToPage then rejects page 1.
    jumpToPage(qBound(1, page, qMax(1, numberOfPages())), true);
}

void PresentationView::applyBackground()
{
    QColor color = m_settings->presentationView().backgroundColor();
    // An invalid presentation color falls back to the paper color.
    if (!color.isValid()) {
        color = m_settings->pageItem().paperColor();
    }
    if (m_renderFlags.testFlag(InvertColors)) {
        // ~ also inverts alpha, which is forced back to opaque. White 0xffffffff becomes
        // 0x00000000, and then opaque black 0xff000000.
        color = QColor::fromRgb(~color.rgb() | 0xff000000u);
    }
    scene()->setBackgroundBrush(QBrush(color, Qt::SolidPattern));
}

void PresentationView::layoutPages()
{
    const RenderParameters parameters
        = viewRenderParameters(*this, m_settings->pageItem().useDevicePixelRatio(), m_scaleFactor,
                               m_rotation, m_renderFlags);

    const QSizeF available = viewport()->size();
    for (PageItem* item : std::as_const(m_pageItems)) {
        // Each page is fitted against its own displayed size and the viewport, so pages of
        // different sizes get different scales in a fit mode.
        const qreal scale = fittedScaleFactor(m_scaleMode, item->displayedSize(parameters),
                                              available, m_scaleFactor);
        RenderParameters itemParameters = parameters;
        // A page without extent cannot be fitted; it keeps the scale factor.
        if (std::isfinite(scale) && !qFuzzyCompare(scale, itemParameters.scaleFactor())) {
            // A near-equal scale is not set, so the item keeps the factor already in its
            // parameters.
            itemParameters.setScaleFactor(scale);
        }
        item->setRenderParameters(itemParameters);
    }
}

void PresentationView::showCurrentPage()
{
    for (PageItem* item : std::as_const(m_pageItems)) {
        // Matches the 0-based item index against the 1-based current page.
        if (item->index() == m_currentPage - 1) {
            item->setVisible(true);
            // The scene rect is the visible item's bounds in scene coordinates, so the view only
            // spans that page.
            scene()->setSceneRect(item->boundingRect().translated(item->pos()));
        } else {
            item->setVisible(false);
            // Any render of a hidden item stops here, prefetched ones included, each time the
            // current page is shown.
            item->cancelRender();
        }
    }
    viewport()->update();
}

void PresentationView::wheelEvent(QWheelEvent* event)
{
    const Settings::DocumentViewSection& settings = m_settings->documentView();
    // Vertical minus horizontal delta, so turning the wheel up or scrolling left counts as
    // positive.
    const int delta = event->angleDelta().y() - event->angleDelta().x();
    const Qt::KeyboardModifiers modifiers = event->modifiers();

    // Modifier sets are compared exactly, with zoom tested first. If both settings hold the same
    // modifiers, the wheel zooms.
    if (modifiers == settings.zoomModifiers()) {
        // A zero delta counts as zooming out, and likewise as rotating right below.
        if (delta <= 0) {
            zoomOut();
        } else {
            zoomIn();
        }
    } else if (modifiers == settings.rotateModifiers()) {
        if (delta <= 0) {
            rotateRight();
        } else {
            rotateLeft();
        }
    } else if (modifiers != Qt::NoModifier) {
        QGraphicsView::wheelEvent(event);
        return;
    } else if (delta > 0 && m_currentPage != 1) {
        previousPage();
    } else if (delta < 0 && m_currentPage != numberOfPages()) {
        nextPage();
    } else {
        QGraphicsView::wheelEvent(event);
        return;
    }
    event->accept();
}

void PresentationView::keyPressEvent(QKeyEvent* event)
{
    // Key and modifiers are matched together, so a key with an unlisted modifier, such as
    // Shift+Space, goes to the base class.
    switch (event->keyCombination().toCombined()) {
    case Qt::Key_Space:
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_PageDown:
        nextPage();
        break;
    case Qt::Key_Backspace:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_PageUp:
        previousPage();
        break;
    case Qt::Key_Home:
        firstPage();
        break;
    case Qt::Key_End:
        lastPage();
        break;
    case Qt::Key_Escape:
    case Qt::Key_F12:
        close();
        break;
    case ctrl(Qt::Key_0):
        originalSize();
        break;
    case ctrl(Qt::Key_9):
        setScaleMode(FitToPageWidthMode);
        break;
    case ctrl(Qt::Key_8):
        setScaleMode(FitToPageSizeMode);
        break;
    case ctrl(Qt::Key_Up):
        zoomIn();
        break;
    case ctrl(Qt::Key_Down):
        zoomOut();
        break;
    case ctrl(Qt::Key_Left):
        rotateLeft();
        break;
    case ctrl(Qt::Key_Right):
        rotateRight();
        break;
    case ctrl(Qt::Key_I):
        // XOR toggles the one flag and leaves the others as they are.
        setRenderFlags(m_renderFlags ^ InvertColors);
        break;
    case ctrl(Qt::Key_U):
        setRenderFlags(m_renderFlags ^ ConvertToGrayscale);
        break;
    case ctrlShift(Qt::Key_U):
        setRenderFlags(m_renderFlags ^ TrimMargins);
        break;
    case ctrl(Qt::Key_Return):
        jumpBackward();
        break;
    case ctrlShift(Qt::Key_Return):
        jumpForward();
        break;
    default:
        QGraphicsView::keyPressEvent(event);
        return;
    }
    event->accept();
}

void PresentationView::resizeEvent(QResizeEvent* event)
{
    // The base class runs first, so the viewport size that layoutPages reads is the new one.
    QGraphicsView::resizeEvent(event);
    layoutPages();
    showCurrentPage();
}

} // namespace zelmora
