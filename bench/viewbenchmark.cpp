// Times the document view against Poppler called directly, on a view of 1280 × 800 shown on the
// offscreen platform with the default settings, each measurement of the view in a child process
// of this program, once with the PDF back end's pool of Poppler instances and once with one
// instance (KESTROVA_PDF_INSTANCES=1):
//
// (1) opening: from DocumentView::open until the first page is drawn, against loading the
// document with Poppler and rendering its first page at the same resolution, on the file cut
// and repeated to several lengths, with the cost per page;
//
// (2) searching: a search for a common word over the whole document through the view, from
// startSearch until searchFinished, sequential and parallel, against Poppler searching every
// page on one thread, with the time until the first result is shown, the longest stall of the
// GUI thread and the peak memory;
//
// (3) paging: turning page by page to the end with prefetching on, each time until the page is
// drawn, against a Poppler loop rendering the same pages at the same resolution, with the peak
// memory;
//
// (4) idle memory, when asked for: the heap in use after a parallel search of the whole document,
// or paging through all of it (--idle-pass paging), and while the view then sits idle.
//
// With no file named it measures the R reference manual and gnuplot's manual converted to DjVu
// and back to PDF by the DjVu plug-in (viewdocuments.h); a DjVu file named is converted too.
//
// The settings that a child measures with (the search mode, prefetching) are written to its
// store before anything reads it.

#include "bench/benchenvironment.h"
#include "bench/viewchild.h"
#include "bench/viewdocuments.h"
#include "bench/viewoptions.h"
#include "bench/viewreports.h"

#include <cstdio>

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QSettings>

#include <poppler-qt6.h>

#ifndef DJVU_PLUGIN_PATH
#define DJVU_PLUGIN_PATH ""
#endif

namespace {

using namespace zelmora::Bench;

constexpr QSize viewSize(1280, 800);
constexpr int openingRounds = 5;
constexpr int defaultSearchRounds = 1;
constexpr int defaultPagingPages = 300;
constexpr int defaultIdleSeconds = 10;

// The value that follows the option in the arguments, empty when it is not there.
QByteArray argumentValue(int argc, char* argv[], const QString& name)
{
    const QByteArray flag = ViewOptions::flag(name).toLatin1();
    for (int index = 1; index + 1 < argc; ++index) {
        if (flag == argv[index]) {
            return argv[index + 1];
        }
    }
    return {};
}

// What the settings store of a child process holds for its measurement.
void writeChildSettings(int argc, char* argv[])
{
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("zelmora"),
                       QStringLiteral("zelmora"));
    bool parallel = false;
    for (int index = 1; index < argc; ++index) {
        parallel
            = parallel || ViewOptions::flag(ViewOptions::parallelSearch).toLatin1() == argv[index];
    }
    settings.setValue(QStringLiteral("documentView/parallelSearchExecution"), parallel);
    if (argumentValue(argc, argv, ViewOptions::child) == ViewOptions::pagingPart.toLatin1()) {
        settings.setValue(QStringLiteral("documentView/prefetch"), true);
        const int timeout = argumentValue(argc, argv, ViewOptions::prefetchTimeout).toInt();
        if (timeout > 0) {
            settings.setValue(QStringLiteral("documentView/prefetchTimeout"), timeout);
        }
    }
}

int runChild(const QString& part, const QCommandLineParser& parser)
{
    const QStringList files = parser.positionalArguments();
    const int rounds = qMax(1, parser.value(ViewOptions::rounds).toInt());
    if (part == ViewOptions::openingPart) {
        return runOpeningChild(files, viewSize, rounds);
    }
    if (files.size() != 1) {
        return 2;
    }
    if (part == ViewOptions::searchPart) {
        return runSearchChild(files.constFirst(), parser.value(ViewOptions::text), viewSize,
                              rounds);
    }
    if (part == ViewOptions::pagingPart) {
        return runPagingChild(files.constFirst(), viewSize);
    }
    if (part == ViewOptions::idlePart) {
        return runIdleChild(files.constFirst(), parser.value(ViewOptions::idlePass),
                            parser.value(ViewOptions::text), viewSize,
                            qMax(1, parser.value(ViewOptions::idleSeconds).toInt()));
    }
    return 2;
}

int pageCount(const QString& filePath)
{
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(filePath);
    if (!document || document->isLocked()) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(filePath));
        return 0;
    }
    return document->numPages();
}

