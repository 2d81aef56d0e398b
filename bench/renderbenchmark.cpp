// Renders every page of a PDF at 96 and 150 dpi through the document model and through Poppler
// directly, and prints pages per second of each and their ratio. Both sides use the same render
// hints and back end, and each page object is made before timing starts, as the viewer does.

#include "document.h"
#include "page.h"
#include "pdfdocumentfactory.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>

#include <poppler-qt6.h>

namespace {

constexpr int rounds = 3;

// The best of a few rounds, so that a stray hiccup of the machine hurts neither side.
double bestPagesPerSecond(int pageCount, const std::function<bool(int)>& renderPage)
{
    double best = 0.0;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        for (int index = 0; index < pageCount; ++index) {
            if (!renderPage(index)) {
                std::fprintf(stderr, "rendering page %d failed\n", index + 1);
                return 0.0;
            }
        }
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        best = qMax(best, pageCount / seconds);
    }
    return best;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE.pdf\n", argv[0]);
        return 2;
    }
    const QString filePath = QString::fromLocal8Bit(argv[1]);

    // An empty store gives the back end's default render hints, whatever the user has set.
    const QTemporaryDir storeDirectory;
    const QSettings settings(storeDirectory.filePath(QStringLiteral("pdf-plugin.ini")),
                             QSettings::IniFormat);
    const std::unique_ptr<zelmora::Model::Document> document(
        zelmora::loadPdfDocument(filePath, settings));
    std::unique_ptr<Poppler::Document> popplerDocument = Poppler::Document::load(filePath);
    if (!document || !popplerDocument || document->isLocked()) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    popplerDocument->setRenderHint(Poppler::Document::Antialiasing, true);
    popplerDocument->setRenderHint(Poppler::Document::TextAntialiasing, true);
    popplerDocument->setRenderBackend(Poppler::Document::SplashBackend);

    const int pageCount = document->numberOfPages();
    std::vector<std::unique_ptr<zelmora::Model::Page>> pages;
    std::vector<std::unique_ptr<Poppler::Page>> popplerPages;
    for (int index = 0; index < pageCount; ++index) {
        pages.emplace_back(document->page(index));
        popplerPages.push_back(popplerDocument->page(index));
    }

    std::printf("%s: %d pages, best of %d rounds\n", argv[1], pageCount, rounds);
    std::printf("%6s %16s %16s %8s\n", "dpi", "model pages/s", "poppler pages/s", "ratio");

    for (const qreal dpi : {96.0, 150.0}) {
        // One untimed pass warms the font caches of both documents.
        for (int index = 0; index < pageCount; ++index) {
            pages[index]->render(dpi, dpi, zelmora::Rotation0, QRect());
            popplerPages[index]->renderToImage(dpi, dpi);
        }

        const double model = bestPagesPerSecond(pageCount, [&](int index) {
            return !pages[index]->render(dpi, dpi, zelmora::Rotation0, QRect()).isNull();
        });
        const double poppler = bestPagesPerSecond(pageCount, [&](int index) {
            return !popplerPages[index]->renderToImage(dpi, dpi).isNull();
        });
        if (model == 0.0 || poppler == 0.0) {
            return 1;
        }
        std::printf("%6.0f %16.2f %16.2f %8.3f\n", dpi, model, poppler, model / poppler);
    }

    return 0;
}
