/*
 * Implements the document view's life cycle over a graphics scene. It loads and verifies a
 * document, then installs it by stopping every job on the old pages, deleting their items and
 * building page items for the new ones. open and refresh share the same steps: load, verify,
 * install, lay out, scroll, emit. They differ in that open resets the position and history, while
 * refresh keeps the position and expanded outline. Helper objects made in the constructor feed
 * events back through signals: an auto refresh, a printer, a prefetch timer, a page-size reader
 * and a text check. The printer's busy state blocks both open and refresh, because installing a
 * document deletes the pages it prints.
 */
#include "viewer/documentview.h"

#include "viewer/autorefresh.h"
#include "viewer/documentlayout.h"
#include "viewer/documentprinter.h"
#include "viewer/graphicscompositionmodeeffect.h"
#include "viewer/model/document.h"
#include "viewer/model/page.h"
#include "viewer/model/pdf/pdfdocumentfactory.h"
#include "viewer/outlineexpansion.h"
#include "viewer/pagesizereader.h"
#include "viewer/propertiesmodel.h"
#include "viewer/render/documenthold.h"
#include "viewer/render/pageitem.h"
#include "viewer/render/settings.h"
#include "viewer/render/thumbnailitem.h"
#include "viewer/searchmodel.h"
#include "viewer/searchsession.h"
#include "viewer/shortcuthandler.h"
#include "viewer/textcheck.h"

#include <QDateTime>
#include <QGraphicsRectItem>
#include <QInputDialog>
#include <QScrollBar>
#include <QTimer>

namespace zelmora {

namespace {

// Thin scroll bars with transparent tracks and no arrow buttons, applied to the whole view.
const char* const scrollBarStyleSheet = R"(
QScrollBar:vertical { background: transparent; width: 8px; margin: 0; }
QScrollBar::handle:vertical { background: rgba(120, 120, 120, 120); border-radius: 4px; min-height: 36px; }
QScrollBar::handle:vertical:hover { background: rgba(90, 90, 90, 170); }
QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical, QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; border: none; height: 0; }
QScrollBar:horizontal { background: transparent; height: 8px; margin: 0; }
QScrollBar::handle:horizontal { background: rgba(120, 120, 120, 120); border-radius: 4px; min-width: 36px; }
QScrollBar::handle:horizontal:hover { background: rgba(90, 90, 90, 170); }
QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal, QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal { background: transparent; border: none; width: 0; }
)";

// A composition mode other than the two paper-color modes adds no composition flag.
RenderFlags renderFlagsFromSettings(const Settings::DocumentViewSection& settings)
{
    RenderFlags flags;
    flags.setFlag(InvertColors, settings.invertColors());
    flags.setFlag(ConvertToGrayscale, settings.convertToGrayscale());
    flags.setFlag(TrimMargins, settings.trimMargins());
    switch (settings.compositionMode()) {
    case DarkenWithPaperColorMode:
        flags.setFlag(DarkenWithPaperColor);
        break;
    case LightenWithPaperColorMode:
        flags.setFlag(LightenWithPaperColor);
        break;
    default:
        break;
    }
    return flags;
}

// Prefetching waits until the view has been left alone for the interval: every change of page,
// layout, zoom or rotation starts the wait again.
QTimer* makePrefetchTimer(DocumentView* view, int interval)
{
    auto* const timer = new QTimer(view);
    timer->setInterval(interval);
    timer->setSingleShot(true);
    // A lambda is used because the view signals carry arguments that the timer's start does not
    // take.
    const auto start = [timer]() {
        timer->start();
    };
    QObject::connect(view, &DocumentView::currentPageChanged, timer, start);
    QObject::connect(view, &DocumentView::layoutModeChanged, timer, start);
    QObject::connect(view, &DocumentView::scaleModeChanged, timer, start);
    QObject::connect(view, &DocumentView::scaleFactorChanged, timer, start);
    QObject::connect(view, &DocumentView::rotationChanged, timer, start);
    return timer;
}

} // namespace

