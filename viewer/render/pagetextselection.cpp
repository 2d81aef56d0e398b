/*
 * Holds a selection as an inclusive range of character indices, m_first to m_last, which clear()
 * sets to -1. text() and lineRects() clip that range to each line of a TextOrder. select() and
 * clear() return whether anything changed, so the page item repaints only then.
 */
#include "viewer/render/pagetextselection.h"

#include <algorithm>
#include <utility>

namespace zelmora {

bool PageTextSelection::select(int from, int to)
{
    // Swapped ends give the same range: select(9, 3) stores 3..9, and a later select(3, 9) returns
    // false.
    const int first = std::min(from, to);
    const int last = std::max(from, to);
    if (first == m_first && last == m_last) {
        return false;
    }
    m_first = first;
    m_last = last;
    return true;
}

bool PageTextSelection::clear()
{
    if (!hasSelection()) {
        return false;
    }
    m_first = -1;
    m_last = -1;
    return true;
}

QString PageTextSelection::text(const TextOrder& order) const
{
    if (!hasSelection()) {
        return QString();
    }
    QString text;
    const OrderedLine* previous = nullptr;
    for (const OrderedLine& line : order.lines()) {
        // The selection clipped to this line. A selection of 10..40 over a line of 35..60 gives
        // 35..40, and a line wholly outside it gives last < first.
        const int first = std::max(m_first, line.first);
        const int last = std::min(m_last, line.last);
        if (last < first) {
            continue;
        }
        const QString piece = order.text(line, first, last);
        if (piece.isEmpty()) {
            continue;
        }
        if (!text.isEmpty()) {
            const bool paragraphBreak = previous->column == line.column
                && line.rect.top() - previous->rect.bottom()
                    > 1.8 * std::max(line.rect.height(), previous->rect.height());
            text.append(paragraphBreak ? QLatin1String("\n\n") : QLatin1String("\n"));
        }
        text.append(piece);
        previous = &line;
    }
    return text;
}

QList<QRectF> PageTextSelection::lineRects(const TextOrder& order,
                                           const QTransform& pageTransform) const
{
    QList<QRectF> rects;
    if (!hasSelection()) {
        return rects;
    }
    const QList<Model::TextCharacter>& characters = order.characters();
    for (const OrderedLine& line : order.lines()) {
        const int first = std::max(m_first, line.first);
        const int last = std::min(m_last, line.last);
        // A line of mixed directions that is only partly selected is split into pieces, because
        // its selected indices need not lie side by side on screen.
        if (line.mixedDirections && first <= last && (first > line.first || last < line.last)) {
            rects.append(pieceRects(characters, line, pageTransform));
            continue;
        }
        QRectF rect;
        // Characters without a box add nothing, so a line whose selected characters all lack one
        // gives no rectangle.
        for (int index = first; index <= last; ++index) {
            if (characters.at(index).hasBox()) {
                rect = rect.united(pageTransform.mapRect(characters.at(index).rect));
            }
        }
        if (!rect.isNull()) {
            rects.append(rect);
        }
    }
    return rects;
}

QList<QRectF> PageTextSelection::pieceRects(const QList<Model::TextCharacter>& characters,
                                            const OrderedLine& line,
                                            const QTransform& pageTransform) const
{
    // The line's glyphs as they stand, from the left; a glyph left out ends a piece.
    QList<int> placed;
    for (int index = line.first; index <= line.last; ++index) {
        if (characters.at(index).hasBox()) {
            placed.append(index);
        }
    }
    // The stable sort keeps the reading order among glyphs that share a left edge.
    std::stable_sort(placed.begin(), placed.end(), [&characters](int a, int b) {
        return characters.at(a).rect.normalized().left()
            < characters.at(b).rect.normalized().left();
    });
    QList<QRectF> rects;
    QRectF piece;
    // Going left to right, selected glyphs grow one piece until an unselected glyph ends it:
    // selected, selected, unselected, selected gives two rectangles.
    for (const int index : std::as_const(placed)) {
        if (m_first <= index && index <= m_last) {
            piece = piece.united(pageTransform.mapRect(characters.at(index).rect));
        } else if (!piece.isNull()) {
            rects.append(std::exchange(piece, QRectF()));
        }
    }
    if (!piece.isNull()) {
        rects.append(piece);
    }
    return rects;
}

} // namespace zelmora
