#include "viewer/model/document.h"
#include "viewer/model/page.h"
#include "viewer/model/pdf/pdfdocumentfactory.h"
#include "viewer/render/pageitem.h"
#include "viewer/render/renderparameters.h"

#include <cstdio>
#include <memory>

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

// Prints the text that selecting all of each page and copying it gives, page by page, so that the
// reading order can be checked on real documents:
//
//     copy_pages FILE.pdf [FIRST [LAST]]
//
// Pages are 1-based. Each page's text follows a line "=== page N ===".
int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 2) {
        std::fputs("usage: copy_pages FILE.pdf [FIRST [LAST]]\n", stderr);
        return 2;
    }

    const QTemporaryDir folder;
    const QSettings settings(folder.filePath(QStringLiteral("pdf.ini")), QSettings::IniFormat);
    const std::unique_ptr<zelmora::Model::Document> document(
        zelmora::loadPdfDocument(arguments.at(1), settings));
    if (document == nullptr) {
        std::fprintf(stderr, "copy_pages: cannot open %s\n", qPrintable(arguments.at(1)));
        return 1;
    }

    const int count = document->numberOfPages();
    const int first = arguments.size() > 2 ? std::max(1, arguments.at(2).toInt()) : 1;
    const int last = arguments.size() > 3 ? std::min(count, arguments.at(3).toInt()) : count;
    for (int number = first; number <= last; ++number) {
        const std::unique_ptr<zelmora::Model::Page> page(document->page(number - 1));
        if (page == nullptr)
            continue;
        zelmora::PageItem item(page.get(), number - 1);
        zelmora::RenderParameters parameters = zelmora::defaultRenderParameters();
        parameters.setResolutionX(72);
        parameters.setResolutionY(72);
        item.setRenderParameters(parameters);
        // The order comes from a pool thread through the event loop.
        item.startTextOrder();
        while (!item.isTextOrderReady()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        QString text;
        if (item.characterCount() > 0) {
            item.setTextSelection(0, item.characterCount() - 1);
            text = item.selectedText();
        }
        std::printf("=== page %d ===\n%s\n", number, text.toUtf8().constData());
    }
    return 0;
}