// The initial layout only keeps m_layout non-null until the settings replace it at the end of the
// constructor.
DocumentView::DocumentView(QWidget* parent)
    : QGraphicsView(parent)
    , m_layout(DocumentLayout::fromLayoutMode(SinglePageMode))
    , m_devicePixelRatio(devicePixelRatioF())
    , m_settings(Settings::instance())
{
    ShortcutHandler::instance();
    SearchModel::instance();

    setScene(new QGraphicsScene(this));
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(false);
    // Dragging scrolls the view by default. Text selection and rubber bands are handled by the
    // page items and the selection logic.
    setDragMode(QGraphicsView::ScrollHandDrag);
    setStyleSheet(QString::fromLatin1(scrollBarStyleSheet));
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    viewport()->setMouseTracking(true);

    connect(verticalScrollBar(), &QScrollBar::valueChanged, this,
            &DocumentView::onVerticalScrollBarValueChanged);

    m_thumbnailsScene = new QGraphicsScene(this);

    // Created without a parent; the scene owns it once it is added. The multiply effect tints the
    // page under the highlight rather than covering it.
    m_highlight = new QGraphicsRectItem();
    m_highlight->setGraphicsEffect(
        new GraphicsCompositionModeEffect(QPainter::CompositionMode_Multiply, this));
    m_highlight->setVisible(false);
    scene()->addItem(m_highlight);

    const Settings::DocumentViewSection& settings = m_settings->documentView();

    // The session receives the item lists by reference, so it sees the items that every later
    // install creates.
    m_searchSession
        = new SearchSession(this, m_pageItems, m_thumbnailItems, settings.highlightAll(), this);
    connectSearchSession();

    m_autoRefresh = new AutoRefresh(settings.autoRefreshTimeout(), this);
    connect(m_autoRefresh, &AutoRefresh::reloadWanted, this, &DocumentView::refresh);
    // With its file gone, the document is the only copy of its content, as after an edit.
    connect(m_autoRefresh, &AutoRefresh::fileRemoved, this, &DocumentView::onPagesWasModified);
    m_printer = new DocumentPrinter(this);
    // Holding the auto refresh while printing defers reloads, which would otherwise delete the
    // pages being printed.
    connect(m_printer, &DocumentPrinter::printingChanged, m_autoRefresh, &AutoRefresh::setHeld);

    m_prefetchTimer = makePrefetchTimer(this, settings.prefetchTimeout());
    connect(m_prefetchTimer, &QTimer::timeout, this, &DocumentView::onPrefetchTimeout);

    m_pageSizeReader = new PageSizeReader(this);
    m_textCheck = new TextCheck(this);
    connect(m_textCheck, &TextCheck::finished, this, &DocumentView::textChecked);
    connect(m_pageSizeReader, &PageSizeReader::sizesRead, this, &DocumentView::onPageSizesRead);
    // A zero-interval single-shot timer gathers every page-size request made in one pass of the
    // event loop into a single read.
    m_wantedPageSizesTimer = new QTimer(this);
    m_wantedPageSizesTimer->setSingleShot(true);
    m_wantedPageSizesTimer->setInterval(0);
    connect(m_wantedPageSizesTimer, &QTimer::timeout, this, &DocumentView::readWantedPageSizes);

    // Read last, after the helpers exist. The layout set in the initializer list is replaced here.
    m_continuousMode = settings.continuousMode();
    m_layout = DocumentLayout::fromLayoutMode(settings.layoutMode());
    m_rightToLeftMode = settings.rightToLeftMode();
    m_scaleMode = settings.scaleMode();
    m_scaleFactor = settings.scaleFactor();
    m_renderFlags = renderFlagsFromSettings(settings);
}

DocumentView::~DocumentView()
{
    // Pending document work is answered first, so that no render, search or reader stopped after
    // it waits on that work.
    cancelDocumentWork();
    abortRenders();
    cancelSearch();
    // The shared search model keeps results per view, so this view's results are dropped by key.
    SearchModel::instance()->clearResults(this);
    deleteDocumentItems();
}

