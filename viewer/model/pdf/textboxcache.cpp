/*
 * Guards one QCache of box lists with one mutex; the cache owns each stored list and deletes it
 * when it is evicted or removed.
 */
#include "viewer/model/pdf/textboxcache.h"

namespace zelmora::Model {

bool TextBoxCache::lookup(const PdfPage* page, TextBoxList& boxes)
{
    const QMutexLocker locker(&m_mutex);
    const TextBoxList* cached = m_cache.object(page);
    if (cached == nullptr) {
        return false;
    }
    // Copies the shared pointers, not the boxes, so the caller's list stays valid after the entry
    // is evicted.
    boxes = *cached;
    return true;
}

void TextBoxCache::insert(const PdfPage* page, const TextBoxList& boxes)
{
    const QMutexLocker locker(&m_mutex);
    if (boxes.size() > maximumCost) {
        m_cache.remove(page);
        return;
    }
    m_cache.insert(page, new TextBoxList(boxes), boxes.size());
}

void TextBoxCache::remove(const PdfPage* page)
{
    const QMutexLocker locker(&m_mutex);
    m_cache.remove(page);
}

TextBoxCache& textBoxCache()
{
    static TextBoxCache cache;
    return cache;
}

} // namespace zelmora::Model
