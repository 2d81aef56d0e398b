/*
 * Wires the document window together: the constructor builds the form, hands it with the window
 * and the plug-in manager to the document opener and the image exports, loads the plug-ins and
 * starts on the empty page with the toolbar disabled. Most toolbar slots go through onCurrentTab
 * to the document tab in front and do nothing when the front tab is of another kind; the two
 * layout buttons instead act on every document tab. Loader and image-export slots pass their
 * sender on to the opener or the exports. Closing goes through ProgramEnd, which was given
 * mayCloseDocuments as its callback.
 */
#include "main/mainwindow.h"

#include "common/appconfig.h"
#include "common/productconstants.h"
#include "main/bookmarklistdialog.h"
#include "main/browsertabwidget.h"
#include "main/documentopener.h"
#include "main/documentpluginmanager.h"
#include "main/documenttabwidget.h"
#include "main/imageexports.h"
#include "main/mainwindowui.h"
#include "main/programend.h"

#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QStackedWidget>
#include <QToolButton>

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
    , ui(std::make_unique<Ui_MainWindow>())
    , m_pluginManager(new DocumentPluginManager(this))
    , m_end(new ProgramEnd([this] { return mayCloseDocuments(); }, this))
{
    ui->setupUi(this);
    // Made after setupUi because both take the form by reference; as members declared after ui
    // they are destroyed before it.
    m_opener = std::make_unique<DocumentOpener>(*this, *ui, *m_pluginManager);
    m_imageExports = std::make_unique<ImageExports>(*this, *m_pluginManager);
    m_pluginManager->loadPlugins();
    ui->stackedWidget->setCurrentWidget(ui->emptyPage);
    // The window filters its two central pages so their drag events reach handleDragAndDrop;
    // setAcceptDrops on each lets those events arrive at all.
    ui->emptyPage->installEventFilter(this);
    ui->tabWidget->installEventFilter(this);
    ui->emptyPage->setAcceptDrops(true);
    ui->tabWidget->setAcceptDrops(true);
    setAcceptDrops(true);
    // No document is open yet, so every toolbar widget starts disabled.
    setToolbarEnabled(false);
    ui->searchBox->addAction(QIcon(QStringLiteral(":/img/search.png")), QLineEdit::LeadingPosition);

    connect(ui->tabWidget, &BrowserTabWidget::allTabClosed, this, &MainWindow::onAllTabClosed);
    connect(ui->tabWidget, &BrowserTabWidget::addFileClicked, this,
            &MainWindow::on_btnOpenFile_clicked);
    connect(ui->tabWidget, &QTabWidget::currentChanged, this, &MainWindow::onCurrentTabChanged);
    connect(ui->searchBox, &QLineEdit::editingFinished, this, &MainWindow::onSearchEditingFinished);
}

// The opener and the image exports, members, go first and cancel the tasks still running while
// the tabs and dialogs, children of the window, still exist.
MainWindow::~MainWindow() = default;

void MainWindow::openDocument(const QString& path)
{
    m_opener->openDocument(path);
}

QList<QObject*> MainWindow::runningLoaders() const
{
    return m_opener->runningLoaders();
}

QString MainWindow::temporaryDirectory() const
{
    // The two are joined with no separator added, so any separator has to come from TEMP_DIR.
    return QDir::homePath() + TEMP_DIR;
}

DocumentTabWidget* MainWindow::currentDocumentTab() const
{
    // Any other widget in front, or no tab at all, gives null.
    return qobject_cast<DocumentTabWidget*>(ui->tabWidget->currentWidget());
}

