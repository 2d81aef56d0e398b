/*
 * Converts a whole DjVu document into a PDF file. convertDocumentToPdf opens the document, an
 * ImageStore in the target's folder and a PdfFileWriter. It then has PageWorkers run a
 * PageConverter over every page, with the link targets read first as the run's prepare step. A
 * page that cannot be converted is replaced by a blank page of its INFO size and reported as
 * PageDamaged, and the run goes on; the conversion fails only when every page is damaged.
 * Afterwards the outline is read, and the writer finishes the file with it and the shared
 * character codes.
 */
#include "plugins/djvu/converter/pdfconversionjob.h"

#include "plugins/djvu/codecs/flate.h"
#include "plugins/djvu/converter/converteroutput.h"
#include "plugins/djvu/converter/pageconverter.h"
#include "plugins/djvu/converter/pageworkers.h"
#include "plugins/djvu/converter/phaselog.h"
#include "plugins/djvu/pdfwriter/charactercodes.h"
#include "plugins/djvu/pdfwriter/imagestore.h"
#include "plugins/djvu/pdfwriter/pdffilewriter.h"
#include "plugins/djvu/reading/djvudocument.h"
#include "plugins/djvu/reading/documentoutline.h"
#include "plugins/djvu/reading/pagetargets.h"

#include <atomic>

#include <QCoreApplication>
#include <QFileInfo>

using ConverterProtocol::Kind;

namespace {

// The translation context of this file's messages.
class PdfConversionJob
{
    Q_DECLARE_TR_FUNCTIONS(PdfConversionJob)
};

// A page with nothing drawn on it, of the size the page's INFO chunk gives when it can be read.
ConvertedPage blankPage(DjvuDocument& document, int pageIndex)
{
    ConvertedPage page;
    DjvuDocument::PageInfo info;
    // When the INFO chunk cannot be read, the page keeps the size that a default ConvertedPage
    // has.
    if (document.readPageInfo(pageIndex, &info) && info.width > 0 && info.height > 0) {
        // A dpi of 0 or less counts as 300: a page of 2550 x 3300 pixels at 300 dpi gives 612 x
        // 792 points.
        const double pointsPerPixel = 72.0 / (info.dpi > 0 ? info.dpi : 300);
        page.widthPoints = info.width * pointsPerPixel;
        page.heightPoints = info.height * pointsPerPixel;
    }
    // An empty content stream, compressed as the writer declares every page's to be.
    page.contents = flate(QByteArray(), 6);
    return page;
}

} // namespace

bool convertDocumentToPdf(const QString& documentPath, const QString& target)
{
    PhaseLog::mark("begin");
    QString error;
    const auto document = DjvuDocument::open(documentPath, &error);
    if (!document)
        return ConverterOutput::fail(error);
    PhaseLog::mark("open");
    const int pageCount = document->pageCount();
    ConverterOutput::send({Kind::Started, 0, pageCount, {}});

    ImageStore images;
    if (!images.open(QFileInfo(target).absolutePath(), &error))
        return ConverterOutput::fail(error);
    PdfFileWriter writer(pageCount, images);
    if (!writer.open(target, &error))
        return ConverterOutput::fail(error);
    std::atomic<int> damagedPages {0};
    CharacterCodes codes;
    PageTargets targets;
    // Runs as prepare, on the calling thread, before any page is converted, because the converters
    // read targets to resolve links.
    const auto readTargets = [&] {
        targets = PageTargets::read(*document);
        PhaseLog::mark("targets");
    };
    const auto convertPage = [&](DjvuDocument& own, int pageIndex, QString* writeError) {
        ConvertedPage page;
        QString pageError;
        // Each page gets a new PageConverter, and every one of them shares codes, images and
        // targets.
        if (!PageConverter(own, codes, images, targets).convert(pageIndex, &page, &pageError)) {
            // Atomic, because worker threads count damaged pages at the same time.
            ++damagedPages;
            page = blankPage(own, pageIndex);
            ConverterOutput::send({Kind::PageDamaged, pageIndex + 1, pageCount, pageError});
        }
        // A damaged page is still added as a blank one; only a failure of addPage fails the task
        // and so the run.
        return writer.addPage(pageIndex, std::move(page), writeError);
    };
    const auto reportPage = [](int done, int total) {
        ConverterOutput::send({Kind::PageDone, done, total, {}});
    };
    const std::atomic<bool> neverCancelled {false};
    if (!PageWorkers(pageCount, reportPage)
             .run(*document, neverCancelled, convertPage, &error, readTargets))
        return ConverterOutput::fail(error);
    PhaseLog::mark("pages");
    // A file with some damaged pages is kept, but one in which no page could be converted is not.
    if (damagedPages == pageCount) {
        return ConverterOutput::fail(
            PdfConversionJob::tr("No page of the DjVu document \"%1\" can be decoded.")
                .arg(QFileInfo(documentPath).fileName()));
    }
    // The outline entries are resolved through the targets filled by the prepare step.
    const std::vector<OutlineEntry> outline = readOutline(*document, targets);
    PhaseLog::mark("outline");
    if (!writer.finish(outline, codes, &error))
        return ConverterOutput::fail(error);
    PhaseLog::mark("write");
    // Finished carries the target path back to the plug-in.
    ConverterOutput::send({Kind::Finished, pageCount, pageCount, target});
    return true;
}
