#pragma once

#include <vector>

#include <QByteArray>
#include <QString>

class DjvuDocument;
class PageTargets;

// One entry of a DjVu document's outline (its NAVM bookmarks) with the entries nested in it.
struct OutlineEntry
{
    QString title;
    // 0-based; -1 when the entry leads to no page of the document, or to a URI.
    int pageIndex = -1;
    QByteArray uri;
    std::vector<OutlineEntry> children;
};

// The document's outline; empty when it has none. An entry leading to a page the document lacks
// keeps its title and children but leads nowhere; a relative page target counts from the first
// page. Entries nested deeper than maximumDepth are left out, so that a hostile file cannot
// exhaust the stack of the threads that walk the outline.
//
// Runs on the thread that owns the document; holds expressionLock() meanwhile.
std::vector<OutlineEntry> readOutline(DjvuDocument& document, const PageTargets& targets);

inline constexpr int maximumOutlineDepth = 64;