QList<DocumentTabWidget*> MainWindow::documentTabs() const
{
    QList<DocumentTabWidget*> tabs;
    // Tabs of other kinds are skipped, so an index in this list need not match the tab widget's
    // index.
    for (int index = 0; index < ui->tabWidget->count(); ++index) {
        if (auto* const tab = qobject_cast<DocumentTabWidget*>(ui->tabWidget->widget(index)))
            tabs.append(tab);
    }
    return tabs;
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // A false answer keeps the window open by ignoring the close event.
    if (!m_end->decide()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

bool MainWindow::mayCloseDocuments()
{
    // Held as QPointer so that a tab or widget destroyed while a question is asked reads as null
    // and is skipped rather than left dangling.
    const QPointer<QWidget> current = ui->tabWidget->currentWidget();
    const QPointer<QWidget> focus = focusWidget();
    QList<QPointer<DocumentTabWidget>> tabs;
    for (DocumentTabWidget* const tab : documentTabs())
        tabs.append(tab);
    for (const QPointer<DocumentTabWidget>& tab : tabs) {
        if (tab == nullptr || !tab->wasModified())
            continue;
        // The question names the document; its tab shows while it is asked.
        ui->tabWidget->setCurrentWidget(tab);
        if (!tab->mayClose()) {
            if (current != nullptr)
                ui->tabWidget->setCurrentWidget(current);
            if (focus != nullptr)
                focus->setFocus(Qt::OtherFocusReason);
            return false;
        }
    }
    return true;
}

template<typename Command>
void MainWindow::onCurrentTab(Command command)
{
    if (DocumentTabWidget* const tab = currentDocumentTab())
        command(*tab);
}

bool MainWindow::bookmarkCommandsEnabled() const
{
    // Any document tab allows the bookmark commands; a tab of another kind allows them only when
    // it has a source path that the plug-in manager says supports bookmarks.
    if (currentDocumentTab())
        return true;
    const QWidget* const current = ui->tabWidget->currentWidget();
    const QString source = current ? BrowserTabWidget::sourcePathOf(current) : QString();
    return !source.isEmpty() && m_pluginManager->supportsBookmarks(source);
}

void MainWindow::setToolbarEnabled(bool enabled)
{
    // findChildren searches recursively by default, so widgets nested inside the toolbar's groups
    // are switched too.
    for (QWidget* const widget : ui->toolbarWidget->findChildren<QWidget*>())
        widget->setEnabled(enabled);
}

void MainWindow::updateButtonStates()
{
    setToolbarEnabled(currentDocumentTab() != nullptr);
    // Emitted on every call, whether or not the value changed.
    emit bookmarkCommandsEnabledChanged(bookmarkCommandsEnabled());
}

void MainWindow::onCurrentTabChanged(int)
{
    if (const DocumentTabWidget* const tab = currentDocumentTab()) {
        // Mode 0 is the hidden panel, so the button is checked for both thumbnails and search
        // results.
        ui->btnView->setChecked(tab->leftPanelMode() != 0);
        // The two layout buttons set every tab, but a tab opens with its own modes: they show
        // those of the tab in front.
        ui->btnDoublePage->setChecked(tab->showsPagesSideBySide());
        ui->btnSinglePage->setChecked(!tab->continuousMode());
    }
    // A click anywhere in the toolbar gives the keyboard to the central widget, and through it
    // to the tab in front, so that the keys go on acting on the document.
    ui->centralwidget->setFocusProxy(ui->tabWidget->currentWidget());
    updateButtonStates();
}

void MainWindow::onAllTabClosed()
{
    ui->stackedWidget->setCurrentWidget(ui->emptyPage);
    setToolbarEnabled(false);
    emit bookmarkCommandsEnabledChanged(false);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Events of other objects, and drag events the handler turns down, go on to the base filter.
    if ((watched == ui->emptyPage || watched == ui->tabWidget) && handleDragAndDrop(event))
        return true;
    return QMainWindow::eventFilter(watched, event);
}

bool MainWindow::handleDragAndDrop(QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto* const drag = static_cast<QDragEnterEvent*>(event);
        // A drag without URLs falls through to the base filter; one with URLs but none openable is
        // ignored and still consumed here.
        if (!drag->mimeData()->hasUrls())
            return false;
        for (const QUrl& url : drag->mimeData()->urls()) {
            // The first URL the plug-in manager can open accepts the whole drag as a copy, even
            // when other URLs in it cannot be opened.
            if (m_pluginManager->canOpen(url.toLocalFile())) {
                drag->setDropAction(Qt::CopyAction);
                drag->accept();
                return true;
            }
        }
        drag->ignore();
        return true;
    }
    case QEvent::DragMove:
        // Accepted unconditionally: whether a drop is possible was settled at DragEnter.
        static_cast<QDragMoveEvent*>(event)->acceptProposedAction();
        return true;
    case QEvent::Drop: {
        auto* const drop = static_cast<QDropEvent*>(event);
        // Each dropped URL is turned into a local file path and opened in turn, in the drop's
        // order.
        for (const QUrl& url : drop->mimeData()->urls())
            openDocument(url.toLocalFile());
        drop->acceptProposedAction();
        return true;
    }
    default:
        return false;
    }
}

