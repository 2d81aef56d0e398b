#pragma once

#include <QByteArray>
#include <QCache>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

namespace zelmora {

class SearchView;

// The texts of search results (matched text, surrounding text), bounded to 65536 UTF-16 code
// units in total, with the bookkeeping that keeps readers and text jobs from chasing each other.
//
// A reader may ask for more texts than the cache can hold: the results table reads every row
// whenever the model changes, and every text that arrives is such a change. Plain least recently
// used eviction then pushes out texts that the reader has just read, the next read fetches them
// again and the cycle never ends. So texts in use are never pushed out: a text is in use when it
// was read in the current read period or the one before. A period ends when the model announces a
// change after at least one read, so a reader that reads everything after every change keeps its
// texts in use for good, while texts that no reader has looked at lately give way, least recently
// used first. A text that does not fit beside the texts in use is not kept, and is fetched again
// only once it fits; the cost of every text fetched is remembered for that purpose.
//
// Keys are (view, result written by a QDataStream). The cache owns its entries. GUI thread only.
class SearchTextCache
{
public:
    using Key = QPair<SearchView*, QByteArray>;
    using Texts = QPair<QString, QString>;

    static constexpr qsizetype maximumCost = 65536;

    // The key's texts and marks them as read, or null when they are not cached.
    const Texts* find(const Key& key);
    // Whether a text job for the key may start beside the jobs for `running`.
    bool canFetch(const Key& key, const QList<Key>& running) const;
    // Keeps the texts unless they do not fit beside the texts in use; true when kept.
    bool insert(const Key& key, const Texts& texts);
    void removeView(const SearchView* view);
    // The model is about to announce a change to its readers.
    void changeAnnounced();

    qsizetype totalCost() const { return m_cache.totalCost(); }

private:
    struct Entry
    {
        Texts texts;
        qsizetype cost = 0;
        int lastReadPeriod = 0;
    };

    static qsizetype costOf(const Texts& texts);
    qsizetype costInUse() const { return m_costReadNow + m_costReadBefore; }
    qsizetype expectedCost(const Key& key) const;
    void markRead(Entry* entry);
    void remove(const Key& key);

    // Least recently used first: reading an entry moves it to the front, so the entries in use
    // always stand before all others and eviction reaches them last.
    QCache<Key, Entry> m_cache {maximumCost};
    QHash<Key, qsizetype> m_knownCosts;
    int m_period = 0;
    bool m_readInPeriod = false;
    qsizetype m_costReadNow = 0;
    qsizetype m_costReadBefore = 0;
};

} // namespace zelmora
