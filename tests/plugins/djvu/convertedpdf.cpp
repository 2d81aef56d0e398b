/*
 * Helpers for tests of the DjVu plug-in's conversion to PDF. They load the plug-in, run a loader
 * to its end and open the resulting PDF in Poppler after checking where it was written. They also
 * list the PDF's images through pdfimages, render DjVu pages through ddjvu and measure how far two
 * images differ. Each helper that fails records a test failure with QTest::qFail and returns an
 * empty value, so callers check the result and return.
 */
#include "tests/plugins/djvu/convertedpdf.h"

#include "common/productconstants.h"
#include "plugin_api/idocumentloader.h"
#include "plugin_api/idocumentplugin.h"

#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>
#include <QProcess>
#include <QTest>

namespace zelmora::Test::ConvertedPdf {

namespace {

// The standard output of a tool that succeeded; empty, with the test failed, otherwise.
QByteArray runTool(const QString& program, const QStringList& arguments)
{
    // A timeout, a crash and a non-zero exit code all count as failure; the message carries the
    // arguments, the process error and standard error.
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        QTest::qFail(
            qPrintable(QStringLiteral("%1 %2 failed: %3 %4")
                           .arg(program, arguments.join(QLatin1Char(' ')), process.errorString(),
                                QString::fromLocal8Bit(process.readAllStandardError()))),
            __FILE__, __LINE__);
        return {};
    }
    return process.readAllStandardOutput();
}

} // namespace

IDocumentPlugin* loadPlugin(QPluginLoader& loader)
{
    QObject* const root = loader.instance();
    auto* const plugin = qobject_cast<IDocumentPlugin*>(root);
    // The interface cast alone would accept any document plug-in; the class name must also match,
    // so another plug-in found by the loader is rejected.
    if (!plugin || qstrcmp(root->metaObject()->className(), "DjvuDocumentPlugin") != 0) {
        QTest::qFail(qPrintable(QStringLiteral("no DjVu plug-in in %1: %2")
                                    .arg(loader.fileName(), loader.errorString())),
                     __FILE__, __LINE__);
        return nullptr;
    }
    return plugin;
}

QString tempFolder()
{
    // The folder the converted PDF must be written to; open rejects a file anywhere else.
    return QDir::homePath() + TEMP_DIR;
}

std::unique_ptr<PluginSignalRecorder> convert(IDocumentPlugin& plugin, const QString& path,
                                              bool cancelAtOnce)
{
    std::unique_ptr<IDocumentLoader> loader(plugin.createLoader(path));
    if (!loader) {
        QTest::qFail(qPrintable(QStringLiteral("no loader for %1").arg(path)), __FILE__, __LINE__);
        return {};
    }
    // The loader's ownership passes to runToEnd, which waits at most timeoutMs.
    return runToEnd(std::move(loader), cancelAtOnce, timeoutMs);
}

std::unique_ptr<Poppler::Document> open(const PluginSignalRecorder& recorder)
{
    // Only the last recorded event decides: it must announce a ready PDF, and its text is the
    // file's path.
    const PluginSignalRecorder::Event ending = recorder.finalEvent();
    if (ending.kind != PluginSignalRecorder::Kind::PdfFileReady) {
        QTest::qFail(qPrintable(QStringLiteral("no PDF file:\n") + recorder.describe()), __FILE__,
                     __LINE__);
        return {};
    }
    const QFileInfo file(ending.text);
    // Canonical forms are compared so links or relative parts in either path do not cause a
    // mismatch.
    if (file.canonicalPath() != QFileInfo(tempFolder()).canonicalFilePath()
        || file.suffix() != QStringLiteral("pdf")) {
        QTest::qFail(
            qPrintable(QStringLiteral("%1 is not a PDF file in %2").arg(ending.text, tempFolder())),
            __FILE__, __LINE__);
        return {};
    }
    std::unique_ptr<Poppler::Document> pdf = Poppler::Document::load(ending.text);
    // A locked document is rejected as well as one Poppler cannot load.
    if (!pdf || pdf->isLocked()) {
        QTest::qFail(qPrintable(QStringLiteral("Poppler cannot open %1").arg(ending.text)),
                     __FILE__, __LINE__);
        return {};
    }
    return pdf;
}

std::unique_ptr<Poppler::Document> convertedDocument(IDocumentPlugin& plugin, const QString& path)
{
    const auto recorder = convert(plugin, path);
    // A failed conversion has already failed the test, so no PDF is opened.
    return recorder ? open(*recorder) : nullptr;
}

QList<Image> images(const QString& pdfPath)
{
    // Two heading lines, then: page num type width height color comp bpc enc interp ...
    QList<Image> found;
    // A failed run gives empty output, so no lines are parsed and the list is empty.
    const QStringList lines = QString::fromLocal8Bit(runTool(QStringLiteral("pdfimages"),
                                                             {QStringLiteral("-list"), pdfPath}))
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : lines.mid(2)) {
        const QStringList fields = line.simplified().split(QLatin1Char(' '));
        // Lines with fewer than nine fields are skipped. The fields used are page (0), type (2),
        // width and height (3, 4), colour (5), bits per component (7) and encoding (8); fields 1
        // and 6 are ignored.
        if (fields.size() > 8) {
            found.append({fields.at(0).toInt(), fields.at(2),
                          QSize(fields.at(3).toInt(), fields.at(4).toInt()), fields.at(5),
                          fields.at(7).toInt(), fields.at(8)});
        }
    }
    return found;
}

QImage djvuRendering(const QString& djvuPath, int pageNumber, const QString& folder)
{
    const QString target = QDir(folder).filePath(QStringLiteral("ddjvu-%1.ppm").arg(pageNumber));
    runTool(QStringLiteral("ddjvu"),
            {QStringLiteral("-format=ppm"), QStringLiteral("-page=%1").arg(pageNumber), djvuPath,
             target});
    // If ddjvu failed, no file exists and the image is null.
    return QImage(target);
}

double meanDifference(const QImage& first, const QImage& second, int box)
{
    // -1 marks unequal sizes or a null image; a real mean is never negative.
    if (first.size() != second.size() || first.isNull())
        return -1;
    const QImage a = first.convertToFormat(QImage::Format_RGB888);
    const QImage b = second.convertToFormat(QImage::Format_RGB888);
    double total = 0;
    int boxes = 0;
    // Boxes at the right and bottom edges may be cut short but are still divided by the full box
    // area.
    for (int top = 0; top < a.height(); top += box) {
        for (int left = 0; left < a.width(); left += box) {
            for (int channel = 0; channel < 3; ++channel) {
                qint64 sum = 0;
                for (int y = top; y < qMin(top + box, a.height()); ++y) {
                    const uchar* rowA = a.constScanLine(y);
                    const uchar* rowB = b.constScanLine(y);
                    for (int x = left; x < qMin(left + box, a.width()); ++x)
                        sum += int(rowA[x * 3 + channel]) - int(rowB[x * 3 + channel]);
                }
                total += qAbs(double(sum)) / (box * box);
            }
            ++boxes;
        }
    }
    // The mean over all boxes and the three channels; for example one 2 × 2 box whose red channel
    // totals 8 more gives 8 / 4 / 3 ≈ 0.67.
    return total / (boxes * 3);
}

} // namespace zelmora::Test::ConvertedPdf
