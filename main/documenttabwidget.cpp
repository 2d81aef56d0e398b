/*
 * Presents one converted document in a tab: the constructor lays a side panel and a document view
 * into a splitter and wires the view's page, search and text-check signals to this tab.
 * openPdfData writes the delivered bytes to a fresh cache file and then takes the same path as
 * openPdfFile, which records both paths and sets the view's modes only after the document opened.
 * Most commands pass straight to the view. A search runs through startSearch, the view's
 * searchFinished, an optional text check and onTextChecked, which warns once per term that matched
 * nothing in a document without text. Closing with changes goes through exportAsPdf.
 */
#include "main/documenttabwidget.h"

#include "common/appconfig.h"
#include "common/messagebox.h"
#include "main/bookmarkdialog.h"
#include "main/leftpanel.h"
#include "main/nodragfilter.h"
#include "main/safefilecopy.h"
#include "main/searchresultsfeed.h"
#include "viewer/documentview.h"
#include "viewer/searchmodel.h"

#include <utility>

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitterHandle>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Splitter sizes for the panel collapsed and shown, and for the view; a panel size of 0 leaves the
// panel no room.
constexpr int collapsedPanelWidth = 0;
constexpr int shownPanelWidth = 180;
constexpr int viewWidth = 1000;
// The viewport handed to the view for its vertical thumbnail strip, as wide as the shown panel.
const QSize thumbnailsViewportSize(180, 600);

// Two deliveries within one millisecond must not share a file, which another tab may be showing.
constexpr int maximumNameAttempts = 1000;

// Builds the name for one attempt: with milliseconds 5000, attempt 0 gives
// folder/kestrova_5000.pdf and attempt 2 gives folder/kestrova_5000-2.pdf, so each attempt of one
// call tries a different name.
QString cacheFileName(const QString& folder, qint64 milliseconds, int attempt)
{
    QString name = folder + QStringLiteral("/kestrova_") + QString::number(milliseconds);
    if (attempt > 0) {
        name += QLatin1Char('-') + QString::number(attempt);
    }
    return name + QStringLiteral(".pdf");
}

} // namespace

DocumentTabWidget::DocumentTabWidget(QWidget* parent)
    : QWidget(parent)
    , m_splitter(new NoDragFilter(Qt::Horizontal, this))
    , m_leftPanel(new LeftPanel(m_splitter))
    , m_documentView(new zelmora::DocumentView(m_splitter))
    , m_resultsFeed(new SearchResultsFeed(m_documentView, m_leftPanel, this))
{
    m_splitter->addWidget(m_leftPanel);
    m_splitter->addWidget(m_documentView);
    // No visible handle, and the panel starts collapsed, so a new tab shows only the document.
    m_splitter->setHandleWidth(0);
    m_splitter->setSizes({collapsedPanelWidth, viewWidth});
    QSplitterHandle* const handle = m_splitter->handle(1);
    // The handle's events go through the splitter's own filter, and the arrow cursor keeps a
    // resize cursor from showing over it.
    handle->installEventFilter(m_splitter);
    handle->setCursor(Qt::ArrowCursor);

    auto* const layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitter);
    setFocusProxy(m_documentView);

    connect(m_documentView, &zelmora::DocumentView::currentPageChanged, this,
            &DocumentTabWidget::onCurrentPageChanged);
    connect(m_documentView, &zelmora::DocumentView::searchFinished, this,
            &DocumentTabWidget::onSearchFinished);
    connect(m_documentView, &zelmora::DocumentView::textChecked, this,
            &DocumentTabWidget::onTextChecked);
    connect(m_leftPanel, &LeftPanel::searchResultActivated, this,
            &DocumentTabWidget::onSearchResultActivated);
}

// The view removes its search results while Qt destroys the children after this body, and the
// model reports that removal: nothing of this tab may listen by then.
DocumentTabWidget::~DocumentTabWidget()
{
    m_resultsFeed->stop();
    disconnect(m_documentView, nullptr, this, nullptr);
    disconnect(m_leftPanel, nullptr, this, nullptr);
}