void MainWindow::on_btnView_clicked()
{
    onCurrentTab([this](DocumentTabWidget& tab) {
        // Any non-zero mode counts as shown, so a click hides it; a hidden panel reopens on the
        // thumbnails, not on the search results.
        if (tab.leftPanelMode() != 0) {
            tab.hideLeftPanel();
            ui->btnView->setChecked(false);
        } else {
            tab.showThumbnails();
            ui->btnView->setChecked(true);
        }
    });
}

void MainWindow::on_btnZoomOut_clicked()
{
    onCurrentTab([](DocumentTabWidget& tab) { tab.zoomOut(); });
}

void MainWindow::on_btnZoomIn_clicked()
{
    onCurrentTab([](DocumentTabWidget& tab) { tab.zoomIn(); });
}

void MainWindow::on_btnZoomToOne_clicked()
{
    onCurrentTab([](DocumentTabWidget& tab) { tab.originalSize(); });
}

void MainWindow::on_btnZoomToFit_clicked()
{
    onCurrentTab([](DocumentTabWidget& tab) { tab.fitToWidth(); });
}

void MainWindow::on_btnDoublePage_clicked()
{
    // Read after the click has toggled the button, so it holds the new state, applied to every
    // document tab and not only the one in front.
    const bool twoPages = ui->btnDoublePage->isChecked();
    for (DocumentTabWidget* const tab : documentTabs()) {
        if (twoPages)
            tab->setTwoPagesLayout();
        else
            tab->setSinglePageLayout();
    }
}

void MainWindow::on_btnSinglePage_clicked()
{
    // Checked means single page, so continuous is its inverse, as in onCurrentTabChanged.
    const bool continuous = !ui->btnSinglePage->isChecked();
    for (DocumentTabWidget* const tab : documentTabs())
        tab->setContinuousMode(continuous);
}

void MainWindow::on_btnFirstPage_clicked()
{
    onCurrentTab([](DocumentTabWidget& tab) { tab.firstPage(); });
}

void MainWindow::on_btnLastPage_clicked()
{
    onCurrentTab([](DocumentTabWidget& tab) { tab.lastPage(); });
}

void MainWindow::on_btnPreviousPage_clicked()
{
    onCurrentTab([](DocumentTabWidget& tab) { tab.previousPage(); });
}

void MainWindow::on_btnNextPage_clicked()
{
    onCurrentTab([](DocumentTabWidget& tab) { tab.nextPage(); });
}

void MainWindow::on_btnAllPageLeftRotate_clicked()
{
    onCurrentTab([](DocumentTabWidget& tab) { tab.rotateAllPages(false); });
}

void MainWindow::on_btnAllPageRightRotate_clicked()
{
    onCurrentTab([](DocumentTabWidget& tab) { tab.rotateAllPages(true); });
}

void MainWindow::on_btnSinglePageLeftRotate_clicked()
{
    onCurrentTab([](DocumentTabWidget& tab) { tab.rotateCurrentPage(false); });
}

void MainWindow::on_btnSinglePageRightRotate_clicked()
{
    onCurrentTab([](DocumentTabWidget& tab) { tab.rotateCurrentPage(true); });
}

void MainWindow::on_btnBookmarks_clicked()
{
    onCurrentTab([](DocumentTabWidget& tab) { tab.addBookmark(); });
}

QString MainWindow::bookmarkName(int index) const
{
    // A tab of another kind gives an empty name and so drops out of the manager's list and of
    // jumps.
    const auto* const tab = qobject_cast<const DocumentTabWidget*>(ui->tabWidget->widget(index));
    if (!tab)
        return {};
    const QString name = QFileInfo(tab->sourcePath()).fileName();
    // A tab whose source path has no file name goes by its tab text.
    return name.isEmpty() ? ui->tabWidget->tabText(index) : name;
}

