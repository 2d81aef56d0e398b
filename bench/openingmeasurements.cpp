/*
 * Prepares PDFs of several lengths with qpdf and times how long a DocumentView takes to open each
 * one and draw the pages it shows. It also times Poppler loading a file and rendering its first
 * page, and fits the seconds against the page counts. writeDocument is the only path to qpdf, and
 * cutDocument and documentLengths build on it. measureViewOpening reports the effective resolution
 * at which the view drew, the kind of value measurePopplerOpening takes. secondsPerPage turns the
 * timings for each length into one least-squares slope.
 */
#include "bench/openingmeasurements.h"

#include "bench/benchdocuments.h"
#include "bench/benchview.h"
#include "bench/drawnpages.h"
#include "viewer/documentview.h"
#include "viewer/render/pageitem.h"

#include <cstdio>

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>

#include <poppler-qt6.h>

namespace zelmora::Bench {

namespace {

// qpdf exits with 3 when it succeeded with warnings, as for slightly damaged input it repairs.
constexpr int qpdfWarnings = 3;

double elapsedSeconds(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

// The pages that `selection` names of the file, written by qpdf into `directory` under a name of
// their count.
std::optional<DocumentLength> writeDocument(const QString& filePath, int pages,
                                            const QStringList& selection, const QString& directory)
{
    // Looked up on the search path on every call; an empty result means qpdf is missing.
    const QString qpdf = QStandardPaths::findExecutable(QStringLiteral("qpdf"));
    if (qpdf.isEmpty()) {
        std::fprintf(stderr, "qpdf was not found\n");
        return std::nullopt;
    }
    // Named after the page count, so two calls with the same count into one directory write the
    // same file.
    const QString output = QDir(directory).filePath(QStringLiteral("%1.pdf").arg(pages));
    // Builds "qpdf FILE --pages SELECTION -- OUTPUT", where the selection lists a source file with
    // an optional range, e.g. {in.pdf, 1-5}.
    const QStringList arguments = QStringList {filePath, QStringLiteral("--pages")} + selection
        + QStringList {QStringLiteral("--"), output};
    QProcess process;
    // qpdf's error output goes straight to this process's standard error.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(qpdf, arguments);
    // Waits without a time limit. Exit code 0 or qpdfWarnings counts as success; a crash or any
    // other code counts as failure.
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit
        || (process.exitCode() != 0 && process.exitCode() != qpdfWarnings)) {
        std::fprintf(stderr, "qpdf %s failed\n", qPrintable(arguments.join(QLatin1Char(' '))));
        return std::nullopt;
    }
    return DocumentLength {output, pages};
}

} // namespace

std::optional<DocumentLength> cutDocument(const QString& filePath, int pages,
                                          const QString& directory)
{
    return writeDocument(filePath, pages, {filePath, QStringLiteral("1-%1").arg(pages)}, directory);
}

std::vector<DocumentLength> documentLengths(const QString& filePath, int pageCount,
                                            const std::vector<int>& cuts, const QString& directory)
{
    std::vector<DocumentLength> lengths;
    // Returns whether the document was written, so that one failure can end the whole run.
    const auto add = [&](const std::optional<DocumentLength>& length) {
        if (length) {
            lengths.push_back(*length);
        }
        return length.has_value();
    };
    for (const int pages : cuts) {
        // Cuts outside 1 to pageCount − 1 are skipped, since the full length is added below
        // anyway. A repeated cut writes its file again and adds a second entry.
        if (pages >= 1 && pages < pageCount && !add(cutDocument(filePath, pages, directory))) {
            return {};
        }
    }
    if (!add(cutDocument(filePath, pageCount, directory))
        || !add(writeDocument(filePath, pageCount * 2, {filePath, filePath}, directory))) {
        return {};
    }
    return lengths;
}

ViewOpening measureViewOpening(const QString& filePath, const QSize& viewSize)
{
    DocumentView view;
    // The view is shown at its size before the clock starts, so showing it is not timed.
    if (!showView(view, viewSize)) {
        return {};
    }
    // With no tile rectangles, a page counts as drawn only when it is cached as one whole-page
    // pixmap.
    DrawnPages drawnPages(&view);

    ViewOpening result;
    QElapsedTimer timer;
    timer.start();
    if (!view.open(filePath)) {
        std::fprintf(stderr, "the view did not open %s\n", qPrintable(filePath));
        return {};
    }
    // Taken before the wait, so openCall leaves out the drawing.
    const double openCall = elapsedSeconds(timer);
    // The view has to schedule its own paint: forcing one would hide a missing update.
    if (!drawnPages.waitUntilDrawn(DrawnPages::Repaint::Scheduled)) {
        std::fprintf(stderr, "the view did not draw the first page of %s\n", qPrintable(filePath));
        return {};
    }
    // Set only after success; every failure returns a default result with negative times.
    result.untilDrawn = elapsedSeconds(timer);
    result.openCall = openCall;

    if (const PageItem* item = pageItem(view, 0)) {
        const RenderParameters& parameters = item->renderParameters();
        // Effective pixels per inch: e.g. 96 × device pixel ratio 2 × scale factor 1.5 = 288.
        result.resolution
            = parameters.resolutionX() * parameters.devicePixelRatio() * parameters.scaleFactor();
    }
    return result;
}

double measurePopplerOpening(const QString& filePath, qreal resolution)
{
    QElapsedTimer timer;
    timer.start();
    // The timing covers loading, the hints and rendering together.
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(filePath);
    if (!document || document->isLocked()) {
        return -1.0;
    }
    applyDefaultRenderHints(*document);
    const std::unique_ptr<Poppler::Page> page = document->page(0);
    // A null image counts as a failed render.
    if (!page || page->renderToImage(resolution, resolution).isNull()) {
        return -1.0;
    }
    return elapsedSeconds(timer);
}

double secondsPerPage(const std::vector<int>& pageCounts, const std::vector<double>& seconds)
{
    // Slope = Σ(x − x̄)(y − ȳ) / Σ(x − x̄)². For pages {1, 3} and seconds {0.2, 0.6}, the means
    // are 2 and 0.4, the covariance is 0.2 + 0.2 = 0.4, the variance is 2, and the slope is 0.2 s
    // per page.
    const std::size_t count = pageCounts.size();
    // Fewer than two points, or lists of different lengths, give 0.
    if (count < 2 || seconds.size() != count) {
        return 0.0;
    }
    double meanPages = 0.0;
    double meanSeconds = 0.0;
    for (std::size_t index = 0; index < count; ++index) {
        meanPages += pageCounts[index];
        meanSeconds += seconds[index];
    }
    meanPages /= double(count);
    meanSeconds /= double(count);
    double covariance = 0.0;
    double variance = 0.0;
    for (std::size_t index = 0; index < count; ++index) {
        covariance += (pageCounts[index] - meanPages) * (seconds[index] - meanSeconds);
        variance += (pageCounts[index] - meanPages) * (pageCounts[index] - meanPages);
    }
    // When every page count is equal, the variance is 0 and the result is 0 rather than a division
    // by zero.
    return variance > 0.0 ? covariance / variance : 0.0;
}

} // namespace zelmora::Bench
