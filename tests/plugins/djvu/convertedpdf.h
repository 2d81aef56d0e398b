#pragma once

#include "tests/plugins/djvu/pluginsignalrecorder.h"

#include <memory>

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

#include <poppler-qt6.h>

class IDocumentPlugin;
class QPluginLoader;

namespace zelmora::Test {

// What the DjVu tests do with the plug-in's loaders and the PDF files they write: run a loader to
// its end, open its PDF with Poppler, list the PDF's images with pdfimages and compare a page as
// Poppler draws it with the DjVu page as djvulibre's own renderer (ddjvu) draws it.
//
// Failures fail the running test (QTest::qFail) and return null or empty values, so that a caller
// stops with QVERIFY.
namespace ConvertedPdf {

// Far beyond any conversion here, also in sanitizer builds; only a hung loader or tool reaches it.
constexpr int timeoutMs = 120000;

// One image of a PDF as `pdfimages -list` shows it.
struct Image
{
    int page = 0;
    // "image", "mask" (the mask of the image before it), "stencil" or "smask".
    QString type;
    QSize size;
    // "rgb", "gray", "index" or "-" for masks.
    QString colour;
    int bitsPerComponent = 0;
    // "ccitt", "jbig2", "jpeg" or "image" (Flate).
    QString encoding;
};

// The DjVu plug-in's root object from the loader, which keeps the library loaded; null unless it
// is the DjVu document plug-in.
IDocumentPlugin* loadPlugin(QPluginLoader& loader);

// The per-user Temp folder, where the loader writes its PDF.
QString tempFolder();

// A loader of the plug-in for the document, run to its end (runToEnd).
std::unique_ptr<PluginSignalRecorder> convert(IDocumentPlugin& plugin, const QString& path,
                                              bool cancelAtOnce = false);

// The PDF of a run that ended with pdfFileReady, opened with Poppler; null unless it is a
// readable PDF in the Temp folder.
std::unique_ptr<Poppler::Document> open(const PluginSignalRecorder& recorder);

// The document converted (convert) and its PDF opened (open).
std::unique_ptr<Poppler::Document> convertedDocument(IDocumentPlugin& plugin, const QString& path);

// The PDF's images, in the order of its pages.
QList<Image> images(const QString& pdfPath);

// Page pageNumber (from 1) of the DjVu document as ddjvu renders it at its own resolution, with
// its files in folder.
QImage djvuRendering(const QString& djvuPath, int pageNumber, const QString& folder);

// The mean difference of the colour channels (0 to 255) of two images of one size, each first
// averaged over squares of box x box pixels, so that renderers that place an edge half a pixel
// apart do not count as different pages. -1 when the sizes differ.
double meanDifference(const QImage& first, const QImage& second, int box);

} // namespace ConvertedPdf

} // namespace zelmora::Test
