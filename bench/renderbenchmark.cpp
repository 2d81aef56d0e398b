// Renders every page of a PDF at 96 and 150 dpi through the document model and through Poppler
// directly, and prints pages per second of each and their ratio. Both sides use the same render
// hints and back end, and each page object is made before timing starts, as the viewer does.

#include "bench/benchdocuments.h"
#include "viewer/model/page.h"

#include <cstdio>
#include <functional>

#include <QCoreApplication>

#include <poppler-qt6.h>

namespace {

constexpr int rounds = 3;

double bestPagesPerSecond(int pageCount, const std::function<bool(int)>& renderPage)
{
    const double seconds = zelmora::Bench::bestSeconds(rounds, [&]() {
        return zelmora::Bench::timedSeconds([&]() {
            for (int index = 0; index < pageCount; ++index) {
                if (!renderPage(index)) {
                    std::fprintf(stderr, "rendering page %d failed\n", index + 1);
                    return false;
                }
            }
            return true;
        });
    });
    return seconds > 0.0 ? pageCount / seconds : 0.0;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE.pdf\n", argv[0]);
        return 2;
    }
    const auto documents = zelmora::Bench::BenchDocuments::open(QString::fromLocal8Bit(argv[1]));
    if (!documents) {
        return 1;
    }

    const int pageCount = documents->pageCount();
    std::printf("%s: %d pages, best of %d rounds\n", argv[1], pageCount, rounds);
    std::printf("%6s %16s %16s %8s\n", "dpi", "model pages/s", "poppler pages/s", "ratio");

    for (const qreal dpi : {96.0, 150.0}) {
        // One untimed pass warms the font caches of both documents.
        for (int index = 0; index < pageCount; ++index) {
            documents->page(index)->render(dpi, dpi, zelmora::Rotation0, QRect());
            documents->popplerPage(index)->renderToImage(dpi, dpi);
        }

        const double model = bestPagesPerSecond(pageCount, [&](int index) {
            return !documents->page(index)->render(dpi, dpi, zelmora::Rotation0, QRect()).isNull();
        });
        const double poppler = bestPagesPerSecond(pageCount, [&](int index) {
            return !documents->popplerPage(index)->renderToImage(dpi, dpi).isNull();
        });
        if (model == 0.0 || poppler == 0.0) {
            return 1;
        }
        std::printf("%6.0f %16.2f %16.2f %8.3f\n", dpi, model, poppler, model / poppler);
    }

    return 0;
}
