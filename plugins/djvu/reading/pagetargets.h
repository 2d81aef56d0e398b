#pragma once

#include <QByteArray>
#include <QHash>

class DjvuDocument;

// Where the links of a DjVu document lead. A target that starts with "#" names a page of the
// document: by the id, file name or title of its page file ("#p0012.djvu"), by its number counted
// from 1 ("#12"), or by a distance from the page of the link ("#+1", "#-2"). Any other target is
// a URI.
//
// Made on one thread before the pages are converted; read from any thread after that.
class PageTargets
{
public:
    // The names of every page file of the document; waits for the library to know them.
    static PageTargets read(DjvuDocument& document);

    static bool isPageTarget(const QByteArray& target) { return target.startsWith('#'); }

    // The 0-based page a page target names from the page at fromPage (0-based), or -1 when it
    // names no page of the document.
    int pageIndex(const QByteArray& target, int fromPage) const;

    // The target as a URI of ASCII characters alone: bytes outside printable ASCII, and those
    // that no URI may hold as they are, become %XX.
    static QByteArray uri(const QByteArray& target);

private:
    int m_pageCount = 0;
    QHash<QByteArray, int> m_names;
};
