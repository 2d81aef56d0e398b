#pragma once

#include <QPersistentModelIndex>
#include <QString>

// One search result as the side panel lists it: its page (1-based), the text shown for it and
// its row in the process-wide search model, which stays valid only while the result exists.
struct SearchResultEntry
{
    int page = 0;
    QString text;
    QPersistentModelIndex index;
};
