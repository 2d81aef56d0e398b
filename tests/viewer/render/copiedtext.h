#pragma once

#include <memory>

#include <QRectF>
#include <QString>

namespace zelmora {
class PageItem;
namespace Model {
class Page;
}
} // namespace zelmora

namespace zelmora::Test {

// What a person copies from a page through its page item. GUI thread.

// A page item of the page (which must outlive it), zoomed so that item coordinates differ from
// page points, with its reading order built; null when the order did not come.
std::unique_ptr<PageItem> itemWithText(Model::Page* page);

// The page's text as selecting all of it and copying gives it.
QString copiedPage(PageItem& item);

// What selecting from the glyph at the right end of `pageRect` (page points) to the glyph at its
// left end and copying gives, as when a pointer is dragged across a word found by a search;
// empty when no glyph lies at either end.
QString copiedAcross(PageItem& item, const QRectF& pageRect);

} // namespace zelmora::Test
