/*
 * An exporter that runs as a ScriptedRun of m_count steps. Each step is writeImage for one image,
 * finish gives the final signal, and the failure callback emits failed with the cancel message.
 * start() and cancel() only forward to the run, which decides the thread and the waiting.
 */
#include "tests/main/testplugins/scriptedimageexporter.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QVariant>

namespace zelmora::Test {

// The initialisers run in declaration order. m_count reads m_script after the move, and m_run's
// lambdas capture this for use once the run starts.
ScriptedImageExporter::ScriptedImageExporter(const QString& documentPath,
                                             const QString& outputFolder, int limit,
                                             DocumentScript::ImageExport script, QObject* plugin)
    : m_script(std::move(script))
    , m_outputFolder(outputFolder)
    , m_count(imageCount(m_script.images, limit))
    , m_run({m_script.ownThread, m_script.result == DocumentScript::ExportResult::WaitForCancel,
             m_count, [this](int index, QString* error) { return writeImage(index, error); },
             [this] { finish(); }, [this](const QString& message) { emit failed(message); },
             m_script.cancelMessage})
{
    setProperty("documentPath", documentPath);
    setProperty("outputFolder", outputFolder);
    setProperty("limit", limit);
    setProperty("pluginObject", QVariant::fromValue(plugin));
}

ScriptedImageExporter::~ScriptedImageExporter() = default;

void ScriptedImageExporter::start()
{
    m_run.start();
}

void ScriptedImageExporter::cancel()
{
    m_run.cancel();
}

int ScriptedImageExporter::imageCount(int scripted, int limit)
{
    // Scripted 5 with limit 3 gives 3, and limit 0 gives no images. A negative limit, such as -1,
    // keeps all 5.
    return limit >= 0 ? qMin(scripted, limit) : scripted;
}

QString ScriptedImageExporter::imageFileName(int index)
{
    // Index 0 gives "image-001.png". The width is a minimum, so index 999 gives "image-1000.png".
    return QStringLiteral("image-%1.png").arg(index + 1, 3, 10, QLatin1Char('0'));
}

bool ScriptedImageExporter::writeImage(int index, QString* error)
{
    const QString path = QDir(m_outputFolder).filePath(imageFileName(index));
    QImage image(8, 8, QImage::Format_RGB32);
    // The hue is kept in 0 to 359 by the modulo, so neighbouring images get different colours; for
    // example, index 8 gives 376 % 360 = 16.
    image.fill(QColor::fromHsv((index * 47) % 360, 200, 220));
    // An empty folder is refused before saving, so nothing is written relative to the current
    // directory. The message then names only the file, for example "Cannot write image-001.png".
    if (m_outputFolder.isEmpty() || !image.save(path, "PNG")) {
        *error = QStringLiteral("Cannot write %1").arg(path);
        return false;
    }
    emit imageExported(path);
    // For the second of three images this emits progress(2, 3, "Image 2 of 3").
    emit progress(index + 1, m_count, QStringLiteral("Image %1 of %2").arg(index + 1).arg(m_count));
    return true;
}

void ScriptedImageExporter::finish()
{
    // Every result other than Fail ends with finished().
    if (m_script.result == DocumentScript::ExportResult::Fail) {
        emit failed(m_script.message);
    } else {
        emit finished();
    }
}

} // namespace zelmora::Test