bool DocumentView::open(const QString& filePath)
{
    // Refused while printing because installing a document deletes the pages the printer still
    // reads. The current document stays unchanged.
    if (m_printer->isPrinting()) {
        return false;
    }
    std::unique_ptr<Model::Document> document = loadDocument(filePath);
    if (!document) {
        return false;
    }
    QList<Model::Page*> pages;
    // Verified before any state changes, so a failed open leaves the current document shown as it
    // was.
    if (!verifyDocument(document.get(), filePath, pages)) {
        return false;
    }

    // Set before installDocument, which reads this path for the auto refresh and the file
    // properties.
    m_fileInfo.setFile(filePath);
    m_hasChanges = false;
    m_wasModified = false;
    m_currentPage = 1;
    m_history.clear();
    m_expandedOutlinePaths.clear();

    installDocument(std::move(document), pages);
    // The document's own preferences for mode and layout apply only on open. A refresh keeps what
    // the user has chosen.
    applyDocumentPreferences();
    updateScrollBarPolicy();

    layoutPages();
    scrollToPage(0.0, 0.0, true);
    layoutThumbnails();

    emit documentChanged();
    emit numberOfPagesChanged(numberOfPages());
    emit currentPageChanged(m_currentPage, false);
    // The history was just cleared, so there is nowhere to jump back or forward to.
    emit canJumpChanged(false, false);
    emit continuousModeChanged(m_continuousMode);
    emit layoutModeChanged(m_layout->layoutMode());
    emit rightToLeftModeChanged(m_rightToLeftMode);
    return true;
}

bool DocumentView::refresh()
{
    if (m_printer->isPrinting()) {
        return false;
    }
    std::unique_ptr<Model::Document> document = loadDocument(m_fileInfo.filePath());
    if (!document) {
        return false;
    }
    QList<Model::Page*> pages;
    if (!verifyDocument(document.get(), m_fileInfo.filePath(), pages)) {
        return false;
    }

    // The outline and the position below are read from the old document. An outline never asked
    // for keeps what an earlier one had expanded.
    abortRenders();
    // Read before the old items go; scrollToPage restores it once the new pages are laid out.
    const QPointF position = currentPosition();
    if (m_outlineModel) {
        m_expandedOutlinePaths.clear();
        collectExpandedPaths(m_outlineModel.get(), m_expandedOutlinePaths, QModelIndex(),
                             QByteArray());
    }

    m_hasChanges = false;
    m_wasModified = false;
    // A file that shrank moves the current page back: page 12 of a file that now has 8 pages
    // becomes 8.
    m_currentPage = qMin(m_currentPage, int(pages.size()));
    // QFileInfo answers from what it read at open; the file properties describe the new file.
    m_fileInfo.refresh();

    installDocument(std::move(document), pages);

    readRowPageSizes(m_currentPage - 1);
    layoutPages();
    scrollToPage(position.x(), position.y(), true);
    layoutThumbnails();

    emit documentChanged();
    emit numberOfPagesChanged(numberOfPages());
    emit currentPageChanged(m_currentPage, false);
    return true;
}

void DocumentView::onAutoRefreshTimeout()
{
    // Runs the check without waiting for the delay; while printing, the held check still waits
    // another delay.
    m_autoRefresh->check();
}

std::unique_ptr<Model::Document> DocumentView::loadDocument(const QString& filePath) const
{
    // The factory returns a raw pointer whose ownership passes to this unique_ptr; a null pointer
    // means loading failed.
    return std::unique_ptr<Model::Document>(PdfDocumentFactory::instance()->loadDocument(filePath));
}

bool DocumentView::verifyDocument(Model::Document* document, const QString& filePath,
                                  QList<Model::Page*>& pages)
{
    if (document->isLocked()) {
        const QString password = QInputDialog::getText(
            this, tr("Unlock %1").arg(QFileInfo(filePath).completeBaseName()), tr("Password:"),
            QLineEdit::Password);
        if (document->unlock(password)) {
            return false;
        }
    }

    // A document without pages is refused rather than shown empty.
    const int count = document->numberOfPages();
    if (count == 0) {
        qWarning() << "No pages were found in document at" << filePath;
        return false;
    }

    QList<Model::Page*> collected;
    collected.reserve(count);
    for (int index = 0; index < count; ++index) {
        Model::Page* page = document->page(index);
        if (page == nullptr) {
            qWarning() << "No page" << index << "was found in document at" << filePath;
            // The pages collected so far are deleted, and the caller's list is left untouched.
            qDeleteAll(collected);
            return false;
        }
        collected.append(page);
    }
    // Assigned only once every page is present, so the caller never receives a partial list.
    pages = collected;
    return true;
}

