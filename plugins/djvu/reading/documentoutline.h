#pragma once

#include "plugins/djvu/pdfwriter/outlineentry.h"

#include <vector>

class DjvuDocument;
class PageTargets;

// The document's outline (its NAVM bookmarks); empty when it has none. An entry leading to a page
// the document lacks keeps its title and children but leads nowhere; a relative page target counts
// from the first page. Entries nested deeper than maximumDepth are left out, so that a hostile file
// cannot exhaust the stack of the threads that walk the outline.
//
// Runs on the thread that owns the document; holds expressionLock() meanwhile.
std::vector<OutlineEntry> readOutline(DjvuDocument& document, const PageTargets& targets);

inline constexpr int maximumOutlineDepth = 64;