// Keys act on the document without a click into the page first. A spontaneous show (the window
// brought back from the task bar) leaves the focus where the user had it.
void DocumentTabWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        m_documentView->setFocus(Qt::OtherFocusReason);
}

bool DocumentTabWidget::openPdfFile(const QString& sourcePath, const QString& pdfPath)
{
    // Both paths are stored before the open, so after a failure they still name the document that
    // failed.
    m_sourcePath = sourcePath;
    m_pdfPath = pdfPath;

    if (!m_documentView->open(pdfPath)) {
        showWarning(this, tr("Open Failed"), tr("Unable to open document."));
        return false;
    }

    // Modes are set only for a document that opened: continuous single pages fitted whole, no hand
    // dragging, the rubber band in ModifiersMode and a vertical thumbnail strip whose scene the
    // panel then shows.
    m_documentView->setContinuousMode(true);
    m_documentView->setLayoutMode(zelmora::SinglePageMode);
    m_documentView->setScaleMode(zelmora::FitToPageSizeMode);
    m_documentView->setDragMode(QGraphicsView::NoDrag);
    m_documentView->setRubberBandMode(zelmora::ModifiersMode);
    m_documentView->setThumbnailsOrientation(Qt::Vertical);
    m_documentView->setThumbnailsViewportSize(thumbnailsViewportSize);
    m_leftPanel->setThumbnailScene(m_documentView->thumbnailsScene());
    return true;
}

bool DocumentTabWidget::openPdfData(const QString& sourcePath, const QByteArray& pdfData)
{
    // An empty path means no cache file exists; nothing is opened and the stored paths stay as
    // they were.
    const QString cachedPath = writeCacheFile(pdfData);
    if (cachedPath.isEmpty()) {
        showWarning(this, tr("Open Failed"), tr("Unable to create cached PDF file."));
        return false;
    }
    return openPdfFile(sourcePath, cachedPath);
}

QString DocumentTabWidget::writeCacheFile(const QByteArray& pdfData)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (folder.isEmpty()) {
        return {};
    }
    // The result of mkpath is not checked: if the folder is still missing, the open below fails
    // with no file there and the call returns empty.
    QDir().mkpath(folder);

    // One timestamp serves all attempts; a collision adds a counter instead of waiting for the
    // clock to move.
    const qint64 milliseconds = QDateTime::currentMSecsSinceEpoch();
    for (int attempt = 0; attempt < maximumNameAttempts; ++attempt) {
        QFile file(cacheFileName(folder, milliseconds, attempt));
        // NewOnly refuses a name already taken; only that case tries the next counter, while any
        // other open failure gives up at once.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (file.exists()) {
                continue;
            }
            return {};
        }
        // A short write would leave a file the view fails on with a misleading message.
        const bool written = file.write(pdfData) == pdfData.size() && file.flush();
        file.close();
        // error() after close also catches a failure while closing; a file that failed is removed
        // rather than left behind.
        if (!written || file.error() != QFileDevice::NoError) {
            file.remove();
            return {};
        }
        return file.fileName();
    }
    // Every one of the 1000 names for this millisecond was taken.
    return {};
}

void DocumentTabWidget::firstPage()
{
    m_documentView->firstPage();
}

void DocumentTabWidget::lastPage()
{
    m_documentView->lastPage();
}

void DocumentTabWidget::nextPage()
{
    m_documentView->nextPage();
}

void DocumentTabWidget::previousPage()
{
    m_documentView->previousPage();
}

void DocumentTabWidget::jumpToPage(int page)
{
    m_documentView->jumpToPage(page, true, qQNaN(), qQNaN());
}

void DocumentTabWidget::rotateAllPages(bool clockwise)
{
    if (clockwise) {
        m_documentView->rotateRight();
    } else {
        m_documentView->rotateLeft();
    }
}

void DocumentTabWidget::rotateCurrentPage(bool clockwise)
{
    // Only the page the view reports as current turns.
    const int page = m_documentView->currentPage();
    if (clockwise) {
        m_documentView->rotatePageRight(page);
    } else {
        m_documentView->rotatePageLeft(page);
    }
}

