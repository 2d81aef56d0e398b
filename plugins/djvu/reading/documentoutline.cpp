/*
 * Reads the outline expression under expressionLock() and turns each (title target child...) entry
 * into an OutlineEntry, children included. A target starting with "#" becomes a page index through
 * PageTargets, with relative targets counted from page 0. Any other non-empty target becomes an
 * escaped URI. The expression is released through the document's handle before returning.
 */
#include "plugins/djvu/reading/documentoutline.h"

#include "plugins/djvu/reading/djvudocument.h"
#include "plugins/djvu/reading/expressionlock.h"
#include "plugins/djvu/reading/pagetargets.h"

#include <libdjvu/ddjvuapi.h>
#include <libdjvu/miniexp.h>

namespace {

// An entry is ("title" "target" child...).
void collectEntries(miniexp_t list, const PageTargets& targets, int depth,
                    std::vector<OutlineEntry>& entries)
{
    // Top-level entries arrive at depth 1, so maximumOutlineDepth levels are kept and anything
    // deeper is dropped with its subtree.
    if (depth > maximumOutlineDepth)
        return;
    for (; miniexp_consp(list); list = miniexp_cdr(list)) {
        const miniexp_t item = miniexp_car(list);
        if (!miniexp_consp(item) || !miniexp_stringp(miniexp_car(item)))
            continue;
        OutlineEntry entry;
        entry.title = QString::fromUtf8(miniexp_to_str(miniexp_car(item))).simplified();
        const miniexp_t target = miniexp_nth(1, item);
        const QByteArray link = miniexp_stringp(target) ? miniexp_to_str(target) : "";
        if (PageTargets::isPageTarget(link))
            entry.pageIndex = targets.pageIndex(link, 0);
        else if (!link.isEmpty())
            entry.uri = PageTargets::uri(link);
        collectEntries(miniexp_cddr(item), targets, depth + 1, entry.children);
        entries.push_back(std::move(entry));
    }
}

} // namespace

std::vector<OutlineEntry> readOutline(DjvuDocument& document, const PageTargets& targets)
{
    std::vector<OutlineEntry> entries;
    const std::lock_guard<std::mutex> lock(expressionLock());
    miniexp_t outline = miniexp_dummy;
    document.waitUntil([&] {
        outline = ddjvu_document_get_outline(document.handle());
        // While the library answers miniexp_dummy the outline is not ready, and the lambda returns
        // false so waitUntil asks again.
        return outline != miniexp_dummy;
    });
    // (bookmarks entry...)
    if (miniexp_consp(outline) && miniexp_car(outline) == miniexp_symbol("bookmarks"))
        collectEntries(miniexp_cdr(outline), targets, 1, entries);
    // Released whether or not it was a bookmarks list.
    ddjvu_miniexp_release(document.handle(), outline);
    return entries;
}
