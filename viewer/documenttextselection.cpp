/*
 * Tracks a drag selection of text across a view's page items, stored as an anchor and an end
 * position, each a page and a character. begin finds the exact character under the press, and
 * extend moves the end to the nearest character. Each change is written back into every page item
 * through selectRange, which turns the two positions into one range per page. The selected text
 * and whether any text is selected are read back from the items, because an item can drop its
 * range on its own.
 */
#include "viewer/documenttextselection.h"

#include "viewer/render/pageitem.h"

#include <algorithm>

#include <QPointF>

namespace zelmora {

DocumentTextSelection::DocumentTextSelection(const QList<PageItem*>& pageItems)
    : m_pageItems(pageItems)
{ }

bool DocumentTextSelection::begin(const QPointF& scenePos)
{
    int page = 0;
    int character = -1;
    // Not nearest: a press must land on a character itself, so a press on blank paper starts no
    // drag.
    const bool found = characterAt(scenePos, false, page, character);
    // Clearing comes before the outcome is known, so a press that starts no drag still deselects
    // everything.
    clear();
    if (!found) {
        return false;
    }
    const PageItem* at = pageItemAt(scenePos);
    // found being true means pageItemAt found an item at this same position, so at is not null
    // here.
    if (at->editsFormFieldAt(at->mapFromScene(scenePos))) {
        return false;
    }
    m_anchorPage = m_endPage = page;
    m_anchorCharacter = m_endCharacter = character;
    m_selecting = true;
    for (PageItem* item : m_pageItems) {
        // Only the anchor's page gets the one-character range. An item with no characters yet,
        // whose reading order is still pending, is cleared instead.
        if (item->index() + 1 == page && item->characterCount() > 0) {
            item->setTextSelection(character, character);
        } else {
            item->clearTextSelection();
        }
    }
    return true;
}

void DocumentTextSelection::extend(const QPointF& scenePos)
{
    int page = 0;
    int character = -1;
    // Nearest, so dragging between lines or past the end of a line still finds a character. When
    // none is close enough, the end keeps its last value and nothing is reselected.
    if (characterAt(scenePos, true, page, character)) {
        m_endPage = page;
        m_endCharacter = character;
        selectRange();
    }
}

void DocumentTextSelection::clear()
{
    m_selecting = false;
    m_anchorPage = 0;
    m_endPage = 0;
    m_anchorCharacter = -1;
    m_endCharacter = -1;
    for (PageItem* item : m_pageItems) {
        item->clearTextSelection();
    }
}

bool DocumentTextSelection::awaitsText() const
{
    int startPage = 0;
    int endPage = 0;
    if (!selectedPages(startPage, endPage)) {
        return false;
    }
    // Only pages inside the anchor-to-end range count. A pending page outside it leaves the
    // selected text complete.
    return std::any_of(m_pageItems.cbegin(), m_pageItems.cend(), [&](const PageItem* item) {
        const int page = item->index() + 1;
        return page >= startPage && page <= endPage && !item->isTextOrderReady();
    });
}

bool DocumentTextSelection::awaitsTextAt(const QPointF& scenePos) const
{
    const PageItem* item = pageItemAt(scenePos);
    return item != nullptr && !item->isTextOrderReady();
}

bool DocumentTextSelection::hasSelection() const
{
    return std::any_of(m_pageItems.cbegin(), m_pageItems.cend(),
                       [](const PageItem* item) { return item->hasTextSelection(); });
}

QString DocumentTextSelection::selectedText() const
{
    QStringList texts;
    for (const PageItem* item : m_pageItems) {
        const QString text = item->selectedText();
        if (!text.isEmpty()) {
            texts.append(text);
        }
    }
    // Items whose selected text is empty are skipped above, so no blank lines appear between
    // pages.
    return texts.join(QLatin1Char('\n'));
}

PageItem* DocumentTextSelection::pageItemAt(const QPointF& scenePos) const
{
    for (PageItem* item : m_pageItems) {
        // The shape is tested in item coordinates. When items overlap, the first one in list order
        // wins.
        if (item->isVisible() && item->shape().contains(item->mapFromScene(scenePos))) {
            return item;
        }
    }
    return nullptr;
}

bool DocumentTextSelection::characterAt(const QPointF& scenePos, bool nearest, int& page,
                                        int& character) const
{
    const PageItem* item = pageItemAt(scenePos);
    if (item == nullptr) {
        return false;
    }
    const int index = item->characterIndexAt(item->mapFromScene(scenePos), nearest);
    if (index < 0) {
        return false;
    }
    page = item->index() + 1;
    character = index;
    return true;
}

bool DocumentTextSelection::selectedPages(int& startPage, int& endPage) const
{
    // Any unset position, page 0 or character -1, means there is no range, for example after
    // clear() or before any begin().
    if (m_anchorPage <= 0 || m_endPage <= 0 || m_anchorCharacter < 0 || m_endCharacter < 0) {
        return false;
    }
    startPage = std::min(m_anchorPage, m_endPage);
    endPage = std::max(m_anchorPage, m_endPage);
    return true;
}

void DocumentTextSelection::selectRange()
{
    int startPage = 0;
    int endPage = 0;
    if (!selectedPages(startPage, endPage)) {
        return;
    }
    // For example, anchor page 2 character 10 with end page 2 character 4 is not forward, so the
    // characters swap and the range starts at 4.
    const bool forward = m_anchorPage < m_endPage
        || (m_anchorPage == m_endPage && m_endCharacter >= m_anchorCharacter);
    const int startCharacter = forward ? m_anchorCharacter : m_endCharacter;
    const int endCharacter = forward ? m_endCharacter : m_anchorCharacter;

    for (PageItem* item : m_pageItems) {
        const int page = item->index() + 1;
        // Pages outside the range, and pages without characters yet, take count 0 and are cleared.
        const int count = page < startPage || page > endPage ? 0 : item->characterCount();
        if (count == 0) {
            item->clearTextSelection();
        } else if (startPage == endPage) {
            // On a single page, the anchor and end characters are passed in drag order, without
            // the swap made above.
            item->setTextSelection(m_anchorCharacter, m_endCharacter);
        } else {
            // Anchor page 3 character 40 and end page 1 character 7 give start 7 and end 40. Page
            // 1 takes 7 to its last character, page 2 takes all its characters, and page 3 takes 0
            // to 40.
            item->setTextSelection(page == startPage ? startCharacter : 0,
                                   page == endPage ? endCharacter : count - 1);
        }
    }
}

} // namespace zelmora
