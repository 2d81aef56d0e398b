#include "plugins/djvu/reading/pagelayers.h"

#include "plugins/djvu/reading/djvudocument.h"

#include <cstdlib>
#include <libdjvu/ddjvuapi.h>

#include <QByteArray>
#include <QRegularExpression>

bool PageLayers::read(DjvuDocument& document, int pageIndex, PageLayers* layers)
{
    char* dump = nullptr;
    // Once, under the document's lock: a page whose data is missing is not waited for.
    document.waitUntil([&] {
        dump = ddjvu_document_get_pagedump(document.handle(), pageIndex);
        return true;
    });
    if (!dump)
        return false;
    const QByteArray listing(dump);
    std::free(dump);
    *layers = {};
    // The first background chunk carries the size: "BG44 [2681]  IW4 data #1, ..., 850x1100".
    static const QRegularExpression size(QStringLiteral("(\\d+)x(\\d+)\\s*$"));
    for (const QByteArray& line : listing.split('\n')) {
        const QByteArray chunk = line.trimmed().left(4);
        if (chunk != "BG44" && chunk != "BGjp" && chunk != "BG2k")
            continue;
        if (!layers->hasBackground) {
            const auto match = size.match(QString::fromLatin1(line));
            if (match.hasMatch()) {
                layers->backgroundWidth = match.captured(1).toInt();
                layers->backgroundHeight = match.captured(2).toInt();
            }
        }
        layers->hasBackground = true;
    }
    return true;
}