void DocumentTabWidget::zoomIn()
{
    m_documentView->zoomIn();
}

void DocumentTabWidget::zoomOut()
{
    m_documentView->zoomOut();
}

void DocumentTabWidget::originalSize()
{
    m_documentView->originalSize();
}

void DocumentTabWidget::fitToWidth()
{
    m_documentView->setScaleMode(zelmora::FitToPageWidthMode);
}

void DocumentTabWidget::setContinuousMode(bool continuousMode)
{
    m_documentView->setContinuousMode(continuousMode);
}

bool DocumentTabWidget::continuousMode() const
{
    return m_documentView->continuousMode();
}

void DocumentTabWidget::setSinglePageLayout()
{
    m_documentView->setLayoutMode(zelmora::SinglePageMode);
}

void DocumentTabWidget::setTwoPagesLayout()
{
    m_documentView->setLayoutMode(zelmora::TwoPagesMode);
}

bool DocumentTabWidget::showsPagesSideBySide() const
{
    return m_documentView->layoutMode() != zelmora::SinglePageMode;
}

void DocumentTabWidget::startSearch(const QString& text)
{
    if (text.trimmed().isEmpty()) {
        clearSearch();
        return;
    }

    // The panel shows and empties its results page and the feed is invalidated before the view
    // searches. The warned term is cleared, so a term that found nothing before may warn again.
    // The two false arguments go to the view as they stand.
    showSearchResultsPage();
    m_leftPanel->clearSearchResults();
    m_resultsFeed->invalidate();
    m_lastWarnedSearchTerm.clear();
    m_documentView->startSearch(text, false, false);
}

void DocumentTabWidget::clearSearch()
{
    m_documentView->cancelSearch();
    m_documentView->clearResults();
    m_leftPanel->clearSearchResults();
    m_leftPanel->leaveSearchResults();
    m_lastWarnedSearchTerm.clear();
    // Leaving the search page can bring the thumbnails back (mode 1); their current mark is then
    // set to the view's page.
    if (leftPanelMode() == 1) {
        m_leftPanel->setCurrentPage(m_documentView->thumbnailItems(),
                                    m_documentView->currentPage());
    }
}

void DocumentTabWidget::hideLeftPanel()
{
    m_leftPanel->setHiddenMode();
    // Collapses the panel's side of the splitter to nothing.
    m_splitter->setSizes({collapsedPanelWidth, viewWidth});
}

void DocumentTabWidget::showThumbnails()
{
    m_leftPanel->showThumbnails();
    m_splitter->setSizes({shownPanelWidth, viewWidth});
    // Called after the panel shows the thumbnails, so asking for the items makes the view create
    // them and the current page is marked.
    m_leftPanel->setCurrentPage(m_documentView->thumbnailItems(), m_documentView->currentPage());
}

int DocumentTabWidget::leftPanelMode() const
{
    const int mode = m_leftPanel->panelMode();
    // Any other value from the panel reads as 0, hidden.
    return mode == 1 || mode == 2 ? mode : 0;
}

void DocumentTabWidget::addBookmark()
{
    // The dialog gets the source file's name, not the cached PDF's, and the view's current page;
    // show() does not block.
    auto* const dialog = new BookmarkDialog(QFileInfo(m_sourcePath).fileName(),
                                            m_documentView->currentPage(), this);
    dialog->show();
}

void DocumentTabWidget::print()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    // Prints only when the user accepts the print dialog, with default print options.
    if (dialog.exec() == QDialog::Accepted) {
        m_documentView->print(&printer, zelmora::PrintOptions());
    }
}

