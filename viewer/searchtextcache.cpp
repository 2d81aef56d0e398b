/*
 * Keeps result texts in a QCache. Eviction is held back from texts in use by two running sums: the
 * cost read in the current period and the cost read in the one before. find() and markRead() move
 * an entry's cost into the current sum, and changeAnnounced() shifts both sums by one period.
 * insert() and canFetch() allow only what fits in the room those sums leave.
 */
#include "viewer/searchtextcache.h"

namespace zelmora {

const SearchTextCache::Texts* SearchTextCache::find(const Key& key)
{
    m_readInPeriod = true;
    Entry* const entry = m_cache.object(key);
    if (entry == nullptr) {
        return nullptr;
    }
    markRead(entry);
    return &entry->texts;
}

bool SearchTextCache::canFetch(const Key& key, const QList<Key>& running) const
{
    // The room is the cost not in use minus what each running job is expected to bring. For
    // example, 65536 − 60000 in use − two jobs of 2000 leaves 1536.
    qsizetype room = maximumCost - costInUse();
    for (const Key& other : running) {
        room -= expectedCost(other);
    }
    return expectedCost(key) <= room;
}

bool SearchTextCache::insert(const Key& key, const Texts& texts)
{
    const qsizetype cost = costOf(texts);
    // The cost is remembered even when the texts are not kept, so canFetch refuses the key until
    // that cost fits.
    m_knownCosts.insert(key, cost);
    remove(key);
    if (cost > maximumCost - costInUse()) {
        return false;
    }
    // Only entries out of use stand behind the texts in use, and they give way first.
    m_cache.insert(key, new Entry {texts, cost, m_period}, cost);
    // A new entry counts as read now, so it stays in use until two periods pass without a read.
    m_costReadNow += cost;
    return true;
}

void SearchTextCache::removeView(const SearchView* view)
{
    const QList<Key> keys = m_cache.keys();
    for (const Key& key : keys) {
        if (key.first == view) {
            remove(key);
        }
    }
    m_knownCosts.removeIf([view](const auto& item) { return item.key().first == view; });
}

void SearchTextCache::changeAnnounced()
{
    // Without a read the period does not advance, so announcements in a row do not age texts no
    // reader has had a chance to read.
    if (!m_readInPeriod) {
        return;
    }
    ++m_period;
    m_readInPeriod = false;
    m_costReadBefore = m_costReadNow;
    m_costReadNow = 0;
}

void SearchTextCache::remove(const Key& key)
{
    const Entry* const entry = m_cache.object(key);
    if (entry == nullptr) {
        return;
    }
    if (entry->lastReadPeriod == m_period) {
        m_costReadNow -= entry->cost;
    } else if (entry->lastReadPeriod == m_period - 1) {
        m_costReadBefore -= entry->cost;
    }
    m_cache.remove(key);
}

qsizetype SearchTextCache::costOf(const Texts& texts)
{
    return texts.first.size() + texts.second.size();
}

// A text not fetched before is expected to cost what the cached ones cost on average.
qsizetype SearchTextCache::expectedCost(const Key& key) const
{
    const auto known = m_knownCosts.constFind(key);
    if (known != m_knownCosts.cend()) {
        return *known;
    }
    return m_cache.isEmpty() ? 0 : m_cache.totalCost() / m_cache.size();
}

void SearchTextCache::markRead(Entry* entry)
{
    if (entry->lastReadPeriod == m_period) {
        return;
    }
    // For example, in period 7 an entry last read in 6 moves its cost from the previous sum to the
    // current one. One last read in 5 or earlier is in neither sum and is only added.
    if (entry->lastReadPeriod == m_period - 1) {
        m_costReadBefore -= entry->cost;
    }
    m_costReadNow += entry->cost;
    entry->lastReadPeriod = m_period;
}

} // namespace zelmora
