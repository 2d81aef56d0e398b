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
// memory.
//
// The settings that a child measures with (the search mode, prefetching) are written to its
// store before anything reads it.

#include "bench/benchenvironment.h"
#include "bench/viewchild.h"
#include "bench/viewoptions.h"
#include "bench/viewreports.h"

#include <cstdio>

#include <QApplication>
#include <QCommandLineParser>
#include <QSettings>

#include <poppler-qt6.h>

namespace {

using namespace zelmora::Bench;

constexpr QSize viewSize(1280, 800);
constexpr int openingRounds = 5;
constexpr int defaultSearchRounds = 1;
constexpr int defaultPagingPages = 300;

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
         QStringLiteral("The parts to measure, separated by commas: opening, search, paging."),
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
        {ViewOptions::child, QStringLiteral("Internal: measure one part in this process."),
         QStringLiteral("part")},
        {ViewOptions::parallelSearch, QStringLiteral("Internal: search in parallel mode.")},
    });
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("A PDF file."));
    parser.process(app);
    if (parser.isSet(ViewOptions::child)) {
        return runChild(parser.value(ViewOptions::child), parser);
    }
    if (parser.positionalArguments().size() != 1) {
        std::fprintf(stderr,
                     "usage: %s [--parts PARTS] [--text WORD] [--rounds N] "
                     "[--paging-pages N] [--prefetch-timeout MS] FILE.pdf\n",
                     argv[0]);
        return 2;
    }
    const QString filePath = parser.positionalArguments().constFirst();
    const QStringList parts = parser.value(QStringLiteral("parts")).split(QLatin1Char(','));
    const int pages = pageCount(filePath);
    if (pages == 0) {
        return 1;
    }

    std::printf("%s: %d pages; DocumentView of %dx%d on the offscreen platform with the default "
                "settings;\nsides: pool (KESTROVA_PDF_INSTANCES %s) and 1 inst "
                "(KESTROVA_PDF_INSTANCES=1), each in a child process\n",
                qPrintable(filePath), pages, viewSize.width(), viewSize.height(),
                qEnvironmentVariableIsSet("KESTROVA_PDF_INSTANCES") ? qPrintable(
                    QStringLiteral("=") + qEnvironmentVariable("KESTROVA_PDF_INSTANCES"))
                                                                    : "unset");
    std::fflush(stdout);
    if (parts.contains(ViewOptions::openingPart)
        && !reportOpening(filePath, pages, openingRounds)) {
        return 1;
    }
    if (parts.contains(ViewOptions::searchPart)
        && !reportSearch(filePath, parser.value(ViewOptions::text),
                         qMax(1, parser.value(ViewOptions::rounds).toInt()))) {
        return 1;
    }
    if (parts.contains(ViewOptions::pagingPart)
        && !reportPaging(filePath, pages,
                         qMax(2, parser.value(QStringLiteral("paging-pages")).toInt()),
                         parser.value(ViewOptions::prefetchTimeout).toInt())) {
        return 1;
    }
    return 0;
}
