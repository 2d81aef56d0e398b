// Times the DjVu document plug-in converting whole documents to PDF against `ddjvu -format=pdf`
// in the same run, on four documents that it makes once (with pdf2djvu: a bitonal book with a
// text layer, colour compound pages with a text layer and a long manual of compound pages; with
// c44: colour pages scanned as pictures) and on any DjVu files named on the command line. For
// each: the best wall time of each converter (the plug-in's is the time until the viewer can show
// the first page), the speed-up, the plug-in's time to its first progress signal, the PDF sizes,
// their ratio and their ratio to the DjVu file, how the plug-in's pages look against ddjvu's
// (pagelook.h), and the words that pdftotext finds on page 2 of each PDF, which shows whether the
// hidden text layer survived (ddjvu writes none).

#include "bench/benchenvironment.h"
#include "bench/conversionmeasurements.h"
#include "bench/djvucomposition.h"
#include "bench/djvuresults.h"
#include "bench/djvutestdocuments.h"
#include "bench/loaderrun.h"
#include "bench/toolrun.h"
#include "plugin_api/idocumentplugin.h"

#include <cstdio>

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPluginLoader>
#include <QThread>

#ifndef DJVU_PLUGIN_PATH
#define DJVU_PLUGIN_PATH ""
#endif

namespace {

using namespace zelmora::Bench;

constexpr int defaultTimeoutSeconds = 30 * 60;

bool toolsInstalled()
{
    const QString djvulibre = QStringLiteral("djvulibre-bin");
    const QString poppler = QStringLiteral("poppler-utils");
    bool installed = toolInstalled(QStringLiteral("ddjvu"), djvulibre);
    installed = toolInstalled(QStringLiteral("djvused"), djvulibre) && installed;
    installed = toolInstalled(QStringLiteral("djvudump"), djvulibre) && installed;
    installed = toolInstalled(QStringLiteral("pdfinfo"), poppler) && installed;
    return toolInstalled(QStringLiteral("pdftotext"), poppler) && installed;
}

struct Settings
{
    int rounds = 0;
    int timeoutSeconds = 0;
    IDocumentPlugin* plugin = nullptr;
};

bool measure(const BenchDjvu& document, const Settings& settings, QList<DjvuResult>& results)
{
    if (document.path.isEmpty()) {
        return false;
    }
    const DjvuComposition composition = DjvuComposition::read(document.path);
    std::printf("%s: %s\n    %s\n    %s\n", qPrintable(document.name), qPrintable(document.path),
                qPrintable(document.origin), qPrintable(composition.summary()));
    std::fflush(stdout);
    if (composition.pages <= 0) {
        return false;
    }
    DjvuResult result {document.name, composition.pages, QFileInfo(document.path).size(), {}, {}};
    result.ddjvu = measureDdjvu(document.path, settings.rounds, settings.timeoutSeconds);
    if (settings.plugin != nullptr) {
        result.plugin = measurePlugin(*settings.plugin, document.path, settings.rounds,
                                      settings.timeoutSeconds);
    }
    results.append(result);
    return result.ddjvu.seconds >= 0.0
        && (settings.plugin == nullptr || result.plugin.seconds >= 0.0);
}

} // namespace

int main(int argc, char* argv[])
{
    const BenchEnvironment environment;
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Times the DjVu plug-in against ddjvu -format=pdf."));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("documents"),
         QStringLiteral("Folder that keeps the made documents between runs."),
         QStringLiteral("folder"),
         QDir(QDir::tempPath()).filePath(QStringLiteral("djvu-benchmark-documents"))},
        {QStringLiteral("rounds"), QStringLiteral("Runs of each converter; the best counts."),
         QStringLiteral("count"), QStringLiteral("3")},
        {QStringLiteral("plugin-file"), QStringLiteral("The DjVu plug-in library."),
         QStringLiteral("path"), QStringLiteral(DJVU_PLUGIN_PATH)},
        {QStringLiteral("jobs"), QStringLiteral("Threads of pdf2djvu when making documents."),
         QStringLiteral("count"), QString::number(QThread::idealThreadCount())},
        {QStringLiteral("timeout"), QStringLiteral("Seconds one conversion may take."),
         QStringLiteral("seconds"), QString::number(defaultTimeoutSeconds)},
        {QStringLiteral("files-only"),
         QStringLiteral("Measure only the files named, not the made documents.")},
    });
    parser.addPositionalArgument(QStringLiteral("files"), QStringLiteral("More DjVu files."),
                                 QStringLiteral("[file.djvu...]"));
    parser.process(app);

    Settings settings;
    settings.rounds = qMax(1, parser.value(QStringLiteral("rounds")).toInt());
    settings.timeoutSeconds = qMax(1, parser.value(QStringLiteral("timeout")).toInt());
    if (!toolsInstalled()) {
        return 2;
    }
    QPluginLoader pluginLoader(parser.value(QStringLiteral("plugin-file")));
    if (pluginLoader.fileName().isEmpty()) {
        std::printf("no plug-in (build djvuplugin or pass --plugin-file): measuring ddjvu only\n");
    } else {
        settings.plugin = loadDocumentPlugin(pluginLoader);
        if (settings.plugin == nullptr) {
            return 1;
        }
    }
    std::printf("%d hardware threads; best of %d rounds; plug-in %s\n", QThread::idealThreadCount(),
                settings.rounds,
                qPrintable(pluginLoader.fileName().isEmpty() ? QStringLiteral("-")
                                                             : pluginLoader.fileName()));

    QList<BenchDjvu> documents;
    if (!parser.isSet(QStringLiteral("files-only"))) {
        const DjvuTestDocuments made(parser.value(QStringLiteral("documents")),
                                     qMax(1, parser.value(QStringLiteral("jobs")).toInt()),
                                     settings.timeoutSeconds);
        documents.append(made.bitonal());
        documents.append(made.colour());
        documents.append(made.compound());
        documents.append(made.scanned());
    }
    for (const QString& path : parser.positionalArguments()) {
        const QFileInfo file(path);
        documents.append({file.fileName(), file.absoluteFilePath(),
                          QStringLiteral("named on the command line")});
    }

    bool allMeasured = !documents.isEmpty();
    QList<DjvuResult> results;
    for (const BenchDjvu& document : std::as_const(documents)) {
        allMeasured = measure(document, settings, results) && allMeasured;
    }
    printDjvuResults(results);
    return allMeasured ? 0 : 1;
}
