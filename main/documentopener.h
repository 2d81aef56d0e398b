#pragma once

#include "main/tasktable.h"

#include <memory>

#include <QObject>
#include <QString>

class DocumentPluginManager;
class DocumentTabWidget;
class IDocumentWidgetHost;
class MainWindow;
class Ui_MainWindow;

// Opens documents for the main window: checks the file, brings an already open one forward,
// shows a widget plug-in's widget as a tab, or runs a document plug-in's loader under a progress
// dialog and shows its PDF in a document tab. Keeps the running loaders, each with its document's
// path and dialog, from their start to their final signal. A loader's PDF file in the per-user
// Temp folder is the document's converted file: ConvertedFiles removes it when its tab goes.
//
// Owned by the main window, which destroys it before its children; GUI thread only. The window's
// loader slots hand their signals here with the loader that sent them.
class DocumentOpener : public QObject
{
    Q_OBJECT

public:
    DocumentOpener(MainWindow& window, Ui_MainWindow& ui, DocumentPluginManager& plugins);
    // The loaders still running are cancelled, each deleted once its final signal arrives.
    ~DocumentOpener() override;

    void openDocument(const QString& path);
    void openWithWidgetPlugin(const QString& absolutePath);
    void startLoader(QObject* loader, const QString& absolutePath);
    DocumentTabWidget* openPdfTab(const QString& sourcePath, const QString& pdfPath);
    DocumentTabWidget* openPdfDataTab(const QString& sourcePath, const QByteArray& pdfData);

    void onLoaderProgress(QObject* loader, int current, int total, const QString& detail);
    void onLoaderPdfFileReady(QObject* loader, const QString& pdfPath);
    void onLoaderPdfDataReady(QObject* loader, const QByteArray& pdfData);
    void onLoaderFailed(QObject* loader, const QString& message);

    // The loaders started and not yet ended.
    QList<QObject*> runningLoaders() const { return m_loaders.tasks(); }

private:
    // Adds the opened tab, which the tab widget owns from then on.
    DocumentTabWidget* addDocumentTab(std::unique_ptr<DocumentTabWidget> tab,
                                      const QString& sourcePath);
    void showNewTab(QWidget* tab, const QString& absolutePath, const QString& toolTip);
    static void rememberOpened(const QString& absolutePath);

    MainWindow& m_window;
    Ui_MainWindow& m_ui;
    DocumentPluginManager& m_plugins;
    TaskTable m_loaders;
};
