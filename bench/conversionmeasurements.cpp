#include "bench/conversionmeasurements.h"

#include "bench/loaderrun.h"
#include "bench/pagelook.h"
#include "bench/toolrun.h"

#include <cstdio>

#include <QFile>
#include <QTemporaryDir>

namespace zelmora::Bench {

namespace {

double best(double current, double measured)
{
    return current < 0.0 ? measured : qMin(current, measured);
}

// The PDF that the loader produced as a file of its own, or written from its bytes into the
// folder; empty when it cannot be written.
QString pdfFile(const LoaderOutcome& outcome, const QTemporaryDir& folder)
{
    if (!outcome.pdfPath.isEmpty()) {
        return outcome.pdfPath;
    }
    QFile file(folder.filePath(QStringLiteral("plugin.pdf")));
    if (!file.open(QIODevice::WriteOnly) || file.write(outcome.pdfData) != outcome.pdfData.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
        return {};
    }
    return file.fileName();
}

} // namespace

ConversionFigures measureDdjvu(const QString& djvuPath, int rounds, int timeoutSeconds)
{
    ConversionFigures figures;
    for (int round = 0; round < rounds; ++round) {
        const QTemporaryDir folder;
        const QString pdfPath = folder.filePath(QStringLiteral("ddjvu.pdf"));
        const ToolRun run
            = runTool(QStringLiteral("ddjvu"), {QStringLiteral("-format=pdf"), djvuPath, pdfPath},
                      timeoutSeconds);
        if (!folder.isValid() || !run.succeeded) {
            return {};
        }
        figures.seconds = best(figures.seconds, run.seconds);
        if (round == 0) {
            figures.pdf = PdfFacts::read(pdfPath);
        }
    }
    return figures;
}

ConversionFigures measurePlugin(IDocumentPlugin& plugin, const QString& djvuPath, int rounds,
                                int timeoutSeconds)
{
    ConversionFigures figures;
    for (int round = 0; round < rounds; ++round) {
        const LoaderOutcome outcome = runLoader(plugin, djvuPath, timeoutSeconds);
        if (!outcome.succeeded) {
            std::fprintf(stderr, "the plug-in failed on %s: %s\n", qPrintable(djvuPath),
                         qPrintable(outcome.message));
            return {};
        }
        const QTemporaryDir folder;
        const QString pdfPath = pdfFile(outcome, folder);
        if (round == 0) {
            figures.pdf = PdfFacts::read(pdfPath);
            figures.lookDifference
                = pageLookDifference(djvuPath, pdfPath, figures.pdf.pages, timeoutSeconds);
        }
        if (!outcome.pdfPath.isEmpty() && !QFile::remove(outcome.pdfPath)) {
            std::fprintf(stderr, "cannot delete %s\n", qPrintable(outcome.pdfPath));
        }
        figures.seconds = best(figures.seconds, outcome.seconds);
        figures.firstProgressSeconds
            = best(figures.firstProgressSeconds, outcome.firstProgressSeconds);
    }
    return figures;
}

} // namespace zelmora::Bench
