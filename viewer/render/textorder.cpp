/*
 * Puts one page's model characters into reading order. makeRecords gives each character a box to
 * travel with, makeVisualLines groups them into lines, and cutFragments cuts each line at wide
 * gaps. findColumnGutter, or failing that findColumnSplit, decides whether the page has two
 * columns. Fragments are then given columns, by regroupByColumn or assignColumns, sorted by
 * readingOrder and, where any text may read right to left, reordered by orderByReadingDirection.
 * build() flattens the result into m_characters and inclusive ranges in m_lines, which text()
 * later reads; build() starts from clear() and sets m_valid only at its end.
 */
#include "viewer/render/textorder.h"

#include "viewer/render/columngutter.h"
#include "viewer/render/readingdirection.h"
#include "viewer/render/textorderlog.h"
#include "viewer/render/visuallines.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QStringList>

namespace zelmora {

namespace {

// Horizontal gap between two rects, ignoring their heights. For example, a ending at x=10 and b
// starting at 14 gives 4; rects that overlap or touch along x give 0.
double horizontalDistance(const QRectF& a, const QRectF& b)
{
    if (a.right() < b.left()) {
        return b.left() - a.right();
    }
    if (b.right() < a.left()) {
        return a.left() - b.right();
    }
    return 0.0;
}

// Every key compared in turn; the sorts are stable, so equal records keep their order.
bool byLineThenLeft(const VisualFragment& a, const VisualFragment& b)
{
    if (a.line != b.line) {
        return a.line < b.line;
    }
    return a.rect.left() < b.rect.left();
}

// The page's records, from its first boxed character on, with the union of all boxes and whether
// any character's text may read right to left.
struct Records
{
    QList<TextOrderCharacter> characters;
    QRectF textRect;
    bool mayReadRightToLeft = false;
};

// sourceIndex keeps the model index, so later sorts can break ties in model order.
Records makeRecords(const QList<Model::TextCharacter>& modelCharacters)
{
    Records records;
    records.characters.reserve(modelCharacters.size());
    QRectF lastRect;
    bool boxSeen = false;
    for (qsizetype index = 0; index < modelCharacters.size(); ++index) {
        const Model::TextCharacter& character = modelCharacters.at(index);
        if (character.hasBox()) {
            // Normalised so that a box with negative width or height still unites and compares by
            // its true edges.
            lastRect = character.rect.normalized();
            records.textRect = records.textRect.united(lastRect);
            boxSeen = true;
        } else if (!boxSeen) {
            // Characters before the first boxed one have no box to borrow, so they are dropped
            // from the records.
            continue;
        }
        // Looked at here, where each character's text is at hand anyway.
        records.mayReadRightToLeft
            = records.mayReadRightToLeft || mayReadRightToLeft(character.text);
        // rect is lastRect: a boxed character's own normalised box, or for an unboxed one the box
        // of the last boxed character before it. sourceRect and hasRect keep the model's values.
        records.characters.append(
            {character.text, character.rect, character.hasRect, lastRect, int(index)});
    }
    return records;
}

// Within each line, characters sorted by left edge then model order start a new fragment when
// their gap to the fragment so far exceeds the line's threshold. With a threshold of 12, a gap of
// 15 cuts and a gap of 12 does not. Logged VISUAL lines number fragments from 0 within each line.
QList<VisualFragment> cutFragments(const QList<VisualLine>& lines, bool logging,
                                   QStringList* visualReport)
{
    QList<VisualFragment> fragments;
    for (int lineIndex = 0; lineIndex < lines.size(); ++lineIndex) {
        QList<TextOrderCharacter> characters = lines.at(lineIndex).characters;
        std::stable_sort(characters.begin(), characters.end(),
                         [](const TextOrderCharacter& a, const TextOrderCharacter& b) {
                             if (a.rect.left() != b.rect.left()) {
                                 return a.rect.left() < b.rect.left();
                             }
                             return a.sourceIndex < b.sourceIndex;
                         });
        const double threshold = fragmentGapThreshold(characters);

        int number = 0;
        VisualFragment fragment;
        const auto close = [&]() {
            if (logging) {
                visualReport->append(
                    QStringLiteral("VISUAL line=%1 fragment=%2 threshold=%3 rect=(%4) text=\"%5\"")
                        .arg(lineIndex)
                        .arg(number)
                        .arg(threshold, 0, 'f', 2)
                        .arg(formatLogRect(fragment.rect), formatLogText(fragment)));
            }
            // Appends the finished fragment and leaves an empty one for the next characters.
            fragments.append(std::exchange(fragment, VisualFragment()));
            ++number;
        };
        for (const TextOrderCharacter& character : std::as_const(characters)) {
            if (!fragment.characters.isEmpty()
                && horizontalDistance(fragment.rect, character.rect) > threshold) {
                close();
            }
            fragment.characters.append(character);
            fragment.line = lineIndex;
            fragment.rect
                = fragment.rect.isNull() ? character.rect : fragment.rect.united(character.rect);
        }
        // Closes the line's last fragment before moving on; fragments never run across lines.
        close();
    }
    return fragments;
}

// Looks for a gutter line by line. Within one line, two left-sorted fragments, each at least 30%
// of the text width and at least minimumGap apart, vote for a split at the middle of their gap.
// The rows holding those pairs bound the evidence region.
ColumnSplit findColumnSplit(const QList<VisualLine>& lines, const QList<VisualFragment>& fragments,
                            const QRectF& textRect, double medianHeight)
{
    ColumnSplit split = ColumnSplit::oneColumn(textRect, medianHeight);
    const double width = textRect.width();
    // An empty or flat text rect, or no boxed heights, cannot show columns.
    if (width <= 0.0 || medianHeight <= 0.0) {
        return split;
    }

    const double minimumGap = minimumColumnGap(width, medianHeight);
    QList<double> splits;
    int linesWithSplits = 0;
    double evidenceTop = 0.0;
    double evidenceBottom = 0.0;
    // The fragments come line by line, so each line is one run of the list.
    for (qsizetype begin = 0, end = 0; begin < fragments.size(); begin = end) {
        end = begin + 1;
        while (end < fragments.size() && fragments.at(end).line == fragments.at(begin).line) {
            ++end;
        }
        QList<QRectF> rects;
        for (qsizetype index = begin; index < end; ++index) {
            rects.append(fragments.at(index).rect);
        }
        std::stable_sort(rects.begin(), rects.end(),
                         [](const QRectF& a, const QRectF& b) { return a.left() < b.left(); });
        const qsizetype splitsBefore = splits.size();
        for (qsizetype index = 1; index < rects.size(); ++index) {
            const QRectF& a = rects.at(index - 1);
            const QRectF& b = rects.at(index);
            if (b.left() - a.right() >= minimumGap && a.width() >= 0.3 * width
                && b.width() >= 0.3 * width) {
                // The first vote sets the region; later votes only widen it.
                evidenceTop = splits.isEmpty() ? std::min(a.top(), b.top())
                                               : std::min({evidenceTop, a.top(), b.top()});
                evidenceBottom = splits.isEmpty()
                    ? std::max(a.bottom(), b.bottom())
                    : std::max({evidenceBottom, a.bottom(), b.bottom()});
                splits.append((a.right() + b.left()) * 0.5);
            }
        }
        // Counts lines with at least one vote, which isTableInOneColumn weighs against the page's
        // lines.
        linesWithSplits += splits.size() > splitsBefore ? 1 : 0;
    }

    // Two wide gaps may be chance, such as a table row or two; three make columns.
    if (splits.size() >= 3) {
        std::sort(splits.begin(), splits.end());
        split.twoColumns = true;
        // The upper median of the sorted votes. For votes 290, 300, 302 and 310, x is 302.
        split.x = splits.at(splits.size() / 2);
        split.regionTop = evidenceTop;
        split.regionBottom = evidenceBottom;
        // Such a region may be a few rows, between a header and a footer across the columns:
        // only a page mostly in running text reads its rows across.
        if (isTableInOneColumn(lines, split, linesWithSplits, false)) {
            return ColumnSplit::oneColumn(textRect, medianHeight);
        }
    }
    return split;
}

// Both entries stay null when no non-spanning fragment belongs to that column; only non-null rects
// get the 6-point margin.
QList<QRectF> twoColumnRects(const QList<VisualFragment>& fragments)
{
    QList<QRectF> columnRects(2);
    for (const VisualFragment& fragment : fragments) {
        if (!fragment.spanning && (fragment.column == 0 || fragment.column == 1)) {
            columnRects[fragment.column] = columnRects.at(fragment.column).united(fragment.rect);
        }
    }
    // A little room on either side, so that a pointer just beside a column still finds it.
    for (QRectF& rect : columnRects) {
        if (!rect.isNull()) {
            rect.adjust(-6.0, 0.0, 6.0, 0.0);
        }
    }
    return columnRects;
}

// Lines and fragments formed again within each column and among the spanning text, so that a
// glyph raised or lowered off its line can only join a line of its own column. Each column's
// fragments take its number; the spanning ones stay spanning.
QList<VisualFragment> regroupByColumn(const QList<VisualFragment>& pageFragments,
                                      const ColumnSplit& split, bool logging,
                                      QStringList* visualReport, int* lineCount)
{
    // Column rects are built later from the regrouped fragments, so those from assignColumns are
    // discarded.
    QList<VisualFragment> assigned;
    QList<QRectF> unused;
    for (const VisualFragment& fragment : pageFragments) {
        assignColumns(fragment, split, &assigned, &unused);
    }

    // Index 0 holds the left column, 1 the right, 2 the spanning text; assignColumns gives every
    // non-spanning fragment column 0 or 1.
    QList<TextOrderCharacter> groups[3];
    for (const VisualFragment& fragment : std::as_const(assigned)) {
        groups[fragment.spanning ? 2 : fragment.column].append(fragment.characters);
    }

    QList<VisualFragment> regrouped;
    *lineCount = 0;
    for (int group = 0; group < 3; ++group) {
        QList<VisualLine> lines = makeVisualLines(groups[group]);
        attachStrayGlyphs(lines);
        *lineCount += int(lines.size());
        // Line indices restart at 0 in each group, so a fragment's line is only comparable within
        // its own group. readingOrder only compares them within a group.
        for (VisualFragment& fragment : cutFragments(lines, logging, visualReport)) {
            fragment.column = group == 2 ? -1 : group;
            fragment.spanning = group == 2;
            regrouped.append(std::move(fragment));
        }
    }
    return regrouped;
}

// On one column, fragments read by line, then from the left. On two columns, the order is spanning
// fragments wholly above the evidence region, then the left column, the right column, and every
// other spanning fragment, below or inside the region. Each group is sorted by line, then from the
// left.
QList<VisualFragment> readingOrder(const QList<VisualFragment>& fragments, const ColumnSplit& split)
{
    if (!split.twoColumns) {
        QList<VisualFragment> ordered = fragments;
        std::stable_sort(ordered.begin(), ordered.end(), byLineThenLeft);
        return ordered;
    }

    QList<VisualFragment> groups[4];
    for (const VisualFragment& fragment : fragments) {
        if (fragment.spanning) {
            groups[fragment.rect.bottom() < split.regionTop ? 0 : 3].append(fragment);
        } else {
            groups[fragment.column == 1 ? 2 : 1].append(fragment);
        }
    }
    QList<VisualFragment> ordered;
    ordered.reserve(fragments.size());
    for (QList<VisualFragment>& group : groups) {
        std::stable_sort(group.begin(), group.end(), byLineThenLeft);
        ordered.append(group);
    }
    return ordered;
}

} // namespace

void TextOrder::clear()
{
    m_characters.clear();
    m_gapsBefore.clear();
    m_lines.clear();
    m_columnRects.clear();
    m_valid = false;
}

// Logging only collects reports when textOrderLogEnabled() holds, and writes them at the end.
void TextOrder::build(const QList<Model::TextCharacter>& modelCharacters, int pageNumber)
{
    clear();
    const bool logging = textOrderLogEnabled();
    QStringList visualReport;
    QStringList orderReport;

    const Records records = makeRecords(modelCharacters);
    const double medianHeight = medianCharacterHeight(records.characters);
    const QList<VisualLine> pageLines = makeVisualLines(records.characters);
    // An unlogged pass used only for column detection; the logged fragments come later, once the
    // columns are known.
    const QList<VisualFragment> pageFragments = cutFragments(pageLines, false, nullptr);
    // A gutter free of text places the split where the columns really part; wide fragments on
    // both sides of a gap still find columns that something crosses.
    ColumnSplit split = findColumnGutter(pageLines, records.textRect, medianHeight);
    if (!split.twoColumns) {
        split = findColumnSplit(pageLines, pageFragments, records.textRect, medianHeight);
    }

    int visualLineCount = 0;
    QList<VisualFragment> assigned;
    if (split.twoColumns) {
        assigned = regroupByColumn(pageFragments, split, logging, &visualReport, &visualLineCount);
        m_columnRects = twoColumnRects(assigned);
    } else {
        // A copy, because attachStrayGlyphs changes its lines and pageLines is const.
        QList<VisualLine> lines = pageLines;
        attachStrayGlyphs(lines);
        visualLineCount = int(lines.size());
        for (const VisualFragment& fragment : cutFragments(lines, logging, &visualReport)) {
            // Each call sets m_columnRects to the text rect alone, so a page with no fragments
            // keeps it empty.
            assignColumns(fragment, split, &assigned, &m_columnRects);
        }
    }

    QList<VisualFragment> ordered = readingOrder(assigned, split);
    if (records.mayReadRightToLeft) {
        orderByReadingDirection(ordered);
    }
    m_characters.reserve(records.characters.size());
    for (const VisualFragment& fragment : std::as_const(ordered)) {
        const int first = int(m_characters.size());
        // m_gapsBefore is only sized once a fragment reads right to left or in both directions. It
        // has one entry per record, so every later index m_characters.size() fits.
        if ((fragment.rightToLeft || fragment.mixedDirections) && m_gapsBefore.isEmpty()) {
            m_gapsBefore.resize(records.characters.size());
        }
        for (const TextOrderCharacter& character : fragment.characters) {
            if (character.gapBefore) {
                m_gapsBefore[m_characters.size()] = true;
            }
            // Stores the model's own rect, not the borrowed one, so callers see each character as
            // the model gave it.
            m_characters.append({character.text, character.sourceRect, character.hasRect});
        }
        const int last = int(m_characters.size()) - 1;
        // A fragment without characters gets no OrderedLine, so every stored line holds at least
        // one character.
        if (last < first) {
            continue;
        }
        // first and last are inclusive indices into m_characters; the lines keep the order of
        // `ordered`.
        m_lines.append({fragment.rect, first, last, fragment.column, fragment.rightToLeft,
                        fragment.mixedDirections});
        if (logging) {
            orderReport.append(
                QStringLiteral("ORDER column=%1 line=%2 range=%3-%4 rect=(%5)%6 text=\"%7\"")
                    .arg(fragment.column)
                    .arg(m_lines.size() - 1)
                    .arg(first)
                    .arg(last)
                    .arg(formatLogRect(fragment.rect), formatLogDirection(fragment),
                         formatLogText(fragment)));
        }
    }

    if (logging) {
        QList<int> columnOrder;
        // Columns are logged in their stored order: 0, or 0 -> 1.
        for (int column = 0; column < m_columnRects.size(); ++column) {
            columnOrder.append(column);
        }
        writeTextOrderLog(pageNumber, int(modelCharacters.size()), int(records.characters.size()),
                          visualLineCount, int(assigned.size()), m_columnRects, columnOrder,
                          visualReport, orderReport);
    }
    // Set only here, so an order that is only cleared is never valid.
    m_valid = true;
}

// Gaps of 0.5 or less, such as touching or kerned glyphs, do not count. The threshold is the
// larger of three times the upper median gap and 1.2 times the tallest glyph. For gaps 1, 2, 2 and
// 8 with a tallest glyph of 10, that is max(6, 12) = 12. An empty list gives 0.
double fragmentGapThreshold(const QList<TextOrderCharacter>& characters)
{
    double height = 0.0;
    for (const TextOrderCharacter& character : characters) {
        height = std::max(height, character.rect.height());
    }

    QList<double> gaps;
    for (qsizetype index = 1; index < characters.size(); ++index) {
        const double gap
            = horizontalDistance(characters.at(index - 1).rect, characters.at(index).rect);
        if (gap > 0.5) {
            gaps.append(gap);
        }
    }
    double median = 0.0;
    if (!gaps.isEmpty()) {
        std::sort(gaps.begin(), gaps.end());
        median = gaps.at(gaps.size() / 2);
    }
    return std::max(3.0 * median, 1.2 * height);
}

// Unboxed records borrow a box, so they are left out to avoid counting one glyph twice. Heights 8,
// 10, 12 and 14 give 12.
double medianCharacterHeight(const QList<TextOrderCharacter>& characters)
{
    QList<double> heights;
    for (const TextOrderCharacter& character : characters) {
        if (character.hasBox()) {
            heights.append(character.rect.height());
        }
    }
    if (heights.isEmpty()) {
        return 0.0;
    }
    std::sort(heights.begin(), heights.end());
    return heights.at(heights.size() / 2);
}

// A fragment is crossing only when it reaches strictly past x on both sides; one that ends exactly
// at x is not crossing.
void assignColumns(const VisualFragment& fragment, const ColumnSplit& split,
                   QList<VisualFragment>* output, QList<QRectF>* columnRects)
{
    if (!split.twoColumns) {
        VisualFragment assigned = fragment;
        assigned.column = 0;
        assigned.spanning = false;
        output->append(assigned);
        *columnRects = {split.textRect};
        return;
    }

    const QRectF& rect = fragment.rect;
    const bool crossing = rect.left() < split.x && rect.right() > split.x;
    if (crossing) {
        const double centreY = rect.center().y();
        // The evidence region widened by two median heights above and below, so lines just outside
        // it still count. With a region from 100 to 600 and a height of 10, centres from 80 to 620
        // qualify.
        const bool inRegion = split.regionTop - 2.0 * split.medianHeight <= centreY
            && centreY <= split.regionBottom + 2.0 * split.medianHeight;
        if (inRegion) {
            // Two columns whose lines nearly touch read as one fragment; split them again.
            const QList<VisualFragment> runs = splitFragmentAtColumn(fragment, split.x);
            // Words fell on both sides of x, so the runs replace the fragment.
            if (runs.size() >= 2) {
                output->append(runs);
                return;
            }
            // A line of one column that runs a little into the gutter stays in its column.
            const double beyond
                = runs.first().column == 0 ? rect.right() - split.x : split.x - rect.left();
            if (beyond <= rect.width() / 3.0) {
                VisualFragment assigned = fragment;
                assigned.column = runs.first().column;
                assigned.spanning = false;
                output->append(assigned);
                return;
            }
        }
        // Crossing outside the region, or reaching too far past x, makes the fragment spanning.
        VisualFragment spanning = fragment;
        spanning.column = -1;
        spanning.spanning = true;
        output->append(spanning);
        return;
    }

    VisualFragment assigned = fragment;
    // Decided by the centre; a centre exactly on x goes to the right column.
    assigned.column = rect.center().x() >= split.x ? 1 : 0;
    assigned.spanning = false;
    output->append(assigned);
}

QList<VisualFragment> splitFragmentAtColumn(const VisualFragment& fragment, double x)
{
    // The fragment's words, as [begin, end) ranges of its characters: a word ends before a blank
    // entry's successor or at a wide gap between boxed glyphs.
    const QList<TextOrderCharacter>& characters = fragment.characters;
    QList<std::pair<qsizetype, qsizetype>> words;
    QRectF previousBox;
    bool blankSeen = false;
    for (qsizetype index = 0; index < characters.size(); ++index) {
        const TextOrderCharacter& character = characters.at(index);
        const bool boxed = character.hasBox();
        // A new word starts at the first character, or at a boxed glyph that follows an earlier
        // box with a blank entry or a word gap between them. Unboxed characters always join the
        // current word.
        if (words.isEmpty()
            || (boxed && !previousBox.isNull()
                && (blankSeen || isWordGap(previousBox, character.rect)))) {
            words.append({index, index});
            blankSeen = false;
        }
        words.last().second = index + 1;
        if (boxed) {
            previousBox = character.rect;
        } else if (character.text.trimmed().isEmpty()) {
            blankSeen = true;
        }
    }

    // A word goes whole to the side that holds most of its width, the side of its centre; one
    // centred on x goes right.
    QList<VisualFragment> runs;
    for (const auto& [begin, end] : std::as_const(words)) {
        const QRectF word = unitedCharacterRect(fragment, int(begin), int(end - 1));
        // A word without any boxed glyph is placed by the first character's borrowed rect.
        const QRectF box = word.isNull() ? characters.at(begin).rect : word;
        const bool left = x > box.center().x();
        // Consecutive words on the same side share a run, so words alternating across x give more
        // than two runs.
        if (runs.isEmpty() || (runs.last().column == 0) != left) {
            VisualFragment run;
            run.line = fragment.line;
            run.column = left ? 0 : 1;
            run.spanning = false;
            runs.append(run);
        }
        runs.last().characters.append(characters.mid(begin, end - begin));
    }
    for (VisualFragment& run : runs) {
        // A run whose characters all lack a box gets a null rect.
        run.rect = unitedCharacterRect(run, 0, int(run.characters.size()) - 1);
    }
    return runs;
}

// first is clamped to 0 and last to the final character; first greater than last gives a null
// rect.
QRectF unitedCharacterRect(const VisualFragment& fragment, int first, int last)
{
    QRectF united;
    for (int index = std::max(first, 0); index <= last && index < int(fragment.characters.size());
         ++index) {
        const TextOrderCharacter& character = fragment.characters.at(index);
        if (character.hasBox()) {
            united = united.united(character.rect);
        }
    }
    return united;
}

// Blank entries are never copied, and neither are unboxed ones. A blank only turns into a single
// space before the next boxed glyph, and only after an earlier one, so leading blanks add nothing.
QString TextOrder::text(const OrderedLine& line, int first, int last) const
{
    // Glyphs that read in another order than they stand are not neighbours on the page where the
    // two directions meet; their gaps were found where they stand.
    const bool gapsFound = line.rightToLeft || line.mixedDirections;
    QString text;
    QRectF previousBox;
    bool hasPreviousBox = false;
    bool pendingBlank = false;
    // Indices are clamped to the stored characters, as in unitedCharacterRect.
    for (int index = std::max(first, 0); index <= last && index < int(m_characters.size());
         ++index) {
        const Model::TextCharacter& character = m_characters.at(index);
        if (character.text.trimmed().isEmpty()) {
            pendingBlank = true;
            continue;
        }
        if (!character.hasBox()) {
            continue;
        }
        const QRectF box = character.rect.normalized();
        const bool gap = hasPreviousBox
            && (pendingBlank
                || (gapsFound ? index < m_gapsBefore.size() && m_gapsBefore.at(index)
                              : isWordGap(previousBox, box)));
        // A glyph whose own text already ends in a space gets no second one.
        if (gap && !text.endsWith(QLatin1Char(' '))) {
            text.append(QLatin1Char(' '));
        }
        text.append(character.text);
        previousBox = box;
        hasPreviousBox = true;
        pendingBlank = false;
    }
    // Only a glyph's own trailing spaces can end the text here, since added spaces always come
    // before a glyph.
    while (text.endsWith(QLatin1Char(' '))) {
        text.chop(1);
    }
    return text;
}

} // namespace zelmora
