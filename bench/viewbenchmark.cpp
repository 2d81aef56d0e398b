// Times the document view against Poppler called directly in the same process, on a view of
// 1280 × 800 shown on the offscreen platform with the default settings:
//
// (1) opening: from DocumentView::open until the first page is drawn, against loading the
// document with Poppler and rendering its first page at the same resolution, on the file cut
// and repeated to several lengths, with the cost per page of that and of making what open makes
// for every page;
//
// (2) searching: a search for a common word over the whole document through the view, from
// startSearch until searchFinished, against Poppler searching every page on this thread, with
// the time until the first result is shown and the longest stall of the GUI thread meanwhile.
// The parallel search is a setting read from the store, so it is measured by a child process of
// this program whose store asks for it.

#include "benchdocuments.h"
#include "benchenvironment.h"
#include "benchview.h"
#include "documentview.h"
#include "drawnpages.h"
#include "openingmeasurements.h"
#include "searchmeasurements.h"

#include <cstdio>
#include <functional>

#include <QApplication>
#include <QCommandLineParser>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

namespace {

using namespace zelmora::Bench;

constexpr QSize viewSize(1280, 800);
constexpr int openingRounds = 5;
constexpr int searchRounds = 3;
constexpr int searchTimeout = 30 * 60 * 1000;
const char* const parallelOption = "parallel-search";
const char* const searchOnlyOption = "search-only";

// The fastest of several values, negative as soon as one is.
struct Best
{
    double seconds = 0.0;
    bool failed = false;

    void add(double value)
    {
        failed = failed || value < 0.0;
        seconds = seconds <= 0.0 ? value : qMin(seconds, value);
    }
};

bool measureOpening(const QString& filePath, int pageCount)
{
    const QTemporaryDir directory;
    std::vector<DocumentLength> lengths = documentLengths(filePath, pageCount, directory.path());
    if (lengths.empty()) {
        lengths.push_back({filePath, pageCount});
    }

    // Untimed: warms the file system and font caches, and tells the resolution of page 1.
    const qreal resolution = measureViewOpening(filePath, viewSize).resolution;
    if (resolution <= 0.0) {
        return false;
    }

    std::printf("(1) from DocumentView::open until the first page is drawn; open(): the call "
                "alone; items: the document,\n    its model pages, page and thumbnail items made "
                "as open makes them; poppler: Document::load and\n    rendering page 1 at %.1f "
                "dpi; best of %d rounds\n",
                resolution, openingRounds);
    std::printf("%8s %10s %10s %10s %10s %8s\n", "pages", "drawn s", "open() s", "items s",
                "poppler s", "ratio");
    std::vector<int> pageCounts;
    std::vector<double> drawn;
    std::vector<double> openCalls;
    std::vector<double> items;
    std::vector<double> poppler;
    for (const DocumentLength& length : lengths) {
        Best viewDrawn;
        Best viewOpenCall;
        Best itemCreation;
        Best popplerOpening;
        for (int round = 0; round < openingRounds; ++round) {
            const ViewOpening opening = measureViewOpening(length.filePath, viewSize);
            viewDrawn.add(opening.untilDrawn);
            viewOpenCall.add(opening.openCall);
            itemCreation.add(measureItemCreation(length.filePath));
            popplerOpening.add(measurePopplerOpening(length.filePath, resolution));
        }
        if (viewDrawn.failed || viewOpenCall.failed || itemCreation.failed
            || popplerOpening.failed) {
            std::fprintf(stderr, "opening %s failed\n", qPrintable(length.filePath));
            return false;
        }
        std::printf("%8d %10.4f %10.4f %10.4f %10.4f %8.2f\n", length.pageCount, viewDrawn.seconds,
                    viewOpenCall.seconds, itemCreation.seconds, popplerOpening.seconds,
                    viewDrawn.seconds / popplerOpening.seconds);
        pageCounts.push_back(length.pageCount);
        drawn.push_back(viewDrawn.seconds);
        openCalls.push_back(viewOpenCall.seconds);
        items.push_back(itemCreation.seconds);
        poppler.push_back(popplerOpening.seconds);
    }
    const double drawnPerPage = secondsPerPage(pageCounts, drawn);
    const double itemsPerPage = secondsPerPage(pageCounts, items);
    std::printf("per page (least-squares slope): drawn %.1f us, open() %.1f us, items %.1f us, "
                "poppler %.1f us;\n    drawn beyond items %.1f us per page\n",
                drawnPerPage * 1e6, secondsPerPage(pageCounts, openCalls) * 1e6, itemsPerPage * 1e6,
                secondsPerPage(pageCounts, poppler) * 1e6, (drawnPerPage - itemsPerPage) * 1e6);
    return true;
}

// One row of the search table, measured in this process's search mode; false on failure.
bool measureSearch(const QString& filePath, const BenchDocuments& documents, const QString& text,
                   bool parallel)
{
    zelmora::DocumentView view;
    DrawnPages drawnPages(&view);
    if (!showView(view, viewSize) || !view.open(filePath)
        || !drawnPages.waitUntilDrawn(DrawnPages::Repaint::Scheduled)) {
        std::fprintf(stderr, "the view did not show %s\n", qPrintable(filePath));
        return false;
    }

    Best viewSeconds;
    Best firstShown;
    Best firstDrawn;
    Best popplerSeconds;
    double longestStall = 0.0;
    ViewSearch search;
    PopplerSearch popplerSearch;
    for (int round = 0; round < searchRounds; ++round) {
        search = measureViewSearch(view, drawnPages, text, searchTimeout);
        popplerSearch = measurePopplerSearch(documents, text);
        viewSeconds.add(search.seconds);
        firstShown.add(search.firstShown);
        firstDrawn.add(search.firstDrawn);
        popplerSeconds.add(popplerSearch.seconds);
        longestStall = qMax(longestStall, search.longestStall);
    }
    if (viewSeconds.failed || popplerSeconds.failed) {
        std::fprintf(stderr, "the view's search did not finish\n");
        return false;
    }
    std::printf("%-10s %8d %8d %9.4f %9.4f %6.3f %9.4f %9.4f %9.1f\n",
                parallel ? "parallel" : "sequential", search.matches, popplerSearch.matches,
                viewSeconds.seconds, popplerSeconds.seconds,
                viewSeconds.seconds / popplerSeconds.seconds, firstShown.seconds,
                firstDrawn.seconds, longestStall * 1e3);
    std::fflush(stdout);
    return true;
}

// The same file searched by a child process of this program in parallel mode; its row goes to
// standard output.
bool measureParallelSearch(const QStringList& arguments)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                QStringList {QStringLiteral("--%1").arg(QLatin1String(parallelOption)),
                             QStringLiteral("--%1").arg(QLatin1String(searchOnlyOption))}
                    + arguments);
    return child.waitForFinished(-1) && child.exitStatus() == QProcess::NormalExit
        && child.exitCode() == 0;
}

} // namespace

