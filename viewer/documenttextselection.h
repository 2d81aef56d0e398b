#pragma once

#include <QList>
#include <QString>

class QPointF;

namespace zelmora {

class PageItem;

// The text selected by dragging across the pages of a document view. It keeps an anchor, where
// the drag began, and an end, where the pointer last found a character; each is a page (1-based,
// 0 for none) and a character index into that page item's text layout (-1 for none). From them it
// tells every page item which of its characters are selected, and it reads the selected text back
// from the items in reading order: page after page, each page as its item orders it.
//
// Works over the list of page items of its view, in page order, which it neither owns nor copies:
// it reads the list on every call, so the view may replace the items between calls, and the list
// must outlive the selection. The page items themselves keep the selected ranges; a page item may
// drop its range on its own (a rotation does), so whether anything is selected is asked of them.
// A page whose reading order is still being built has no characters yet: it takes no part until
// refresh() runs after its order has arrived.
//
// Positions are scene coordinates. GUI thread only.
class DocumentTextSelection
{
public:
    explicit DocumentTextSelection(const QList<PageItem*>& pageItems);

    // Whether a drag is under way: from begin() on a character until finish() or clear().
    bool isSelecting() const { return m_selecting; }
    // Clears the selection and, when a character lies exactly under the position, starts a drag
    // there that selects that character alone; false when there is none, or when a form field
    // lies there: a press on a field is for its editor, even where its value or a label set close
    // beside it is text.
    bool begin(const QPointF& scenePos);
    // Moves the end to the character nearest to the position, when one is near enough, and selects
    // everything between the anchor and it.
    void extend(const QPointF& scenePos);
    // Ends the drag; the selection stays.
    void finish() { m_selecting = false; }
    // Ends any drag and deselects every page.
    void clear();
    // Selects again everything between the anchor and the end, so that pages whose reading order
    // has arrived since take their part.
    void refresh() { selectRange(); }
    // Whether a page between the anchor and the end still waits for its reading order, so that its
    // part is missing from selectedText().
    bool awaitsText() const;
    // Whether the page item at the position still waits for its reading order, so that begin()
    // there cannot yet tell its text from its paper.
    bool awaitsTextAt(const QPointF& scenePos) const;

    // Whether some page item has selected characters.
    bool hasSelection() const;
    // The selected text of every page that has some, in page order, one line break between pages.
    QString selectedText() const;

    // The first visible page item whose shape holds the position; null when there is none.
    PageItem* pageItemAt(const QPointF& scenePos) const;

private:
    Q_DISABLE_COPY_MOVE(DocumentTextSelection)

    // The page item at the position decides alone: false when it has no character there (or,
    // with nearest, close by) or when no item holds the position.
    bool characterAt(const QPointF& scenePos, bool nearest, int& page, int& character) const;
    void selectRange();
    // The pages from the anchor to the end, lower first; false when there is no full range.
    bool selectedPages(int& startPage, int& endPage) const;

    const QList<PageItem*>& m_pageItems;
    bool m_selecting = false;
    int m_anchorPage = 0;
    int m_anchorCharacter = -1;
    int m_endPage = 0;
    int m_endCharacter = -1;
};

} // namespace zelmora
