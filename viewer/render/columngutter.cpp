#include "viewer/render/columngutter.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace zelmora {

namespace {

using Interval = std::pair<double, double>;

// The stretches of [from, to] that no glyph of the line covers and that are at least `minimum`
// wide, left to right.
QList<Interval> freeIntervals(const VisualLine& line, double from, double to, double minimum)
{
    QList<Interval> covered;
    for (const TextOrderCharacter& character : line.characters) {
        if (character.hasBox())
            covered.append({character.rect.left(), character.rect.right()});
    }
    std::sort(covered.begin(), covered.end());

    QList<Interval> free;
    double start = from;
    for (const Interval& interval : std::as_const(covered)) {
        if (interval.second <= start)
            continue;
        if (interval.first >= to)
            break;
        if (interval.first > start)
            free.append({start, interval.first});
        start = interval.second;
    }
    if (start < to)
        free.append({start, to});
    free.removeIf(
        [minimum](const Interval& interval) { return interval.second - interval.first < minimum; });
    return free;
}

QList<Interval> intersected(const QList<Interval>& a, const QList<Interval>& b, double minimum)
{
    QList<Interval> result;
    for (const Interval& first : a) {
        for (const Interval& second : b) {
            const double left = std::max(first.first, second.first);
            const double right = std::min(first.second, second.second);
            if (right - left >= minimum)
                result.append({left, right});
        }
    }
    return result;
}

struct Run
{
    qsizetype first = 0;
    qsizetype last = -1;
    Interval band;
    double top = 0.0;
    double bottom = 0.0;
    // Where the columns part: halfway between the left column's right edge and the right
    // column's left edge on the lines that hold both.
    double split = 0.0;
    int linesWithBothSides = 0;
};

QRectF lineExtent(const VisualLine& line);

// The part of lines first .. last from the first to the last line with text on both sides of the
// band, when at least three lines do and the text on each side of them reaches over 0.3 of the
// width. Text inside the band on lines without both sides neither counts nor moves the split.
std::optional<Run> columnsAround(const QList<VisualLine>& lines, qsizetype first, qsizetype last,
                                 const Interval& band, double width)
{
    Run run {-1, -1, band, 0.0, 0.0, 0.0, 0};
    QRectF left;
    QRectF right;
    for (qsizetype index = first; index <= last; ++index) {
        QRectF lineLeft;
        QRectF lineRight;
        for (const TextOrderCharacter& character : lines.at(index).characters) {
            if (!character.hasBox())
                continue;
            if (character.rect.right() <= band.first) {
                lineLeft = lineLeft.united(character.rect);
            } else if (character.rect.left() >= band.second) {
                lineRight = lineRight.united(character.rect);
            }
        }
        if (!lineLeft.isNull() && !lineRight.isNull()) {
            ++run.linesWithBothSides;
            run.first = run.first < 0 ? index : run.first;
            run.last = index;
            left = left.united(lineLeft);
            right = right.united(lineRight);
        }
    }
    if (run.linesWithBothSides < 3 || left.width() < 0.3 * width || right.width() < 0.3 * width)
        return std::nullopt;
    run.top = lineExtent(lines.at(run.first)).top();
    run.bottom = lineExtent(lines.at(run.last)).bottom();
    run.split = (left.right() + right.left()) * 0.5;
    return run;
}

// The line's extent: its anchor and every glyph that joined it.
QRectF lineExtent(const VisualLine& line)
{
    QRectF extent = line.anchorRect;
    for (const TextOrderCharacter& character : line.characters) {
        if (character.hasBox())
            extent = extent.united(character.rect);
    }
    return extent;
}

} // namespace

ColumnSplit findColumnGutter(const QList<VisualLine>& lines, const QRectF& textRect,
                             double medianHeight)
{
    ColumnSplit split = ColumnSplit::oneColumn(textRect, medianHeight);
    const double width = textRect.width();
    if (width <= 0.0 || medianHeight <= 0.0 || lines.size() < 3)
        return split;

    const double minimumGap = minimumColumnGap(width, medianHeight);
    const double from = textRect.left() + 0.3 * width;
    const double to = textRect.right() - 0.3 * width;
    QList<QList<Interval>> free;
    free.reserve(lines.size());
    for (const VisualLine& line : lines)
        free.append(freeIntervals(line, from, to, minimumGap));

    std::optional<Run> best;
    for (qsizetype first = 0; first < lines.size(); ++first) {
        QList<Interval> common = free.at(first);
        for (qsizetype last = first; last < lines.size() && !common.isEmpty(); ++last) {
            if (last > first)
                common = intersected(common, free.at(last), minimumGap);
            if (common.isEmpty())
                break;
            const double height
                = lineExtent(lines.at(last)).bottom() - lineExtent(lines.at(first)).top();
            if (height < 0.5 * textRect.height())
                continue;
            for (const Interval& band : std::as_const(common)) {
                const std::optional<Run> run = columnsAround(lines, first, last, band, width);
                if (!run || run->bottom - run->top < 0.5 * textRect.height())
                    continue;
                // The tallest run of columns, and on it the widest band.
                const double runHeight = run->bottom - run->top;
                const double bestHeight = best ? best->bottom - best->top : 0.0;
                if (!best || runHeight > bestHeight
                    || (runHeight == bestHeight
                        && band.second - band.first > best->band.second - best->band.first)) {
                    best = run;
                }
            }
        }
    }

    if (!best)
        return split;
    split.twoColumns = true;
    split.x = best->split;
    split.regionTop = best->top;
    split.regionBottom = best->bottom;
    // The region covers half the text at least: running text at both ends of it surrounds a table.
    if (isTableInOneColumn(lines, split, best->linesWithBothSides, true))
        return ColumnSplit::oneColumn(textRect, medianHeight);
    return split;
}

double minimumColumnGap(double textWidth, double medianHeight)
{
    return std::max(0.025 * textWidth, 1.2 * medianHeight);
}

bool isTableInOneColumn(const QList<VisualLine>& lines, const ColumnSplit& split,
                        int linesWithBothSides, bool surroundedIsTable)
{
    const double width = split.textRect.width();
    const double gap = minimumColumnGap(width, split.medianHeight);
    bool above = false;
    bool below = false;
    int across = 0;
    for (const VisualLine& line : lines) {
        // Running text of one column: half the text wide at least, with no gap of the gutter's
        // width near the split. A centred page number or running title is narrower.
        const QRectF extent = lineExtent(line);
        if (extent.width() < 0.5 * width || extent.left() >= split.x || extent.right() <= split.x
            || !freeIntervals(line, split.x - gap, split.x + gap, gap).isEmpty()) {
            continue;
        }
        ++across;
        above = above || extent.bottom() < split.regionTop;
        below = below || extent.top() > split.regionBottom;
    }
    return across >= linesWithBothSides || (surroundedIsTable && above && below);
}

} // namespace zelmora
