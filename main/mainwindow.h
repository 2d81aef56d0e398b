#pragma once

#include "plugin_api/idocumentwidgethost.h"

#include <memory>

#include <QMainWindow>

class DocumentOpener;
class ImageExports;
class DocumentPluginManager;
class ProgramEnd;
class DocumentTabWidget;
class Ui_MainWindow;

// The document window: a toolbar of grouped buttons and a search box above either the empty
// page or the tabs of the open documents. A facade over its form, the plug-in manager, the
// document opener (which keeps the running loaders) and the image exports; the host that widget
// plug-ins are given. Wrapped by the window frame, never a top-level window of its own.
//
// GUI thread only; plug-in signals arrive queued and are told apart by their sender.
class MainWindow : public QMainWindow, public IDocumentWidgetHost
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    void openDocument(const QString& path);
    bool bookmarkCommandsEnabled() const;
    void setToolbarEnabled(bool enabled);
    void updateButtonStates();
    QString temporaryDirectory() const override;

    DocumentPluginManager* pluginManager() const { return m_pluginManager; }
    // Decides, when the window is closed, whether the program ends.
    ProgramEnd* programEnd() const { return m_end; }
    // The document loaders started and not yet ended.
    QList<QObject*> runningLoaders() const;

signals:
    void bookmarkCommandsEnabledChanged(bool enabled);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Closing the window ends the program: refused when a document with unsaved changes is to be
    // kept.
    void closeEvent(QCloseEvent* event) override;

private slots:
    void on_btnOpenFile_clicked();
    void on_btnView_clicked();
    void on_btnZoomOut_clicked();
    void on_btnZoomIn_clicked();
    void on_btnZoomToOne_clicked();
    void on_btnZoomToFit_clicked();
    void on_btnDoublePage_clicked();
    void on_btnSinglePage_clicked();
    void on_btnFirstPage_clicked();
    void on_btnLastPage_clicked();
    void on_btnPreviousPage_clicked();
    void on_btnNextPage_clicked();
    void on_btnAllPageLeftRotate_clicked();
    void on_btnAllPageRightRotate_clicked();
    void on_btnSinglePageLeftRotate_clicked();
    void on_btnSinglePageRightRotate_clicked();
    void on_btnBookmarks_clicked();
    void showBookmarkManagerDialog();
    void on_btnPrint_clicked();
    void on_btnSave_clicked();
    void on_btnExport_clicked();
    void onLoaderProgress(int current, int total, const QString& detail);
    void onLoaderPdfFileReady(const QString& pdfPath);
    void onLoaderPdfDataReady(const QByteArray& pdfData);
    void onLoaderFailed(const QString& message);
    void onLoaderWarning(const QString& message);
    void onImageExportProgress(int current, int total, const QString& detail);
    void onImageExportFinished();
    void onImageExportFailed(const QString& message);

private:
    DocumentTabWidget* currentDocumentTab() const;
    QList<DocumentTabWidget*> documentTabs() const;
    // Asks about each document with unsaved changes once, showing its tab; false when the user
    // kept one, with the tab and the focus back as they were.
    bool mayCloseDocuments();
    // Runs command on the current tab when it is a document tab.
    template<typename Command>
    void onCurrentTab(Command command);
    bool handleDragAndDrop(QEvent* event);
    void onAllTabClosed();
    void onCurrentTabChanged(int index);
    void onSearchEditingFinished();
    // The name a document tab goes by in the bookmark manager: its source file's name, else its
    // tab text.
    QString bookmarkName(int index) const;
    void jumpToBookmark(const QString& fileName, int pageNumber);

    std::unique_ptr<Ui_MainWindow> ui;
    DocumentPluginManager* m_pluginManager = nullptr;
    ProgramEnd* m_end = nullptr;
    // After the form, so that they go first.
    std::unique_ptr<DocumentOpener> m_opener;
    std::unique_ptr<ImageExports> m_imageExports;
};
