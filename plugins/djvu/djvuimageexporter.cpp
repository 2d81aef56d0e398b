/*
 * Exports page images by starting the converter in images mode with the output folder, a fresh
 * hidden work folder inside it and the page limit. Each converter message then becomes one of the
 * exporter's signals. Setup failures in start() are reported by a queued failed signal, so they
 * arrive after start() has returned, as converter results do.
 */
#include "plugins/djvu/djvuimageexporter.h"

#include "plugins/djvu/protocol/workfolder.h"

#include <QDir>
#include <QFileInfo>

using ConverterProtocol::Kind;

namespace {

constexpr QLatin1String exportFolderPrefix(".djvu-export-");

} // namespace

DjvuImageExporter::DjvuImageExporter(const QString& filePath, const QString& outputFolder,
                                     int limit)
    : m_filePath(filePath)
    , m_outputFolder(outputFolder)
    , m_limit(limit)
    , m_converter(std::make_unique<ConverterProcess>(
          QFileInfo(filePath).fileName(),
          [this](const ConverterProtocol::Message& message) { onMessage(message); }))
{ }

DjvuImageExporter::~DjvuImageExporter()
{
    // The converter is reset in the body, before any member or base class is destroyed.
    m_converter.reset();
}

void DjvuImageExporter::start()
{
    if (!QDir().mkpath(m_outputFolder)) {
        failLater(tr("The folder \"%1\" cannot be created.")
                      .arg(QDir::toNativeSeparators(m_outputFolder)));
        return;
    }
    // Abandoned folders are cleared before this exporter makes its own.
    WorkFolder::removeAbandoned(m_outputFolder, exportFolderPrefix);
    m_workFolder = std::make_unique<WorkFolder>(m_outputFolder, exportFolderPrefix);
    if (!m_workFolder->isValid()) {
        failLater(tr("The images cannot be written to \"%1\".")
                      .arg(QDir::toNativeSeparators(m_outputFolder)));
        return;
    }
    // The arguments follow the converter's images mode: document, output folder, work folder,
    // limit.
    m_converter->start({QLatin1String(ConverterProtocol::imagesMode), m_filePath, m_outputFolder,
                        m_workFolder->path(), QString::number(m_limit)});
}

void DjvuImageExporter::cancel()
{
    m_converter->cancel();
}

void DjvuImageExporter::onMessage(const ConverterProtocol::Message& message)
{
    switch (message.kind) {
    case Kind::Started:
        emit progress(0, message.total,
                      tr("Exporting \"%1\"").arg(QFileInfo(m_filePath).fileName()));
        break;
    case Kind::PageDone:
        emit progress(message.number, message.total,
                      tr("Page %1 of %2 exported").arg(message.number).arg(message.total));
        break;
    case Kind::ImageWritten:
        emit imageExported(message.text);
        break;
    case Kind::PageDamaged:
        // A damaged page is not reported during export.
        break;
    case Kind::Finished:
        // The work folder is released before the final signal, whatever a receiver then does with
        // the exporter.
        m_workFolder.reset();
        emit finished();
        break;
    case Kind::Failed:
        m_workFolder.reset();
        emit failed(message.text);
        break;
    }
}

void DjvuImageExporter::failLater(const QString& message)
{
    QMetaObject::invokeMethod(
        this, [this, message] { emit failed(message); }, Qt::QueuedConnection);
}
