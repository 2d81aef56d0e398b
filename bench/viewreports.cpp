/*
 * Drives each part of the benchmark from the parent process. For each side in bothSides it starts
 * a child with ViewOptions arguments, collects the named figures, times the matching Poppler
 * baseline in this process and prints a table. Rows are tied to figures by position: the side's
 * index in bothSides, and the file index N in names such as "drawn.N". Each report returns false
 * when a child or the Poppler baseline fails, and measureFile stops at the first false.
 */
#include "bench/viewreports.h"

#include "bench/benchdocuments.h"
#include "bench/childfigures.h"
#include "bench/openingmeasurements.h"
#include "bench/pagingmeasurements.h"
#include "bench/searchmeasurements.h"
#include "bench/viewoptions.h"

#include <cstdio>
#include <optional>

#include <QTemporaryDir>

namespace zelmora::Bench {

namespace {

// The lengths that the opening is timed at below the whole file.
const std::vector<int> openingCuts {59, 944};
// The order fixes the rows. reportSearch's row / 2, the fixed rows 0 to 3, and views[0] against
// views[1] all assume Pool comes first.
const PdfInstances bothSides[] {PdfInstances::Pool, PdfInstances::One};

// Divides by 1024, e.g. 2048 KiB gives 2.0 MiB.
double mebibytes(double kibibytes)
{
    return kibibytes / 1024.0;
}

std::optional<ChildFigures> runChild(const QString& part, const QStringList& arguments,
                                     PdfInstances instances)
{
    // "--child" and the part come first, followed by the part's own arguments. The child's Poppler
    // instances are set through `instances`.
    return ChildFigures::run(QStringList {ViewOptions::flag(ViewOptions::child), part} + arguments,
                             instances);
}

// The cost per page of each side's figures of the opening, which rows list by length.
void printOpeningSlopes(const std::vector<int>& pageCounts, const std::vector<ChildFigures>& views,
                        const std::vector<double>& poppler)
{
    // A slope needs at least two lengths. When only the whole file could be timed, nothing is
    // printed.
    if (pageCounts.size() < 2) {
        return;
    }
    std::printf("per page (least-squares slope; goal: flat):");
    for (std::size_t side = 0; side < views.size(); ++side) {
        std::vector<double> drawn;
        std::vector<double> openCalls;
        for (std::size_t row = 0; row < pageCounts.size(); ++row) {
            // The row index is the file's position in the child's arguments, the same index the
            // child used in its figure names.
            drawn.push_back(views[side].number(QStringLiteral("drawn.%1").arg(row)));
            openCalls.push_back(views[side].number(QStringLiteral("open.%1").arg(row)));
        }
        // Seconds per page times 1e6 gives microseconds, so a slope of 2e-6 s per page prints 2.0
        // us.
        std::printf(
            "\n    %-7s drawn %.1f us, open() %.1f us", qPrintable(instancesLabel(bothSides[side])),
            secondsPerPage(pageCounts, drawn) * 1e6, secondsPerPage(pageCounts, openCalls) * 1e6);
    }
    std::printf("\n    poppler %.1f us\n", secondsPerPage(pageCounts, poppler) * 1e6);
}

} // namespace

bool reportOpening(const QString& filePath, int pageCount, int rounds)
{
    // The cut files live in this temporary folder and are removed when the function returns, after
    // every child and Poppler timing has used them.
    const QTemporaryDir directory;
    std::vector<DocumentLength> lengths
        = documentLengths(filePath, pageCount, openingCuts, directory.path());
    // With no cuts, the whole file is still timed on its own.
    if (lengths.empty()) {
        std::fprintf(stderr, "the opening is timed on the file alone\n");
        lengths.push_back({filePath, pageCount});
    }
    // One child per side gets the rounds and every length, so a single process opens all of them.
    QStringList arguments {ViewOptions::flag(ViewOptions::rounds), QString::number(rounds)};
    for (const DocumentLength& length : lengths) {
        arguments.append(length.filePath);
    }
    std::vector<ChildFigures> views;
    for (const PdfInstances instances : bothSides) {
        std::optional<ChildFigures> figures
            = runChild(ViewOptions::openingPart, arguments, instances);
        if (!figures) {
            return false;
        }
        views.push_back(*figures);
    }

    // The resolution comes from the pool side's warm-up, so Poppler renders page 1 at the same dpi
    // as the view drew it.
    const qreal resolution = views.front().number(QStringLiteral("resolution"));
    std::vector<int> pageCounts;
    std::vector<double> poppler;
    // Untimed: warms the font caches of this process as the children's first opening did theirs.
    measurePopplerOpening(lengths.back().filePath, resolution);
    for (const DocumentLength& length : lengths) {
        // The baseline runs the same number of rounds as the children; a negative result counts as
        // failure.
        const double seconds = bestSeconds(
            rounds, [&]() { return measurePopplerOpening(length.filePath, resolution); });
        if (seconds < 0.0) {
            std::fprintf(stderr, "Poppler did not open %s\n", qPrintable(length.filePath));
            return false;
        }
        pageCounts.push_back(length.pageCount);
        poppler.push_back(seconds);
    }

    std::printf("(1) from DocumentView::open until the first page is drawn; open(): the call "
                "alone; poppler: Document::load\n    and rendering page 1 at %.1f dpi; best of %d "
                "rounds; goal: drawn within 1.5x of poppler, flat in the pages\n",
                resolution, rounds);
    std::printf("%8s %-7s %10s %10s %10s %8s\n", "pages", "side", "drawn s", "open() s",
                "poppler s", "ratio");
    for (std::size_t row = 0; row < lengths.size(); ++row) {
        for (std::size_t side = 0; side < views.size(); ++side) {
            const ChildFigures& view = views[side];
            const double drawn = view.number(QStringLiteral("drawn.%1").arg(row));
            // Ratio is drawn over Poppler's time: 0.06 s against 0.04 s prints 1.50, right at the
            // goal.
            std::printf("%8d %-7s %10.4f %10.4f %10.4f %8.2f\n", pageCounts[row],
                        qPrintable(instancesLabel(bothSides[side])), drawn,
                        view.number(QStringLiteral("open.%1").arg(row)), poppler[row],
                        drawn / poppler[row]);
        }
    }
    printOpeningSlopes(pageCounts, views, poppler);
    std::fflush(stdout);
    return true;
}

bool reportSearch(const QString& filePath, const QString& text, int rounds)
{
    // Rows by side, then sequential before parallel.
    std::vector<ChildFigures> views;
    for (const PdfInstances instances : bothSides) {
        for (const bool parallel : {false, true}) {
            // Each of the four children gets the text, the rounds and the file. Parallel ones also
            // get the flag, which writeChildSettings scans for anywhere in argv, so prepending is
            // enough.
            QStringList arguments {ViewOptions::flag(ViewOptions::text), text,
                                   ViewOptions::flag(ViewOptions::rounds), QString::number(rounds),
                                   filePath};
            if (parallel) {
                arguments.prepend(ViewOptions::flag(ViewOptions::parallelSearch));
            }
            std::optional<ChildFigures> figures
                = runChild(ViewOptions::searchPart, arguments, instances);
            if (!figures) {
                return false;
            }
            views.push_back(*figures);
        }
    }

    const auto documents = BenchDocuments::open(filePath);
    if (!documents) {
        return false;
    }
    PopplerSearch poppler;
    for (int round = 0; round < rounds; ++round) {
        const PopplerSearch search = measurePopplerSearch(*documents, text);
        // The fastest Poppler round is kept together with its match count. A negative time in the
        // kept result means no round has been taken yet.
        if (poppler.seconds < 0.0 || search.seconds < poppler.seconds) {
            poppler = search;
        }
    }

    std::printf("(2) search for \"%s\" ignoring case over all pages from page 1, until "
                "searchFinished; poppler: Page::search\n    (all matches of a page at once) "
                "of every page on one thread: %.4f s, %d matches; first shown: until the\n    "
                "highlight marks the first result, first drawn: until its page is drawn too; "
                "stall: the longest gap\n    between ticks of a 1 ms timer on the GUI thread "
                "(goal: under 50 ms); memory: peak RSS (VmHWM) of the\n    process once the "
                "first page was drawn and at the end; best of %d rounds, stall the longest\n",
                qPrintable(text), poppler.seconds, poppler.matches, rounds);
    std::printf("%-7s %-10s %8s %9s %6s %9s %9s %9s %9s %9s\n", "side", "mode", "matches", "view s",
                "ratio", "shown s", "drawn s", "stall ms", "base MiB", "peak MiB");
    for (std::size_t row = 0; row < views.size(); ++row) {
        const ChildFigures& view = views[row];
        const double seconds = view.number(QStringLiteral("seconds"));
        // Each side has two rows, so row / 2 picks the side and row % 2 picks the mode.
        std::printf("%-7s %-10s %8.0f %9.4f %6.3f %9.4f %9.4f %9.1f %9.1f %9.1f\n",
                    qPrintable(instancesLabel(bothSides[row / 2])),
                    row % 2 == 0 ? "sequential" : "parallel",
                    view.number(QStringLiteral("matches")), seconds, seconds / poppler.seconds,
                    view.number(QStringLiteral("shown")), view.number(QStringLiteral("drawn")),
                    view.number(QStringLiteral("stall")) * 1e3,
                    mebibytes(view.number(QStringLiteral("baseKiB"))),
                    mebibytes(view.number(QStringLiteral("peakKiB"))));
    }
    const auto seconds = [&](std::size_t row) {
        return views[row].number(QStringLiteral("seconds"));
    };
    // seconds(0) / seconds(1) is the pool's sequential time over its parallel time: 8 s and 2 s
    // give 4.00x. seconds(2) / seconds(0) compares one instance with the pool.
    std::printf("speed-up of parallel over sequential (goal: at least 4x): %s %.2fx, %s %.2fx; "
                "%s over %s: sequential %.2fx, parallel %.2fx\n",
                qPrintable(instancesLabel(PdfInstances::Pool)), seconds(0) / seconds(1),
                qPrintable(instancesLabel(PdfInstances::One)), seconds(2) / seconds(3),
                qPrintable(instancesLabel(PdfInstances::Pool)),
                qPrintable(instancesLabel(PdfInstances::One)), seconds(2) / seconds(0),
                seconds(3) / seconds(1));
    const auto peak = [&](std::size_t row) {
        return mebibytes(views[row].number(QStringLiteral("peakKiB")));
    };
    // A positive difference means the pool's peak was higher than that of one instance.
    std::printf("peak memory of %s over %s: sequential %+.1f MiB, parallel %+.1f MiB\n",
                qPrintable(instancesLabel(PdfInstances::Pool)),
                qPrintable(instancesLabel(PdfInstances::One)), peak(0) - peak(2),
                peak(1) - peak(3));
    std::fflush(stdout);
    return true;
}

bool reportPaging(const QString& filePath, int pageCount, int pages, int prefetchTimeout)
{
    const QTemporaryDir directory;
    DocumentLength document {filePath, pageCount};
    // The file is cut only when fewer pages are asked for than it has. Otherwise the whole file is
    // paged through, and its own page count is printed.
    if (pages < pageCount) {
        const std::optional<DocumentLength> cut = cutDocument(filePath, pages, directory.path());
        if (!cut) {
            return false;
        }
        document = *cut;
    }
    // The delay is prepended as the flag followed by its value, ending as "--prefetch-timeout N
    // file". With no positive delay, the child keeps the view's default.
    QStringList arguments {document.filePath};
    if (prefetchTimeout > 0) {
        arguments.prepend(QString::number(prefetchTimeout));
        arguments.prepend(ViewOptions::flag(ViewOptions::prefetchTimeout));
    }
    std::vector<ChildFigures> views;
    std::vector<double> poppler;
    for (const PdfInstances instances : bothSides) {
        std::optional<ChildFigures> figures
            = runChild(ViewOptions::pagingPart, arguments, instances);
        if (!figures) {
            return false;
        }
        const std::vector<double> resolutions = figures->numbers(QStringLiteral("resolutions"));
        // The loop runs again only for resolutions that differ from the last side's.
        if (views.empty() || resolutions != views.back().numbers(QStringLiteral("resolutions"))) {
            poppler.push_back(measurePopplerPaging(document.filePath, resolutions));
        } else {
            poppler.push_back(poppler.back());
        }
        // A failed Poppler loop stops the report, even when it was copied from the previous side.
        if (poppler.back() < 0.0) {
            std::fprintf(stderr, "Poppler did not render the pages of %s\n",
                         qPrintable(document.filePath));
            return false;
        }
        views.push_back(*figures);
    }

    const std::vector<double> resolutions = views.front().numbers(QStringLiteral("resolutions"));
    // The dpi printed is the first entry of the pool side's resolutions; when there are none, 0.0
    // is printed.
    std::printf("(3) paging through the first %d pages with prefetching on (delay %s), from page "
                "2 to the end, each time\n    until the page is drawn; poppler: a loop on one "
                "thread rendering the same pages at the same\n    resolution (%.1f dpi on page "
                "2), the document loaded anew; memory: peak RSS (VmHWM) once page 1 was\n    "
                "drawn and at the end; goal: ratio at most 1.0\n",
                document.pageCount,
                prefetchTimeout > 0 ? qPrintable(QStringLiteral("%1 ms").arg(prefetchTimeout))
                                    : "as by default",
                resolutions.empty() ? 0.0 : resolutions.front());
    std::printf("%-7s %9s %9s %6s %9s %9s\n", "side", "view s", "poppler s", "ratio", "base MiB",
                "peak MiB");
    for (std::size_t row = 0; row < views.size(); ++row) {
        const ChildFigures& view = views[row];
        const double seconds = view.number(QStringLiteral("seconds"));
        std::printf("%-7s %9.4f %9.4f %6.3f %9.1f %9.1f\n",
                    qPrintable(instancesLabel(bothSides[row])), seconds, poppler[row],
                    seconds / poppler[row], mebibytes(view.number(QStringLiteral("baseKiB"))),
                    mebibytes(view.number(QStringLiteral("peakKiB"))));
    }
    // views[0] is the pool and views[1] one instance, following the order of bothSides.
    std::printf("peak memory of %s over %s: %+.1f MiB\n",
                qPrintable(instancesLabel(PdfInstances::Pool)),
                qPrintable(instancesLabel(PdfInstances::One)),
                mebibytes(views[0].number(QStringLiteral("peakKiB"))
                          - views[1].number(QStringLiteral("peakKiB"))));
    std::fflush(stdout);
    return true;
}

bool reportIdle(const QString& filePath, const QString& pass, const QString& text, int idleSeconds)
{
    // Any pass other than paging means a search.
    const bool paging = pass == ViewOptions::pagingPass;
    std::vector<ChildFigures> views;
    for (const PdfInstances instances : bothSides) {
        // The parallel flag is always passed, so the search pass runs in parallel mode on both
        // sides.
        const QStringList arguments {ViewOptions::flag(ViewOptions::parallelSearch),
                                     ViewOptions::flag(ViewOptions::text),
                                     text,
                                     ViewOptions::flag(ViewOptions::idlePass),
                                     paging ? ViewOptions::pagingPass : ViewOptions::searchPass,
                                     ViewOptions::flag(ViewOptions::idleSeconds),
                                     QString::number(idleSeconds),
                                     filePath};
        std::optional<ChildFigures> figures = runChild(ViewOptions::idlePart, arguments, instances);
        if (!figures) {
            return false;
        }
        views.push_back(*figures);
    }

    const QString passText = paging
        ? QStringLiteral("paging with prefetching through all pages")
        : QStringLiteral("a parallel search for \"%1\" over all pages").arg(text);
    std::printf("(4) memory while idle: %s, then the view idle for %d s with its\n    event loop "
                "running; heap: in use (mallinfo2 uordblks + hblkhd, the pixmap cache included); "
                "RSS idle: VmRSS at the end; trimmed RSS: VmRSS after malloc_trim (goal: RSS idle "
                "at most 1.5x heap idle)\n",
                qPrintable(passText), idleSeconds);
    std::printf("%-7s %16s %16s %16s %10s %16s %16s\n", "side", "heap after MiB", "heap idle MiB",
                "RSS idle MiB", "ratio", "trimmed after", "trimmed idle");
    for (std::size_t row = 0; row < views.size(); ++row) {
        const ChildFigures& view = views[row];
        const std::vector<double> heap = view.numbers(QStringLiteral("heapKiB"));
        // With no samples the idle heap is -1, and the ratio below prints -1 as well.
        const double heapIdle = heap.empty() ? -1.0 : heap.back();
        const double residentIdle = view.number(QStringLiteral("idleResidentKiB"));
        // Ratio is idle RSS over idle heap: 300 MiB against 200 MiB prints 1.50x, at the goal.
        std::printf("%-7s %16.1f %16.1f %16.1f %9.2fx %16.1f %16.1f\n",
                    qPrintable(instancesLabel(bothSides[row])),
                    mebibytes(view.number(QStringLiteral("passHeapKiB"))), mebibytes(heapIdle),
                    mebibytes(residentIdle), heapIdle > 0.0 ? residentIdle / heapIdle : -1.0,
                    mebibytes(view.number(QStringLiteral("passTrimmedKiB"))),
                    mebibytes(view.number(QStringLiteral("idleTrimmedKiB"))));
        std::printf("        heap at each idle second, MiB:");
        // One value per idle second, in the order the child sampled them.
        for (const double kibibytes : heap) {
            std::printf(" %.0f", mebibytes(kibibytes));
        }
        std::printf("\n");
    }
    std::fflush(stdout);
    return true;
}

} // namespace zelmora::Bench
