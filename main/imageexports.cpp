/*
 * Runs embedded-image exports for the main window. exportImages checks the format, asks for a
 * folder, makes a subfolder named after the document and starts a plug-in exporter registered in
 * m_exporters, with its signals wired to the window's slots. onProgress, onFinished and onFailed
 * take each report by exporter. m_madeFolders marks the exporters whose folder this class created,
 * so that a failed or cancelled export removes that folder when it is empty and no running export
 * uses it.
 */
#include "main/imageexports.h"

#include "common/appconfig.h"
#include "common/messagebox.h"
#include "main/documentpluginmanager.h"
#include "main/mainwindow.h"
#include "plugin_api/idocumentimageexporter.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QUrl>

ImageExports::ImageExports(MainWindow& window, DocumentPluginManager& plugins)
    : m_window(window)
    , m_plugins(plugins)
    , m_exporters(&window, {SIGNAL(finished()), SIGNAL(failed(QString))})
{ }

ImageExports::~ImageExports() = default;

QString ImageExports::outputFolder(const QString& chosenFolder, const QString& sourcePath)
{
    // completeBaseName drops only the last suffix: chosen /out with source /docs/report.v2.docx
    // gives /out/report.v2_images.
    return QDir(chosenFolder)
        .filePath(QFileInfo(sourcePath).completeBaseName() + QStringLiteral("_images"));
}

void ImageExports::exportImages(const QString& sourcePath)
{
    const QString title = MainWindow::tr("Export Images");
    // Asked first, so that a format without image export leaves no empty folder behind and no
    // folder is asked for in vain.
    if (!m_plugins.supportsImageExport(sourcePath)) {
        showInformation(
            &m_window, title,
            MainWindow::tr("This document format does not support embedded image export yet."));
        return;
    }
    const QString chosen = QFileDialog::getExistingDirectory(
        &m_window, MainWindow::tr("Select Output Folder"), AppConfig::instance()->lastSavePath(),
        QFileDialog::ShowDirsOnly);
    if (chosen.isEmpty())
        return;
    AppConfig::instance()->setLastSavePath(chosen);
    const QString folder = outputFolder(chosen, sourcePath);
    // Checked before mkpath, so only a folder this call creates is ever removed again.
    const bool made = !QFileInfo::exists(folder);
    if (!QDir().mkpath(folder)) {
        showWarning(&m_window, title, MainWindow::tr("Unable to create output folder."));
        return;
    }
    IDocumentImageExporter* const exporter = m_plugins.createImageExporter(sourcePath, folder, -1);
    if (!exporter) {
        // The folder made above goes again when it is still empty.
        removeIfLeftEmpty(folder, made);
        showWarning(&m_window, title, MainWindow::tr("Unable to create image exporter."));
        return;
    }
    startImageExport(exporter, folder);
    // Marked before start, so a finish or failure reported from within start already finds the
    // mark.
    if (made)
        m_madeFolders.insert(exporter);
    exporter->start();
}

void ImageExports::startImageExport(QObject* exporter, const QString& outputFolder)
{
    // The cancel callback casts first and does nothing for an object that is not an image
    // exporter.
    m_exporters.add(exporter, outputFolder, MainWindow::tr("Exporting images..."), [exporter] {
        if (auto* const imageExporter = qobject_cast<IDocumentImageExporter*>(exporter))
            imageExporter->cancel();
    });
    connect(exporter, SIGNAL(progress(int, int, QString)), &m_window,
            SLOT(onImageExportProgress(int, int, QString)));
    connect(exporter, SIGNAL(finished()), &m_window, SLOT(onImageExportFinished()));
    connect(exporter, SIGNAL(failed(QString)), &m_window, SLOT(onImageExportFailed(QString)));
}

void ImageExports::onProgress(QObject* exporter, int current, int total, const QString& detail)
{
    m_exporters.progress(exporter, current, total, detail);
}

void ImageExports::onFinished(QObject* exporter)
{
    // A finished export keeps its folder; the mark is just dropped.
    m_madeFolders.remove(exporter);
    TaskEntry entry;
    if (m_exporters.finish(exporter, true, &entry))
        QDesktopServices::openUrl(QUrl::fromLocalFile(entry.path));
}

void ImageExports::onFailed(QObject* exporter, const QString& message)
{
    const bool made = m_madeFolders.remove(exporter);
    TaskEntry entry;
    // An exporter that is not registered is ignored, with no folder removed and no warning.
    if (!m_exporters.finish(exporter, false, &entry))
        return;
    // A cancel fails too: the images written before it stay, an empty folder goes.
    removeIfLeftEmpty(entry.path, made);
    if (!message.isEmpty())
        showWarning(&m_window, MainWindow::tr("Export Images"), message);
}

void ImageExports::removeIfLeftEmpty(const QString& folder, bool made) const
{
    if (!made)
        return;
    // Another export still running into the same folder keeps it.
    for (const TaskEntry& running : m_exporters.entries()) {
        if (running.path == folder)
            return;
    }
    // Removes the folder only when it is empty: what any export wrote there stays.
    QDir().rmdir(folder);
}
