#pragma once

#include <functional>

#include <QString>

namespace zelmora {

// Item roles of the outline models.
enum OutlineRole {
    OutlinePageRole = Qt::UserRole + 1, // 1-based page of the entry's link (int)
    OutlineLeftRole, // left of the link's target, a fraction of the page width or NaN (qreal)
    OutlineTopRole, // top of the link's target, a fraction of the page height or NaN (qreal)
    OutlineLinkRole, // file name or URL of the link, null within the document (QString)
    ExpansionRole // whether the entry is expanded (bool); writable
};

// The label that the document view shows for a 1-based page number.
using PageLabelFunction = std::function<QString(int pageNumber)>;

} // namespace zelmora