bool DocumentTabWidget::exportAsPdf()
{
    QFileDialog dialog(this, tr("Export as PDF"), AppConfig::instance()->lastSavePath(),
                       tr("PDF Files (*.pdf)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without an extension gets the one the filter names, before the dialog asks
    // whether to replace a file of that name.
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return false;
    }
    // Only the first selected file is used.
    const QString target = dialog.selectedFiles().constFirst();

    // Filled-in fields and edited notes live only in the open document: the file lacks them.
    QString error;
    // hasChanges picks the way: the view writes itself with its changes, or else the PDF the view
    // shows is copied over the target. Only the copy fills error, so a failed save gets the
    // shorter message.
    const bool written = m_documentView->hasChanges()
        ? m_documentView->save(target, true)
        : copyFileReplacing(m_pdfPath, target, &error);
    if (!written) {
        const QString shownTarget = QDir::toNativeSeparators(target);
        showWarning(this, tr("Export as PDF"),
                    error.isEmpty()
                        ? tr("Unable to save the document as \"%1\".").arg(shownTarget)
                        : tr("Unable to save the document as \"%1\": %2").arg(shownTarget, error));
        return false;
    }

    // Only after a successful write is the folder remembered for the next dialog and opened by the
    // desktop.
    const QString folder = QFileInfo(target).absolutePath();
    AppConfig::instance()->setLastSavePath(folder);
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    return true;
}

bool DocumentTabWidget::wasModified() const
{
    return m_documentView->wasModified();
}

bool DocumentTabWidget::mayClose()
{
    if (!wasModified()) {
        return true;
    }
    QMessageBox box(QMessageBox::Question, tr("Close Document"),
                    tr("\"%1\" has changes that are not saved. Export it as PDF with the changes "
                       "before closing?")
                        .arg(QFileInfo(m_sourcePath).fileName()),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
    // The Save button is relabelled and stays the default, so Enter exports.
    box.button(QMessageBox::Save)->setText(tr("Export as PDF..."));
    box.setDefaultButton(QMessageBox::Save);
    // Cancel, and closing the box with Escape, reach the default branch and keep the tab open.
    switch (box.exec()) {
    case QMessageBox::Save:
        // The tab closes only when the export succeeded.
        return exportAsPdf();
    case QMessageBox::Discard:
        return true;
    default:
        return false;
    }
}

void DocumentTabWidget::refreshSearchResults()
{
    m_resultsFeed->refresh();
}

void DocumentTabWidget::onSearchFinished()
{
    // Results are refreshed on every finish, even for a cancelled or empty search, before any
    // warning is considered.
    refreshSearchResults();

    const QString term = m_documentView->searchText().trimmed();
    // A check is due only for a non-empty term whose search ran to its end and found nothing, and
    // only if no warning was given for that term.
    const bool due = !term.isEmpty() && !m_documentView->searchWasCanceled()
        && !m_documentView->hasSearchResults();
    if (!due || term == m_lastWarnedSearchTerm) {
        return;
    }
    // Reading the pages' text is Poppler's work of seconds on a hostile page: the view does it on
    // the thread pool.
    m_checkedSearchTerm = term;
    m_documentView->checkText();
}

void DocumentTabWidget::onTextChecked(bool hasText)
{
    // Takes the pending term, so a second report with no new check finds it empty and does
    // nothing.
    const QString term = std::exchange(m_checkedSearchTerm, QString());
    // A document with text, no pending check or a term already warned about gives no box.
    if (hasText || term.isEmpty() || term == m_lastWarnedSearchTerm) {
        return;
    }
    m_lastWarnedSearchTerm = term;
    showInformation(this, tr("Search"), tr("This document does not contain searchable text."));
}

void DocumentTabWidget::onSearchResultActivated(const QPersistentModelIndex& index)
{
    // A persistent index turns invalid once its row is removed, as when a new search empties the
    // table.
    if (index.isValid()) {
        m_documentView->findResult(index);
    }
}

// The view makes its thumbnail items when first asked for them: only a shown thumbnail page does.
void DocumentTabWidget::onCurrentPageChanged(int page)
{
    if (leftPanelMode() == 1) {
        m_leftPanel->setCurrentPage(m_documentView->thumbnailItems(), page);
    }
}

void DocumentTabWidget::showSearchResultsPage()
{
    m_leftPanel->showSearchResults();
    // Widens the panel in case it was collapsed.
    m_splitter->setSizes({shownPanelWidth, viewWidth});
}
