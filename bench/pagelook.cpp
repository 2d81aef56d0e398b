/*
 * Scores how a PDF converted from a DjVu file differs in look from it, by running external tools
 * on sample pages. pageDifference renders one page with ddjvu, renders the same PDF page with
 * pdftoppm at the DjVu image's pixel size, and has ImageMagick's convert measure their mean
 * difference. pageLookDifference averages that over three pages, whose images share one temporary
 * folder.
 */
#include "bench/pagelook.h"

#include "bench/toolrun.h"

#include <QImageReader>
#include <QTemporaryDir>

namespace zelmora::Bench {

namespace {

double pageDifference(const QString& djvuPath, const QString& pdfPath, int page,
                      const QTemporaryDir& folder, int timeoutSeconds)
{
    // Each page has its own file names, so the pages share the folder without clashing.
    const QString reference = folder.filePath(QStringLiteral("ddjvu-%1.ppm").arg(page));
    const QString drawnBase = folder.filePath(QStringLiteral("pdf-%1").arg(page));
    // The ddjvu render has to succeed first, because its image size sets the size that pdftoppm
    // renders at.
    if (!runTool(QStringLiteral("ddjvu"),
                 {QStringLiteral("-format=ppm"), QStringLiteral("-page=%1").arg(page), djvuPath,
                  reference},
                 timeoutSeconds)
             .succeeded) {
        return -1.0;
    }
    const QSize size = QImageReader(reference).size();
    // -singlefile writes drawnBase plus ".ppm" with no page suffix, which is the name convert
    // reads below.
    const ToolRun drawn = runTool(QStringLiteral("pdftoppm"),
                                  {QStringLiteral("-f"), QString::number(page),
                                   QStringLiteral("-l"), QString::number(page),
                                   QStringLiteral("-singlefile"), QStringLiteral("-scale-to-x"),
                                   QString::number(size.width()), QStringLiteral("-scale-to-y"),
                                   QString::number(size.height()), pdfPath, drawnBase},
                                  timeoutSeconds);
    // fx:mean is the mean of the difference image on a 0 to 1 scale. The line below scales it to
    // channel units, so a mean of 0.02 becomes 5.1.
    const ToolRun difference
        = runTool(QStringLiteral("convert"),
                  {reference, drawnBase + QStringLiteral(".ppm"), QStringLiteral("-scale"),
                   QStringLiteral("25%"), QStringLiteral("-compose"), QStringLiteral("difference"),
                   QStringLiteral("-composite"), QStringLiteral("-format"),
                   QStringLiteral("%[fx:mean]"), QStringLiteral("info:")},
                  timeoutSeconds);
    bool isNumber = false;
    const double mean = difference.output.trimmed().toDouble(&isNumber);
    // The result of pdftoppm is checked only here, after convert has run either way.
    return drawn.succeeded && difference.succeeded && isNumber ? mean * 255.0 : -1.0;
}

} // namespace

double pageLookDifference(const QString& djvuPath, const QString& pdfPath, int pageCount,
                          int timeoutSeconds)
{
    // The folder and the images in it are removed when it goes out of scope.
    const QTemporaryDir folder;
    if (!folder.isValid() || pageCount <= 0
        || !toolInstalled(QStringLiteral("convert"), QStringLiteral("imagemagick"))) {
        return -1.0;
    }
    double total = 0.0;
    // For 7 pages these are 1, 4 and 7. For 2 pages they are 1, 1 and 2, and for 1 page the same
    // page is compared three times.
    const QList<int> pages {1, (pageCount + 1) / 2, pageCount};
    for (const int page : pages) {
        const double difference = pageDifference(djvuPath, pdfPath, page, folder, timeoutSeconds);
        // One failing page discards the whole score.
        if (difference < 0.0) {
            return -1.0;
        }
        total += difference;
    }
    return total / pages.size();
}

} // namespace zelmora::Bench
