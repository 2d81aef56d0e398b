/*
 * Turns a request to open a path into a tab. openDocument makes the path absolute, reuses an open
 * tab or a running load of the same file, and otherwise hands the file to a widget plug-in or to a
 * document plug-in's loader. A loader is entered in the task table by startLoader before it
 * starts. Its signals reach the main window, whose slots pass them back to the onLoader methods
 * with the sender. The handlers for the ending signals call m_loaders.finish and open a tab only
 * when it accepts the loader. Every new tab goes through showNewTab and rememberOpened, which keep
 * the tab widget's open-file list, the last open folder and the recent files in step.
 */
#include "main/documentopener.h"

#include "common/appconfig.h"
#include "common/messagebox.h"
#include "main/browsertabwidget.h"
#include "main/convertedfiles.h"
#include "main/documentpluginmanager.h"
#include "main/documentprogressdialog.h"
#include "main/documenttabwidget.h"
#include "main/mainwindow.h"
#include "main/mainwindowui.h"
#include "main/messagelist.h"
#include "main/recentfiles.h"
#include "plugin_api/idocumentloader.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QStackedWidget>

// These three signals are the ones whose handlers below end a task through m_loaders.finish.
DocumentOpener::DocumentOpener(MainWindow& window, Ui_MainWindow& ui,
                               DocumentPluginManager& plugins)
    : m_window(window)
    , m_ui(ui)
    , m_plugins(plugins)
    , m_loaders(&window,
                {SIGNAL(pdfFileReady(QString)), SIGNAL(pdfDataReady(QByteArray)),
                 SIGNAL(failed(QString))})
{ }

DocumentOpener::~DocumentOpener() = default;

void DocumentOpener::openDocument(const QString& path)
{
    // An empty path returns before any file check, so no warning is shown for it.
    if (path.isEmpty())
        return;
    const QFileInfo file(path);
    if (!file.exists()) {
        showWarning(&m_window, MainWindow::tr("Open Failed"),
                    MainWindow::tr("File does not exist."));
        return;
    }
    // The absolute form is what showNewTab stores through addOpenFile, so a path relative to the
    // current folder matches the absolute spelling of the same file.
    const QString absolutePath = file.absoluteFilePath();
    const qsizetype openIndex = m_ui.tabWidget->openFiles().indexOf(absolutePath);
    if (openIndex >= 0) {
        // Asking again for an open file still counts as opening it: its folder and recent-files
        // entry are refreshed before its tab is selected.
        rememberOpened(absolutePath);
        m_ui.tabWidget->setCurrentIndex(int(openIndex));
        m_ui.stackedWidget->setCurrentWidget(m_ui.tabPage);
        return;
    }
    // A second request while the first load runs would add a tab the open-file list does not
    // know; its progress dialog is brought forward instead, shown again if Escape hid it.
    for (const TaskEntry& running : m_loaders.entries()) {
        if (running.path == absolutePath) {
            if (running.dialog) {
                running.dialog->show();
                running.dialog->raise();
                running.dialog->activateWindow();
            }
            return;
        }
    }
    // A name without a suffix gives an empty key, which neither table ever holds, so such a file
    // stops here.
    if (!m_plugins.canOpen(absolutePath)) {
        showWarning(&m_window, MainWindow::tr("Unsupported Format"),
                    MainWindow::tr("No document plugin can open this file."));
        return;
    }
    // When both kinds of plug-in claim the same key, the widget plug-in is used.
    if (m_plugins.hasWidgetPlugin(absolutePath)) {
        openWithWidgetPlugin(absolutePath);
        return;
    }
    IDocumentLoader* const loader = m_plugins.createLoader(absolutePath);
    if (!loader) {
        showWarning(&m_window, MainWindow::tr("Open Failed"),
                    MainWindow::tr("No document plugin can open this file."));
        return;
    }
    // The loader is registered and connected before start(), so a signal it emits at once from
    // start() already finds its task and its connections.
    startLoader(loader, absolutePath);
    loader->start();
}

void DocumentOpener::openWithWidgetPlugin(const QString& absolutePath)
{
    QString error;
    QWidget* const widget
        = m_plugins.createDocumentWidget(absolutePath, m_ui.tabWidget, &m_window, &error);
    if (!widget) {
        showWarning(&m_window, MainWindow::tr("Open Failed"),
                    error.isEmpty() ? MainWindow::tr("File error. Unable to open document.")
                                    : error);
        return;
    }
    widget->setProperty(BrowserTabWidget::sourceFilePathProperty, absolutePath);
    rememberOpened(absolutePath);
    showNewTab(widget, absolutePath, QFileInfo(absolutePath).fileName());
}

void DocumentOpener::startLoader(QObject* loader, const QString& absolutePath)
{
    // The cancel callback casts the loader again because startLoader takes a plain QObject; if the
    // cast fails, the callback does nothing.
    m_loaders.add(loader, absolutePath, QFileInfo(absolutePath).fileName(), [loader] {
        if (auto* const documentLoader = qobject_cast<IDocumentLoader*>(loader))
            documentLoader->cancel();
    });
    // These are string-based connections, so a loader that lacks one of these signals is still
    // started; only that connection fails, with a run-time warning.
    connect(loader, SIGNAL(progress(int, int, QString)), &m_window,
            SLOT(onLoaderProgress(int, int, QString)));
    connect(loader, SIGNAL(pdfFileReady(QString)), &m_window, SLOT(onLoaderPdfFileReady(QString)));
    connect(loader, SIGNAL(pdfDataReady(QByteArray)), &m_window,
            SLOT(onLoaderPdfDataReady(QByteArray)));
    connect(loader, SIGNAL(failed(QString)), &m_window, SLOT(onLoaderFailed(QString)));
    connect(loader, SIGNAL(warning(QString)), &m_window, SLOT(onLoaderWarning(QString)));
}