int main(int argc, char* argv[])
{
    const BenchEnvironment environment;
    bool parallel = false;
    for (int index = 1; index < argc; ++index) {
        parallel = parallel || QByteArray(argv[index]) == QByteArray("--") + parallelOption;
    }
    // The search mode is written before anything reads the store.
    QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("zelmora"),
              QStringLiteral("zelmora"))
        .setValue(QStringLiteral("documentView/parallelSearchExecution"), parallel);

    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QLatin1String(parallelOption), QStringLiteral("Search in parallel mode.")});
    parser.addOption({QLatin1String(searchOnlyOption),
                      QStringLiteral("Print only the search row of this process's mode.")});
    parser.addOption({QStringLiteral("text"), QStringLiteral("The word to search for."),
                      QStringLiteral("word"), QStringLiteral("the")});
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("A PDF file."));
    parser.process(app);
    if (parser.positionalArguments().size() != 1) {
        std::fprintf(stderr, "usage: %s [--text WORD] FILE.pdf\n", argv[0]);
        return 2;
    }
    const QString filePath = parser.positionalArguments().constFirst();
    const QString text = parser.value(QStringLiteral("text"));
    const bool searchOnly = parser.isSet(QLatin1String(searchOnlyOption));

    const auto documents = BenchDocuments::open(filePath);
    if (!documents) {
        return 1;
    }
    if (!searchOnly) {
        std::printf("%s: %d pages; DocumentView of %dx%d on the offscreen platform with the "
                    "default settings\n",
                    qPrintable(filePath), documents->pageCount(), viewSize.width(),
                    viewSize.height());
        std::fflush(stdout);
        if (!measureOpening(filePath, documents->pageCount())) {
            return 1;
        }
        std::printf("(2) search for \"%s\" ignoring case over all pages from page 1, until "
                    "searchFinished; poppler: Page::search\n    (all matches of a page at once) "
                    "of every page on the GUI thread; first shown: until the highlight marks\n    "
                    "the first result, first drawn: until its page is drawn too; stall: the "
                    "longest gap between\n    ticks of a 1 ms timer on the GUI thread; best of %d "
                    "rounds, stall the longest of all\n",
                    qPrintable(text), searchRounds);
        std::printf("%-10s %8s %8s %9s %9s %6s %9s %9s %9s\n", "mode", "matches", "poppler",
                    "view s", "poppler s", "ratio", "shown s", "drawn s", "stall ms");
        std::fflush(stdout);
    }
    if (!measureSearch(filePath, *documents, text, parallel)) {
        return 1;
    }
    if (!searchOnly && !parallel
        && !measureParallelSearch({QStringLiteral("--text"), text, filePath})) {
        std::fprintf(stderr, "the parallel search failed\n");
        return 1;
    }
    return 0;
}
