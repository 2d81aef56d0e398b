#pragma once

#include <QCache>
#include <QList>
#include <QMutex>
#include <QSharedPointer>

#include <poppler-qt6.h>

namespace zelmora::Model {

class PdfPage;

using TextBoxList = QList<QSharedPointer<Poppler::TextBox>>;

// The word boxes of recently used pages, shared by every document of the process.
//
// Keyed by the page object's address: a page removes its entry when it is destroyed, so that a
// later page at the same address never sees stale boxes. The cost of an entry is its number of
// boxes; a list longer than the whole budget is never kept. Every operation takes the cache's own
// mutex, which callers must never hold together with a document lock. Thread-safe.
class TextBoxCache
{
public:
    static constexpr int maximumCost = 4096;

    // Copies the page's boxes into `boxes` and makes the entry the most recently used.
    bool lookup(const PdfPage* page, TextBoxList& boxes);

    // Replaces the page's entry; a list of more than `maximumCost` boxes leaves none.
    void insert(const PdfPage* page, const TextBoxList& boxes);

    void remove(const PdfPage* page);

private:
    QMutex m_mutex;
    QCache<const PdfPage*, TextBoxList> m_cache {maximumCost};
};

// The process-wide cache, made on first use and emptied at process exit.
TextBoxCache& textBoxCache();

} // namespace zelmora::Model
