/*
 * Constructs the GUI application before touching the settings singleton, then reads the page item
 * and document view sections and writes each value through the two helpers below to standard
 * output. The order of lines is fixed by the sequence of calls in main, so the output can be
 * compared line by line.
 */
#include "viewer/render/settings.h"

#include <cstdio>

#include <QGuiApplication>
#include <QVariant>

// Prints what a fresh process makes of the store and the locale it finds: the kept values of
// zelmora::Settings, which only a new process can show after the store changed, and the
// locale-dependent right-to-left default. One "group/key=value" line each.

namespace {

// Converts through QVariant::toString, so booleans come out as true or false and numbers in
// decimal. qPrintable keeps its text alive only for this one printf call.
void print(const char* key, const QVariant& value)
{
    std::printf("%s=%s\n", key, qPrintable(value.toString()));
}

void printColor(const char* key, const QColor& color)
{
    // Colours print as #AARRGGBB with alpha included, so a change in transparency alone still
    // shows. An invalid colour gets a fixed word so that it is told apart from any real colour.
    print(key, color.isValid() ? color.name(QColor::HexArgb) : QStringLiteral("invalid"));
}

} // namespace

int main(int argc, char* argv[])
{
    const QGuiApplication app(argc, argv);
    const zelmora::Settings* const settings = zelmora::Settings::instance();

    const zelmora::Settings::PageItemSection& pageItem = settings->pageItem();
    print("pageItem/cacheSize", pageItem.cacheSize());
    print("pageItem/useTiling", pageItem.useTiling());
    print("pageItem/tileSize", pageItem.tileSize());
    print("pageItem/keepObsoletePixmaps", pageItem.keepObsoletePixmaps());
    print("pageItem/decoratePages", pageItem.decoratePages());
    print("pageItem/decorateLinks", pageItem.decorateLinks());
    print("pageItem/decorateFormFields", pageItem.decorateFormFields());
    printColor("pageItem/backgroundColor", pageItem.backgroundColor());
    printColor("pageItem/paperColor", pageItem.paperColor());
    printColor("pageItem/highlightColor", pageItem.highlightColor());

    const zelmora::Settings::DocumentViewSection& documentView = settings->documentView();
    print("documentView/prefetch", documentView.prefetch());
    print("documentView/prefetchDistance", documentView.prefetchDistance());
    print("documentView/pagesPerRow", documentView.pagesPerRow());
    print("documentView/minimalScrolling", documentView.minimalScrolling());
    print("documentView/highlightCurrentThumbnail", documentView.highlightCurrentThumbnail());
    print("documentView/limitThumbnailsToResults", documentView.limitThumbnailsToResults());
    print("documentView/pageSpacing", documentView.pageSpacing());
    print("documentView/thumbnailSpacing", documentView.thumbnailSpacing());
    print("documentView/thumbnailSize", documentView.thumbnailSize());
    print("documentView/rightToLeftMode", documentView.rightToLeftMode());

    return 0;
}