void DocumentView::installDocument(std::unique_ptr<Model::Document> document,
                                   const QList<Model::Page*>& pages)
{
    // Blocked signals keep a timeout from prefetching while the pages change. When prefetch is off
    // in the settings, the timer stays blocked, so the restarts from view signals never reach
    // onPrefetchTimeout.
    m_prefetchTimer->blockSignals(true);
    m_prefetchTimer->stop();

    // The search and the text jobs are told to stop; like every job on the pages they hold what
    // they read, and end on their own.
    cancelDocumentWork();
    abortRenders();
    cancelSearch();
    clearResults();

    // Items are deleted only after every job on them has been stopped above.
    deleteDocumentItems();
    m_pages = pages;
    // Every page starts unrotated, one entry per page.
    m_pageRotations = QList<Rotation>(m_pages.size(), Rotation0);
    m_document = document.get();
    // m_document is a plain pointer for calls; the hold owns the document together with its pages.
    m_documentHold = DocumentHold::adopt(std::move(document), m_pages);

    // Watched anew on every reload, so that a file replaced by a save stays watched.
    m_autoRefresh->setFile(m_fileInfo.filePath(), m_settings->documentView().autoRefresh());

    m_document->setPaperColor(m_settings->pageItem().paperColor());

    createPageItems();
    // Thumbnail items are built only once thumbnails have been asked for.
    if (m_thumbnailsWanted) {
        createThumbnailItems();
    }
    applyBackground();
    // Dropped so that no outline model of the old document remains.
    m_outlineModel.reset();

    Model::Properties properties = m_document->properties();
    addFileProperties(properties);
    m_propertiesModel = std::make_unique<PropertiesModel>(std::move(properties), this);

    // Started last, so that the document's own questions above need not wait for it.
    if (m_pages.size() > synchronousPageSizes) {
        m_pageSizeReader->start(m_pages, synchronousPageSizes);
    }

    if (m_settings->documentView().prefetch()) {
        m_prefetchTimer->blockSignals(false);
        m_prefetchTimer->start();
    }
}

void DocumentView::addFileProperties(Model::Properties& properties) const
{
    // Divides by 1024 while the value exceeds 2048, truncating each time. For example, 5,000,000
    // bytes gives 4882 kB, then 4 MB.
    qint64 size = m_fileInfo.size();
    QString unit = QStringLiteral("B");
    for (const char* next : {"kB", "MB", "GB"}) {
        if (size <= 2048) {
            break;
        }
        size /= 1024;
        unit = QString::fromLatin1(next);
    }

    // QT_TR_NOOP only marks the names for translation; addProperty translates them at run time
    // with tr.
    addProperty(properties, QT_TR_NOOP("File path"), m_fileInfo.absoluteFilePath());
    addProperty(properties, QT_TR_NOOP("File size"), QStringLiteral("%1 %2").arg(size).arg(unit));
    addProperty(properties, QT_TR_NOOP("File created"),
                m_fileInfo.birthTime().toString(Qt::TextDate));
    addProperty(properties, QT_TR_NOOP("File last modified"),
                m_fileInfo.lastModified().toString(Qt::TextDate));
    addProperty(properties, QT_TR_NOOP("File owner"), m_fileInfo.owner());
    addProperty(properties, QT_TR_NOOP("File group"), m_fileInfo.group());
}

void DocumentView::addProperty(Model::Properties& properties, const char* name,
                               const QString& value)
{
    properties.append(qMakePair(tr(name), value));
}

// Whatever waits for the document's work in the background (its form check) is answered at
// once, so that nothing the view stops next waits for that work.
void DocumentView::cancelDocumentWork()
{
    // Null before the first open and after deleteDocumentItems.
    if (m_document) {
        m_document->cancelPendingWork();
    }
}

void DocumentView::abortRenders()
{
    for (PageItem* item : std::as_const(m_pageItems)) {
        item->abortRender();
    }
    for (ThumbnailItem* item : std::as_const(m_thumbnailItems)) {
        item->abortRender();
    }
}

