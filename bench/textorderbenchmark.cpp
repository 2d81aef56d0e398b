// Measures what building the reading order of a page costs, page by page of a PDF, apart from
// reading the page's characters from Poppler, and prints the pages that cost most:
//
//     textorder_benchmark FILE.pdf [FIRST [LAST]]
//
// Pages are 1-based. A page item builds its order once, on first use, and keeps it across zoom
// steps, turns and screen changes, so this is paid once per page shown with text in use. The
// sums over all pages, and the builds' sum against Poppler's reads, compare runs on a busy
// machine better than the costliest pages alone.

#include "bench/benchdocuments.h"
#include "bench/benchenvironment.h"
#include "viewer/model/document.h"
#include "viewer/model/page.h"
#include "viewer/model/pdf/pdfdocumentfactory.h"
#include "viewer/render/textorder.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include <QCoreApplication>
#include <QList>

namespace {

constexpr int rounds = 3;
constexpr int reported = 5;

struct PageCost
{
    int number = 0;
    qsizetype characters = 0;
    double readSeconds = 0.0;
    double buildSeconds = 0.0;
};

} // namespace

int main(int argc, char* argv[])
{
    const zelmora::Bench::BenchEnvironment environment;
    QCoreApplication application(argc, argv);
    if (argc < 2 || argc > 4) {
        std::fputs("usage: textorder_benchmark FILE.pdf [FIRST [LAST]]\n", stderr);
        return 2;
    }
    const std::unique_ptr<zelmora::Model::Document> document(
        zelmora::PdfDocumentFactory::instance()->loadDocument(QString::fromLocal8Bit(argv[1])));
    if (document == nullptr) {
        std::fprintf(stderr, "textorder_benchmark: cannot open %s\n", argv[1]);
        return 1;
    }
    const int count = document->numberOfPages();
    const int first = argc > 2 ? std::max(1, QByteArray(argv[2]).toInt()) : 1;
    const int last = argc > 3 ? std::min(count, QByteArray(argv[3]).toInt()) : count;

    QList<PageCost> costs;
    for (int number = first; number <= last; ++number) {
        const std::unique_ptr<zelmora::Model::Page> page(document->page(number - 1));
        if (page == nullptr) {
            continue;
        }
        PageCost cost {number};
        QList<zelmora::Model::TextCharacter> characters;
        cost.readSeconds = zelmora::Bench::timedSeconds([&]() {
            characters = page->characters();
            return true;
        });
        cost.characters = characters.size();
        cost.buildSeconds = zelmora::Bench::bestSeconds(rounds, [&]() {
            return zelmora::Bench::timedSeconds([&]() {
                zelmora::TextOrder order;
                order.build(characters, number);
                return order.isValid();
            });
        });
        costs.append(cost);
    }

    double buildSeconds = 0.0;
    double readSeconds = 0.0;
    for (const PageCost& cost : std::as_const(costs)) {
        buildSeconds += cost.buildSeconds;
        readSeconds += cost.readSeconds;
    }
    std::sort(costs.begin(), costs.end(),
              [](const PageCost& a, const PageCost& b) { return a.buildSeconds > b.buildSeconds; });
    std::printf("%d pages: orders built in %.1f ms, characters read in %.1f ms, ratio %.3f\n",
                int(costs.size()), 1000.0 * buildSeconds, 1000.0 * readSeconds,
                readSeconds > 0.0 ? buildSeconds / readSeconds : 0.0);
    std::printf("the costliest orders (best of %d builds):\n", rounds);
    for (const PageCost& cost : costs.mid(0, reported)) {
        std::printf(
            "page %d: %lld characters, order built in %.1f ms, characters read in %.1f ms\n",
            cost.number, static_cast<long long>(cost.characters), 1000.0 * cost.buildSeconds,
            1000.0 * cost.readSeconds);
    }
    return 0;
}
