#pragma once

#include "viewer/model/textcharacter.h"

#include <QList>
#include <QRectF>
#include <QString>

namespace zelmora {

// A model character while the reading order is worked out. `rect` is its normalised box in page
// points; characters without a box borrow the box of the last boxed character before them in
// model order, so that they travel with it.
struct TextOrderCharacter
{
    QString text;
    QRectF sourceRect;
    bool hasRect = false;
    QRectF rect;
    int sourceIndex = 0;
    // Once put in reading order from both directions: a word gap with no blank entry in it comes
    // before this character.
    bool gapBefore = false;

    // A glyph of its own, not a blank entry travelling with the one before it.
    bool hasBox() const { return hasRect && !rect.isNull(); }
};

// Characters sharing one baseline band; the anchor is the first character's rect, against
// which every later candidate is measured so that a slanted run cannot drift down the page.
struct VisualLine
{
    QList<TextOrderCharacter> characters;
    QRectF anchorRect;
};

// A piece of a visual line between wide gaps. Column 0 is the left, 1 the right, -1 a fragment
// that spans both columns or has not been assigned yet. Its characters stand from the left until
// they are put in reading order (readingdirection.h).
struct VisualFragment
{
    QList<TextOrderCharacter> characters;
    QRectF rect;
    int line = -1;
    int column = -1;
    bool spanning = false;
    // Reads from its right.
    bool rightToLeft = false;
    // Holds runs of both directions, so that a range of its characters may stand apart on screen.
    bool mixedDirections = false;
};

// One emitted fragment: inclusive indices into the ordered characters, rect in page points, and
// the fragment's directions.
struct OrderedLine
{
    QRectF rect;
    int first = 0;
    int last = -1;
    int column = 0;
    bool rightToLeft = false;
    bool mixedDirections = false;
};

// What the whole page tells about its columns, shared by every fragment's column assignment.
struct ColumnSplit
{
    bool twoColumns = false;
    double x = 0.0;
    QRectF textRect;
    double regionTop = 0.0;
    double regionBottom = 0.0;
    double medianHeight = 0.0;

    // A one-column page, until evidence says otherwise.
    static ColumnSplit oneColumn(const QRectF& textRect, double medianHeight)
    {
        return {false, 0.0, textRect, 0.0, 0.0, medianHeight};
    }
};

// The characters of one page in reading order: visual lines cut into fragments at wide gaps, a
// header above two columns, the left column, the right column, then the rest. Two columns show
// either as wide fragments on both sides of a gap on at least three lines, or as a gap free of
// text down most of the page; their lines are then formed again within each column, so that a
// raised or lowered glyph stays with its own column's line. Where running text crosses such a
// split as often as the two sides share a line, or surrounds a gutter, the columns are a table
// within one column and its rows read across. Right-to-left text, found and cut from the left
// as it stands, is last put in the order it reads in (readingdirection.h).
//
// Every rectangle is in page points, in the page's own frame whatever the page is turned to or
// zoomed by: lines run left to right there, so turning or zooming the page changes nothing in the
// order, and those who meet the item (hit tests, painting) map through the page transform
// themselves. Built on a pool thread by a page item's text-order job, which hands it to the GUI
// thread; read there only, once built.
class TextOrder
{
public:
    bool isValid() const { return m_valid; }
    const QList<Model::TextCharacter>& characters() const { return m_characters; }
    const QList<OrderedLine>& lines() const { return m_lines; }
    // Empty without characters, one entry on a one-column page, left and right otherwise.
    const QList<QRectF>& columnRects() const { return m_columnRects; }
    // The text of characters first .. last of `line`, one of lines(), with a space for every
    // blank entry or word gap: a wide gap between neighbours, or in a line put in reading order
    // from the right or from both directions, a gap found where the glyphs stand.
    QString text(const OrderedLine& line, int first, int last) const;

    void clear();
    // `pageNumber` is 1-based and only names the page in the text-order log.
    void build(const QList<Model::TextCharacter>& modelCharacters, int pageNumber);

private:
    QList<Model::TextCharacter> m_characters;
    // Per character, gapBefore of its record; empty where no line was put in reading order.
    QList<bool> m_gapsBefore;
    QList<OrderedLine> m_lines;
    QList<QRectF> m_columnRects;
    bool m_valid = false;
};

// The widest gap between neighbours that still keeps a line's characters together; the
// characters sorted from left to right.
double fragmentGapThreshold(const QList<TextOrderCharacter>& characters);

// The upper median of the boxed characters' heights, 0 when none has a box.
double medianCharacterHeight(const QList<TextOrderCharacter>& characters);

// Appends the fragment to `output`, split or marked as spanning where it crosses the columns; a
// fragment that reaches past the split by no more than a third of its width stays in its column.
// On a one-column page also makes `columnRects` the text rect alone.
void assignColumns(const VisualFragment& fragment, const ColumnSplit& split,
                   QList<VisualFragment>* output, QList<QRectF>* columnRects);

// The runs of words on either side of `x`, in character order: a word is never cut, it goes to
// the side of its centre.
QList<VisualFragment> splitFragmentAtColumn(const VisualFragment& fragment, double x);

// The union of the boxed rects of characters first .. last; null when none has a box.
QRectF unitedCharacterRect(const VisualFragment& fragment, int first, int last);

} // namespace zelmora