void MainWindow::showBookmarkManagerDialog()
{
    QStringList names;
    for (int index = 0; index < ui->tabWidget->count(); ++index) {
        const QString name = bookmarkName(index);
        // Tabs of the same file name give one entry; jumpToBookmark then picks the first tab going
        // by it.
        if (!name.isEmpty() && !names.contains(name))
            names.append(name);
    }
    BookmarkListDialog dialog(names, this);
    connect(&dialog, &BookmarkListDialog::jumpToPage, this, &MainWindow::jumpToBookmark);
    dialog.exec();
}

void MainWindow::jumpToBookmark(const QString& fileName, int pageNumber)
{
    // Page numbers are 1-based; zero or a negative page is ignored, as is a name no tab goes by.
    if (fileName.isEmpty() || pageNumber <= 0)
        return;
    for (int index = 0; index < ui->tabWidget->count(); ++index) {
        if (bookmarkName(index) == fileName) {
            ui->tabWidget->setCurrentIndex(index);
            // The cast cannot fail: fileName is non-empty here, and bookmarkName returns a
            // non-empty name only for a document tab.
            qobject_cast<DocumentTabWidget*>(ui->tabWidget->widget(index))->jumpToPage(pageNumber);
            return;
        }
    }
}

void MainWindow::on_btnPrint_clicked()
{
    onCurrentTab([](DocumentTabWidget& tab) { tab.print(); });
}

void MainWindow::on_btnSave_clicked()
{
    onCurrentTab([](DocumentTabWidget& tab) { tab.exportAsPdf(); });
}

void MainWindow::onSearchEditingFinished()
{
    onCurrentTab([this](DocumentTabWidget& tab) {
        const QString text = ui->searchBox->text();
        // Text of only blanks counts as empty and clears the search. Clicking the button, rather
        // than setting its check state, runs on_btnView_clicked, so the panel really opens before
        // the search starts.
        if (!text.trimmed().isEmpty()) {
            if (!ui->btnView->isChecked())
                ui->btnView->click();
            tab.startSearch(text);
        } else {
            // The search is cleared first, then a shown panel is hidden by the same click path.
            tab.clearSearch();
            if (ui->btnView->isChecked())
                ui->btnView->click();
        }
    });
}

void MainWindow::on_btnOpenFile_clicked()
{
    // The dialog starts in the last open path from AppConfig; cancelling gives an empty list, so
    // nothing opens.
    const QStringList paths = QFileDialog::getOpenFileNames(this, tr("Open Document"),
                                                            AppConfig::instance()->lastOpenPath(),
                                                            m_pluginManager->fileDialogFilter());
    for (const QString& path : paths)
        openDocument(path);
}

void MainWindow::onLoaderProgress(int current, int total, const QString& detail)
{
    // sender() is the loader that emitted, which lets the opener match the signal to its document;
    // it is null if the slot is called directly instead of through a signal.
    m_opener->onLoaderProgress(sender(), current, total, detail);
}

void MainWindow::onLoaderPdfFileReady(const QString& pdfPath)
{
    m_opener->onLoaderPdfFileReady(sender(), pdfPath);
}

void MainWindow::onLoaderPdfDataReady(const QByteArray& pdfData)
{
    m_opener->onLoaderPdfDataReady(sender(), pdfData);
}

void MainWindow::onLoaderFailed(const QString& message)
{
    m_opener->onLoaderFailed(sender(), message);
}

void MainWindow::onLoaderWarning(const QString& message)
{
    m_opener->onLoaderWarning(sender(), message);
}

void MainWindow::on_btnExport_clicked()
{
    // The export starts from the tab's source path, not from the document loaded in the tab.
    onCurrentTab(
        [this](DocumentTabWidget& tab) { m_imageExports->exportImages(tab.sourcePath()); });
}

void MainWindow::onImageExportProgress(int current, int total, const QString& detail)
{
    // As with the loaders, sender() tells the running exports apart.
    m_imageExports->onProgress(sender(), current, total, detail);
}

void MainWindow::onImageExportFinished()
{
    m_imageExports->onFinished(sender());
}

void MainWindow::onImageExportFailed(const QString& message)
{
    m_imageExports->onFailed(sender(), message);
}