// The parts asked for, on one PDF file.
bool measureFile(const QString& filePath, const QCommandLineParser& parser)
{
    const QStringList parts = parser.value(QStringLiteral("parts")).split(QLatin1Char(','));
    const int pages = pageCount(filePath);
    if (pages == 0) {
        return false;
    }

    std::printf("%s: %d pages; DocumentView of %dx%d on the offscreen platform with the default "
                "settings;\nsides: pool (KESTROVA_PDF_INSTANCES %s) and 1 inst "
                "(KESTROVA_PDF_INSTANCES=1), each in a child process\n",
                qPrintable(filePath), pages, viewSize.width(), viewSize.height(),
                qEnvironmentVariableIsSet("KESTROVA_PDF_INSTANCES") ? qPrintable(
                    QStringLiteral("=") + qEnvironmentVariable("KESTROVA_PDF_INSTANCES"))
                                                                    : "unset");
    std::fflush(stdout);
    const QString text = parser.value(ViewOptions::text);
    const int rounds = qMax(1, parser.value(ViewOptions::rounds).toInt());
    return (!parts.contains(ViewOptions::openingPart)
            || reportOpening(filePath, pages, openingRounds))
        && (!parts.contains(ViewOptions::searchPart) || reportSearch(filePath, text, rounds))
        && (!parts.contains(ViewOptions::pagingPart)
            || reportPaging(filePath, pages,
                            qMax(2, parser.value(QStringLiteral("paging-pages")).toInt()),
                            parser.value(ViewOptions::prefetchTimeout).toInt()))
        && (!parts.contains(ViewOptions::idlePart)
            || reportIdle(filePath, parser.value(ViewOptions::idlePass), text,
                          qMax(1, parser.value(ViewOptions::idleSeconds).toInt())));
}

} // namespace

int main(int argc, char* argv[])
{
    const BenchEnvironment environment;
    writeChildSettings(argc, argv);

    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("parts"),
         QStringLiteral("The parts to measure, separated by commas: opening, search, paging, "
                        "idle."),
         QStringLiteral("parts"), QStringLiteral("opening,search,paging")},
        {ViewOptions::text, QStringLiteral("The word to search for."), QStringLiteral("word"),
         QStringLiteral("the")},
        {ViewOptions::rounds, QStringLiteral("Rounds of each search; the best counts."),
         QStringLiteral("count"), QString::number(defaultSearchRounds)},
        {QStringLiteral("paging-pages"), QStringLiteral("How many pages to page through."),
         QStringLiteral("count"), QString::number(defaultPagingPages)},
        {ViewOptions::prefetchTimeout,
         QStringLiteral("Delay before the view prefetches while paging, instead of its default."),
         QStringLiteral("milliseconds")},
        {ViewOptions::idleSeconds,
         QStringLiteral("How long the view stays idle after its pass in the idle part."),
         QStringLiteral("seconds"), QString::number(defaultIdleSeconds)},
        {ViewOptions::idlePass,
         QStringLiteral("What the view goes through before it sits idle in the idle part: search "
                        "or paging."),
         QStringLiteral("pass"), ViewOptions::searchPass},
        {QStringLiteral("documents"),
         QStringLiteral("Folder that keeps the documents made for the benchmark between runs."),
         QStringLiteral("folder"),
         QDir(QDir::tempPath()).filePath(QStringLiteral("view-benchmark-documents"))},
        {QStringLiteral("plugin-file"),
         QStringLiteral("The DjVu plug-in library that converts DjVu files."),
         QStringLiteral("path"), QStringLiteral(DJVU_PLUGIN_PATH)},
        {ViewOptions::child, QStringLiteral("Internal: measure one part in this process."),
         QStringLiteral("part")},
        {ViewOptions::parallelSearch, QStringLiteral("Internal: search in parallel mode.")},
    });
    parser.addPositionalArgument(
        QStringLiteral("files"),
        QStringLiteral("PDF or DjVu files; by default the R reference manual and gnuplot's manual "
                       "converted to DjVu and back."),
        QStringLiteral("[file...]"));
    parser.process(app);
    if (parser.isSet(ViewOptions::child)) {
        return runChild(parser.value(ViewOptions::child), parser);
    }
    const QStringList documents
        = viewDocuments(parser.positionalArguments(), parser.value(QStringLiteral("documents")),
                        parser.value(QStringLiteral("plugin-file")));
    if (documents.isEmpty()) {
        return 1;
    }
    for (const QString& filePath : documents) {
        if (!measureFile(filePath, parser)) {
            return 1;
        }
    }
    return 0;
}
