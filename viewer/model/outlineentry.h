#pragma once

#include "link.h"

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

} // namespace zelmora::Model