void DocumentOpener::onLoaderProgress(QObject* loader, int current, int total,
                                      const QString& detail)
{
    m_loaders.progress(loader, current, total, detail);
}

void DocumentOpener::onLoaderPdfFileReady(QObject* loader, const QString& pdfPath)
{
    TaskEntry entry;
    // The tab opens only when finish accepts the loader, and the warnings gathered in the entry
    // are shown only if the tab then opened.
    if (m_loaders.finish(loader, true, &entry) && openPdfTab(entry.path, pdfPath))
        warnLater(entry);
}

void DocumentOpener::onLoaderPdfDataReady(QObject* loader, const QByteArray& pdfData)
{
    TaskEntry entry;
    if (m_loaders.finish(loader, true, &entry) && openPdfDataTab(entry.path, pdfData))
        warnLater(entry);
}

void DocumentOpener::onLoaderWarning(QObject* loader, const QString& message)
{
    m_loaders.warn(loader, message);
}

void DocumentOpener::warnLater(const TaskEntry& entry)
{
    if (entry.warnings.isEmpty())
        return;
    const QString text = MainWindow::tr("\"%1\" is open, but not all of it could be read:")
                             .arg(QFileInfo(entry.path).fileName())
        + QStringLiteral("\n\n") + messageList(entry.warnings);
    // The box is queued so that it appears after this handler returns and the new tab is on
    // screen, not inside the loader's signal; the lambda copies the text and the window pointer.
    QMetaObject::invokeMethod(
        &m_window,
        [window = &m_window, text] {
            showWarning(window, MainWindow::tr("Document Damaged"), text);
        },
        Qt::QueuedConnection);
}

void DocumentOpener::onLoaderFailed(QObject* loader, const QString& message)
{
    TaskEntry entry;
    // An empty message ends the task without a box. A non-empty one is logged in full, while the
    // user sees only a generic text.
    if (!m_loaders.finish(loader, false, &entry) || message.isEmpty())
        return;
    qWarning() << "[Kestrova] Open failed:" << message;
    showWarning(&m_window, MainWindow::tr("Open Failed"),
                MainWindow::tr("File error. Unable to open the document."));
}

DocumentTabWidget* DocumentOpener::openPdfTab(const QString& sourcePath, const QString& pdfPath)
{
    // The tab is held by unique_ptr until addDocumentTab, so a failed open deletes it here instead
    // of leaving an empty child of the tab widget.
    auto tab = std::make_unique<DocumentTabWidget>(m_ui.tabWidget);
    // Only a PDF that ConvertedFiles reports as converted from sourcePath is registered for
    // removal with this tab; the registration happens before the open is tried.
    if (ConvertedFiles::isConverted(sourcePath, pdfPath))
        ConvertedFiles::instance()->removeWith(tab.get(), pdfPath);
    if (!tab->openPdfFile(sourcePath, pdfPath))
        return nullptr;
    return addDocumentTab(std::move(tab), sourcePath);
}

DocumentTabWidget* DocumentOpener::openPdfDataTab(const QString& sourcePath,
                                                  const QByteArray& pdfData)
{
    auto tab = std::make_unique<DocumentTabWidget>(m_ui.tabWidget);
    if (!tab->openPdfData(sourcePath, pdfData))
        return nullptr;
    return addDocumentTab(std::move(tab), sourcePath);
}

DocumentTabWidget* DocumentOpener::addDocumentTab(std::unique_ptr<DocumentTabWidget> owned,
                                                  const QString& sourcePath)
{
    DocumentTabWidget* const tab = owned.release();
    // The path is made absolute again, so the property and the open-file list hold the same form
    // whatever the caller passed.
    const QString absolutePath = QFileInfo(sourcePath).absoluteFilePath();
    tab->setProperty(BrowserTabWidget::sourceFilePathProperty, absolutePath);
    rememberOpened(absolutePath);
    // Document tabs get no tooltip; widget plug-in tabs pass the file name as their tooltip.
    showNewTab(tab, absolutePath, QString());
    return tab;
}

void DocumentOpener::showNewTab(QWidget* tab, const QString& absolutePath, const QString& toolTip)
{
    const int index = m_ui.tabWidget->addTab(tab, QFileInfo(absolutePath).fileName());
    if (!toolTip.isEmpty())
        m_ui.tabWidget->setTabToolTip(index, toolTip);
    m_ui.tabWidget->addOpenFile(absolutePath);
    m_ui.tabWidget->setCurrentIndex(index);
    m_ui.stackedWidget->setCurrentWidget(m_ui.tabPage);
    // The button states are updated last, after the new tab has become current.
    m_window.updateButtonStates();
}

void DocumentOpener::rememberOpened(const QString& absolutePath)
{
    // The remembered folder is the file's parent folder, not the file itself.
    AppConfig::instance()->setLastOpenPath(QFileInfo(absolutePath).absolutePath());
    RecentFiles::add(absolutePath);
}