void DocumentView::deleteDocumentItems()
{
    // Its chunk and the check read the pages that go below.
    m_pageSizeReader->cancel();
    m_textCheck->cancel();
    // Page-size requests not yet read refer to items about to be deleted, so they are dropped.
    m_wantedPageSizesTimer->stop();
    m_wantedPageSizes.clear();
    m_highlight->setVisible(false);
    m_copyAwaitsText = false;
    // A press held for a page's reading order belongs to the pages that go.
    m_selectionPress.settle();
    // Items go before the pages they draw.
    qDeleteAll(m_pageItems);
    m_pageItems.clear();
    qDeleteAll(m_thumbnailItems);
    m_thumbnailItems.clear();
    // Deleted here unless a job under way holds them: it lets go of them when it ends.
    m_pages.clear();
    m_document = nullptr;
    m_documentHold.reset();
}

void DocumentView::createPageItems()
{
    m_pageItems.reserve(m_pages.size());
    // The pages after the first ones take the size of the last page read until theirs comes.
    QSizeF assumedSize;
    for (int index = 0; index < m_pages.size(); ++index) {
        PageItem* item = nullptr;
        if (index < synchronousPageSizes) {
            item = new PageItem(m_pages.at(index), index);
            assumedSize = item->pageSize();
        } else {
            item = new PageItem(m_pages.at(index), assumedSize, index);
        }
        // The current rubber-band mode carries over to the new items.
        item->setRubberBandMode(m_rubberBandMode);
        scene()->addItem(item);
        m_pageItems.append(item);
        connect(item, &PageItem::cropRectChanged, this, &DocumentView::onPagesCropRectChanged);
        // linkClicked and its slot are overloaded, so each connection names its signature with
        // qOverload.
        connect(item, qOverload<bool, int, qreal, qreal>(&PageItem::linkClicked), this,
                qOverload<bool, int, qreal, qreal>(&DocumentView::onPagesLinkClicked));
        connect(item, qOverload<bool, const QString&, int>(&PageItem::linkClicked), this,
                qOverload<bool, const QString&, int>(&DocumentView::onPagesLinkClicked));
        connect(item, qOverload<const QString&>(&PageItem::linkClicked), this,
                qOverload<const QString&>(&DocumentView::onPagesLinkClicked));
        connect(item, &PageItem::rubberBandFinished, this,
                &DocumentView::onPagesRubberBandFinished);
        connect(item, &PageItem::zoomToSelection, this, &DocumentView::onPagesZoomToSelection);
        connect(item, &PageItem::wasModified, this, &DocumentView::onPagesWasModified);
        connect(item, &PageItem::pageSizeWanted, this, &DocumentView::onPageSizeWanted);
        connect(item, &PageItem::textOrderReady, this, &DocumentView::onPagesTextOrderReady);
    }
}

void DocumentView::applyBackground()
{
    scene()->setBackgroundBrush(QColor(240, 240, 240));
    m_thumbnailsScene->setBackgroundBrush(Qt::white);
}

void DocumentView::applyDocumentPreferences()
{
    if (m_document->prefersContinuousMode()) {
        m_continuousMode = true;
    }
    if (m_document->prefersSinglePageLayout()) {
        m_layout = DocumentLayout::fromLayoutMode(SinglePageMode);
    } else if (m_document->prefersTwoPagesLayout()) {
        m_layout = DocumentLayout::fromLayoutMode(TwoPagesMode);
    } else if (m_document->prefersTwoPagesWithCoverPageLayout()) {
        m_layout = DocumentLayout::fromLayoutMode(TwoPagesWithCoverPageMode);
    }
    if (m_document->prefersRightToLeftMode()) {
        m_rightToLeftMode = true;
    }
}

void DocumentView::updateScrollBarPolicy()
{
    switch (m_scaleMode) {
    case FitToPageWidthMode:
        // Fitting to the width never needs horizontal scrolling.
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        break;
    case FitToPageSizeMode:
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Without continuous mode, a fitted page fills the viewport, so vertical scrolling is
        // needed only in continuous mode.
        setVerticalScrollBarPolicy(m_continuousMode ? Qt::ScrollBarAsNeeded
                                                    : Qt::ScrollBarAlwaysOff);
        break;
    default:
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        break;
    }
}

} // namespace zelmora
