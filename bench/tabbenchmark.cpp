// Times a document tab of 1280 × 800 on the offscreen platform with the default settings, against
// Poppler called directly in the same process:
//
// (1) the thumbnail panel scrolled from top to bottom a screen at a time, each step waiting until
// the thumbnails in sight are drawn, against Poppler rendering the same pages at the thumbnails'
// width; with the longest stall of the GUI thread, the thumbnails that came into sight, the renders
// that finished meanwhile and the thumbnails drawn that never were in sight (expected: none);
//
// (2) a search for a common word with the results page shown, until the view's search has
// finished and the results table holds every result with texts for the rows in sight, against
// Poppler searching every page on this thread; with the longest stall of the GUI thread, and the
// time that one rebuild of the whole table would take as a single step.

#include "bench/benchdocuments.h"
#include "bench/benchenvironment.h"
#include "bench/benchview.h"
#include "bench/searchmeasurements.h"
#include "bench/tabmeasurements.h"
#include "main/documenttabwidget.h"

#include <cstdio>

#include <QApplication>
#include <QCommandLineParser>

namespace {

using namespace zelmora::Bench;

constexpr QSize tabSize(1280, 800);
constexpr int searchTimeoutSeconds = 30 * 60;

bool measureFile(const QString& filePath, const QString& text)
{
    const auto documents = BenchDocuments::open(filePath);
    if (!documents) {
        return false;
    }
    DocumentTabWidget tab;
    if (!showView(tab, tabSize) || !tab.openPdfFile(filePath, filePath)) {
        std::fprintf(stderr, "the tab did not show %s\n", qPrintable(filePath));
        return false;
    }
    std::printf("%s: %d pages\n", qPrintable(filePath), documents->pageCount());

    tab.showThumbnails();
    const ThumbnailScroll scroll = measureThumbnailScroll(tab);
    if (scroll.seconds < 0.0) {
        std::fprintf(stderr, "the thumbnails were not drawn\n");
        return false;
    }
    const double poppler
        = measurePopplerThumbnails(*documents, scroll.pagesInSight, scroll.thumbnailWidth);
    std::printf("(1) thumbnails %d px wide, %d steps: in sight %lld, renders finished %d, drawn "
                "out of sight %d;\n    scroll %.3f s, poppler %.3f s, ratio %.2f; longest stall "
                "%.1f ms\n",
                scroll.thumbnailWidth, scroll.steps, qlonglong(scroll.pagesInSight.size()),
                scroll.rendersFinished, scroll.drawnOutOfSight, scroll.seconds, poppler,
                scroll.seconds / poppler, scroll.longestStall * 1e3);
    std::fflush(stdout);

    const ResultsSearch search = measureResultsSearch(tab, text, searchTimeoutSeconds);
    const PopplerSearch popplerSearch = measurePopplerSearch(*documents, text);
    if (search.finished < 0.0 || popplerSearch.seconds < 0.0) {
        std::fprintf(stderr, "the search did not finish\n");
        return false;
    }
    std::printf("(2) \"%s\": %d rows (poppler %d matches), texts in sight %d of %d;\n    search "
                "finished %.3f s, table complete %.3f s, poppler %.3f s, ratio %.2f; longest "
                "stall %.1f ms;\n    one whole rebuild of the table would take %.1f ms\n",
                qPrintable(text), search.rows, popplerSearch.matches, search.textsInSight,
                search.rowsInSight, search.finished, search.tableComplete, popplerSearch.seconds,
                search.tableComplete / popplerSearch.seconds, search.longestStall * 1e3,
                search.wholeRebuild * 1e3);
    std::fflush(stdout);
    return search.tableComplete >= 0.0;
}

} // namespace

int main(int argc, char* argv[])
{
    const BenchEnvironment environment;
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("text"), QStringLiteral("The word to search for."),
                      QStringLiteral("word"), QStringLiteral("the")});
    parser.addPositionalArgument(QStringLiteral("files"), QStringLiteral("PDF files."));
    parser.process(app);
    if (parser.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "usage: %s [--text WORD] FILE.pdf...\n", argv[0]);
        return 2;
    }
    std::printf("DocumentTabWidget of %dx%d on the offscreen platform; stall: the longest gap "
                "between ticks of a 1 ms timer on the GUI thread\n",
                tabSize.width(), tabSize.height());
    for (const QString& filePath : parser.positionalArguments()) {
        if (!measureFile(filePath, parser.value(QStringLiteral("text")))) {
            return 1;
        }
    }
    return 0;
}
