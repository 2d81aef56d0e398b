#include "columngutter.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace zelmora {

namespace {

using Interval = std::pair<double, double>;

bool hasItemBox(const TextOrderCharacter& character)
{
    return character.hasRect && !character.itemRect.isNull();
}

// The stretches of [from, to] that no glyph of the line covers and that are at least `minimum`
// wide, left to right.
QList<Interval> freeIntervals(const VisualLine& line, double from, double to, double minimum)
{
    QList<Interval> covered;
    for (const TextOrderCharacter& character : line.characters) {
        if (hasItemBox(character))
            covered.append({character.itemRect.left(), character.itemRect.right()});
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
};

// Whether the lines of the run have enough text on both sides of the band to be two columns.
bool holdsTwoColumns(const QList<VisualLine>& lines, const Run& run, double width)
{
    int linesWithBothSides = 0;
    QRectF left;
    QRectF right;
    for (qsizetype index = run.first; index <= run.last; ++index) {
        bool hasLeft = false;
        bool hasRight = false;
        for (const TextOrderCharacter& character : lines.at(index).characters) {
            if (!hasItemBox(character))
                continue;
            if (character.itemRect.right() <= run.band.first) {
                left = left.united(character.itemRect);
                hasLeft = true;
            } else if (character.itemRect.left() >= run.band.second) {
                right = right.united(character.itemRect);
                hasRight = true;
            }
        }
        linesWithBothSides += hasLeft && hasRight;
    }
    return linesWithBothSides >= 3 && left.width() >= 0.3 * width && right.width() >= 0.3 * width;
}

double lineTop(const VisualLine& line)
{
    double top = line.anchorRect.top();
    for (const TextOrderCharacter& character : line.characters) {
        if (hasItemBox(character))
            top = std::min(top, character.itemRect.top());
    }
    return top;
}

double lineBottom(const VisualLine& line)
{
    double bottom = line.anchorRect.bottom();
    for (const TextOrderCharacter& character : line.characters) {
        if (hasItemBox(character))
            bottom = std::max(bottom, character.itemRect.bottom());
    }
    return bottom;
}

} // namespace

ColumnSplit findColumnGutter(const QList<VisualLine>& lines, const QRectF& textRect,
                             double medianHeight)
{
    ColumnSplit split;
    split.textRect = textRect;
    split.medianHeight = medianHeight;
    const double width = textRect.width();
    if (width <= 0.0 || medianHeight <= 0.0 || lines.size() < 3)
        return split;

    const double minimumGap = std::max(0.025 * width, 1.2 * medianHeight);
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
            const double top = lineTop(lines.at(first));
            const double bottom = lineBottom(lines.at(last));
            if (bottom - top < 0.5 * textRect.height()
                || (best && bottom - top <= best->bottom - best->top)) {
                continue;
            }
            // The widest band that has the columns' text on both sides.
            std::optional<Run> widest;
            for (const Interval& band : std::as_const(common)) {
                const Run run {first, last, band, top, bottom};
                if ((!widest || band.second - band.first > widest->band.second - widest->band.first)
                    && holdsTwoColumns(lines, run, width)) {
                    widest = run;
                }
            }
            if (widest)
                best = widest;
        }
    }

    if (best) {
        split.twoColumns = true;
        split.x = (best->band.first + best->band.second) * 0.5;
        split.regionTop = best->top;
        split.regionBottom = best->bottom;
    }
    return split;
}

} // namespace zelmora
