#pragma once

#include "main/tasktable.h"

#include <QObject>
#include <QSet>

class DocumentPluginManager;
class MainWindow;

// The main window's image export: asks for a folder, makes the output folder beside it, runs
// the document plug-in's exporter under a progress dialog and opens the folder when it ends.
// Keeps the running exporters from their start to their final signal. An output folder that an
// export made and that holds nothing when the export fails or is cancelled is removed again.
//
// Owned by the main window, which destroys it before its children; GUI thread only. The
// window's exporter slots hand their signals here with the exporter that sent them.
class ImageExports : public QObject
{
    Q_OBJECT

public:
    ImageExports(MainWindow& window, DocumentPluginManager& plugins);
    // The exporters still running are cancelled, each deleted once its final signal arrives.
    ~ImageExports() override;

    // The export command for the document at sourcePath.
    void exportImages(const QString& sourcePath);
    void startImageExport(QObject* exporter, const QString& outputFolder);

    void onProgress(QObject* exporter, int current, int total, const QString& detail);
    void onFinished(QObject* exporter);
    void onFailed(QObject* exporter, const QString& message);

    // The folder the images of sourcePath go to inside chosenFolder.
    static QString outputFolder(const QString& chosenFolder, const QString& sourcePath);

private:
    // Removes folder when this export made it, nothing was written into it and no other running
    // export writes there.
    void removeIfLeftEmpty(const QString& folder, bool made) const;

    MainWindow& m_window;
    DocumentPluginManager& m_plugins;
    TaskTable m_exporters;
    // The running exporters whose output folder did not exist before their export.
    QSet<QObject*> m_madeFolders;
};
