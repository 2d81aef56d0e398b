/*
 * Exports each page of a DjVu document as an image file: bitonal pages, and colour pages with
 * nothing to render, become one-bit PNGs, and the others become JPEGs from ColourEncoder.
 * exportDocumentImages opens the document, creates the folder, caps the page count by the limit
 * and hands exportPage to PageWorkers, which calls it on several threads, each with the document
 * that thread uses. Each page is encoded in memory, written into the work folder and then renamed
 * into place, after which ImageWritten is sent. Progress and the final Finished or Failed go out
 * through ConverterOutput.
 */
#include "plugins/djvu/converter/imageexportjob.h"

#include "plugins/djvu/codecs/bitonalpng.h"
#include "plugins/djvu/codecs/colourencoder.h"
#include "plugins/djvu/converter/converteroutput.h"
#include "plugins/djvu/converter/pageconverter.h"
#include "plugins/djvu/converter/pageencoding.h"
#include "plugins/djvu/converter/pageworkers.h"
#include "plugins/djvu/reading/djvudocument.h"
#include "plugins/djvu/reading/djvupage.h"

#include <atomic>
#include <memory>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using ConverterProtocol::Kind;

namespace {

// The translation context of this file's messages.
class ImageExportJob
{
    Q_DECLARE_TR_FUNCTIONS(ImageExportJob)
};

// A bitonal page as a one-bit image; a page with nothing to render stays white.
QByteArray bitonalPng(const DjvuPage& page)
{
    BitonalPng png(page.width(), page.height(), page.dpi());
    const bool rendered = page.render(
        [&](char* rows, int count, int rowBytes) { return png.writeRows(rows, count, rowBytes); });
    // When render reports false, the partly fed png is dropped, and a fresh one of the same size
    // and resolution is finished with no rows written.
    return rendered ? png.finish() : BitonalPng(page.width(), page.height(), page.dpi()).finish();
}

bool writeFile(const QString& path, const QString& workFolder, const QByteArray& bytes)
{
    // The draft keeps the final file name but lives in workFolder, which is on the same volume, so
    // the rename below moves a finished file into place.
    const QString draft = QDir(workFolder).filePath(QFileInfo(path).fileName());
    QFile file(draft);
    const bool written
        = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
    file.close();
    // An existing file at path is removed first, because QFile::rename does not overwrite. If any
    // step fails, the draft is removed and false is returned.
    if (written && (!QFile::exists(path) || QFile::remove(path)) && QFile::rename(draft, path))
        return true;
    QFile::remove(draft);
    return false;
}

bool exportPage(DjvuDocument& document, int pageIndex, int pageCount, const QString& folder,
                const QString& workFolder, QString* error)
{
    const std::unique_ptr<DjvuPage> page = document.decodePage(pageIndex, error);
    if (!page)
        return false;
    bool bitonal = page->kind() == DjvuPage::Kind::Bitonal;
    QByteArray bytes;
    if (bitonal) {
        bytes = bitonalPng(*page);
    } else {
        // The kind is decided again here: a colour page that renders nothing gets a white PNG and
        // a .png name instead of a .jpg.
        const EncodedPage colour = encodePage<ColourEncoder>(*page, PageConverter::colourQuality);
        // A page with nothing to draw (an INFO chunk alone) is a white page.
        bitonal = !colour.rendered;
        bytes = bitonal ? bitonalPng(*page) : colour.data;
    }
    const QString path = QDir(folder).filePath(pageImageFileName(pageIndex, pageCount, bitonal));
    // Empty bytes mean the encoder failed, and that is reported as a failure to write this page.
    if (bytes.isEmpty() || !writeFile(path, workFolder, bytes)) {
        *error = ImageExportJob::tr("The image of page %1 cannot be written to \"%2\".")
                     .arg(pageIndex + 1)
                     .arg(QDir::toNativeSeparators(path));
        return false;
    }
    // Sent only once the file is in its final place, with a page number counted from 1.
    ConverterOutput::send({Kind::ImageWritten, pageIndex + 1, pageCount, path});
    return true;
}

} // namespace

QString pageImageFileName(int pageIndex, int pageCount, bool bitonal)
{
    // The width is the number of digits in pageCount, but at least 4: 12000 pages give width 5, so
    // page index 6 becomes page-00007.
    const int width = qMax(4, int(QString::number(pageCount).size()));
    return QStringLiteral("page-%1.%2")
        .arg(pageIndex + 1, width, 10, QLatin1Char('0'))
        .arg(bitonal ? QStringLiteral("png") : QStringLiteral("jpg"));
}

bool exportDocumentImages(const QString& documentPath, const QString& folder,
                          const QString& workFolder, int limit)
{
    QString error;
    const auto document = DjvuDocument::open(documentPath, &error);
    if (!document)
        return ConverterOutput::fail(error);
    if (!QDir().mkpath(folder)) {
        return ConverterOutput::fail(ImageExportJob::tr("The folder \"%1\" cannot be created.")
                                         .arg(QDir::toNativeSeparators(folder)));
    }
    // A limit of 0 or less exports every page; a limit of 10 on a document of 3 pages gives 3.
    const int pageCount = limit > 0 ? qMin(limit, document->pageCount()) : document->pageCount();
    ConverterOutput::send({Kind::Started, 0, pageCount, {}});
    // own is the document that the worker thread decodes with, either its copy or the shared one.
    const auto exportOne = [&](DjvuDocument& own, int pageIndex, QString* pageError) {
        return exportPage(own, pageIndex, pageCount, folder, workFolder, pageError);
    };
    const auto reportPage = [](int done, int total) {
        ConverterOutput::send({Kind::PageDone, done, total, {}});
    };
    // This job has no cancellation of its own: a cancelled run ends by killing the process.
    const std::atomic<bool> neverCancelled {false};
    // After a page fails, PageWorkers begins no further page, and its first error becomes the
    // Failed message.
    if (!PageWorkers(pageCount, reportPage).run(*document, neverCancelled, exportOne, &error))
        return ConverterOutput::fail(error);
    ConverterOutput::send({Kind::Finished, pageCount, pageCount, {}});
    return true;
}
