#pragma once

#include <vector>

#include <QByteArray>
#include <QString>

// One entry of a document's outline with the entries nested in it.
struct OutlineEntry
{
    QString title;
    // 0-based; -1 when the entry leads to no page of the document, or to a URI.
    int pageIndex = -1;
    QByteArray uri;
    std::vector<OutlineEntry> children;
};
