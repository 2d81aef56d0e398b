#pragma once

#include "viewer/model/link.h"

#include <QList>
#include <QString>

namespace zelmora::Model {

// One entry of a document's table of contents. `link.boundary` stays empty; `link.page` stays -1
// for an entry without a destination.
struct OutlineEntry
{
    QString title;
    Link link;
    QList<OutlineEntry> children;
};

// The top-level entries in document order; empty when the document has no outline.
using Outline = QList<OutlineEntry>;

// Entries below this many levels are cut off. Poppler frees its outline items and Qt an entry's
// children recursively, once per level, so a hostile file nested ten thousands of levels deep
// would overflow the stack; the walks over an outline need the same bound.
constexpr int maximumOutlineDepth = 256;

} // namespace zelmora::Model
