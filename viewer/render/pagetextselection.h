#pragma once

#include "viewer/render/textorder.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <QTransform>

namespace zelmora {

// The selected text of one page: an inclusive range of indices into the page's reading order,
// kept in ascending order but otherwise unchecked; a negative first index means no selection.
// What the range covers is read from a built order; painting maps it to the item through the page
// transform (page points to item coordinates).
//
// Owned by value by its page item; GUI thread only.
class PageTextSelection
{
public:
    int first() const { return m_first; }
    int last() const { return m_last; }
    bool hasSelection() const { return m_first >= 0 && m_last >= m_first; }

    // `from` and `to` in either order. Both return whether the range changed.
    bool select(int from, int to);
    bool clear();

    // Lines joined by line breaks, a blank line between paragraphs of one column.
    QString text(const TextOrder& order) const;
    // In item coordinates: per ordered line, the united boxes of its selected glyphs; per piece
    // on screen where part of a line that mixes directions is selected, for a range in reading
    // order may then stand in two places.
    QList<QRectF> lineRects(const TextOrder& order, const QTransform& pageTransform) const;

private:
    // The selected glyphs of a line that mixes directions, one rectangle per piece on screen.
    QList<QRectF> pieceRects(const QList<Model::TextCharacter>& characters, const OrderedLine& line,
                             const QTransform& pageTransform) const;

    int m_first = -1;
    int m_last = -1;
};

} // namespace zelmora
