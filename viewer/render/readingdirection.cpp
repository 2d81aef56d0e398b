#include "viewer/render/readingdirection.h"

#include "viewer/render/visuallines.h"

#include <algorithm>

namespace zelmora {

namespace {

// What a glyph does for the direction of the text around it.
enum class Kind : quint8 { Left, Right, Number, Separator, Terminator, Mark, Neutral };

Kind kindOf(const QString& text)
{
    if (text.isEmpty()) {
        return Kind::Neutral;
    }
    char32_t code = text.at(0).unicode();
    if (text.size() > 1 && text.at(0).isHighSurrogate() && text.at(1).isLowSurrogate()) {
        code = QChar::surrogateToUcs4(text.at(0), text.at(1));
    }
    switch (QChar::direction(code)) {
    case QChar::DirL:
        return Kind::Left;
    case QChar::DirR:
    case QChar::DirAL:
        return Kind::Right;
    case QChar::DirEN:
    case QChar::DirAN:
        return Kind::Number;
    case QChar::DirES:
    case QChar::DirCS:
        return Kind::Separator;
    case QChar::DirET:
        return Kind::Terminator;
    case QChar::DirNSM:
        return Kind::Mark;
    default:
        return Kind::Neutral;
    }
}

// Whether the UTF-16 unit lies in a block that holds the characters read right to left and the
// Arabic digits: Hebrew to Arabic Extended-A, the right-to-left mark, the Hebrew and Arabic
// presentation forms, and the high surrogates of the supplementary right-to-left blocks.
// Punctuation, ligatures and symbols that left-to-right text uses lie outside them.
bool isInRightToLeftBlock(QChar character)
{
    const char16_t unit = character.unicode();
    if (unit < 0x0590) {
        return false;
    }
    return unit <= 0x08FF || unit == 0x200F || (unit >= 0xFB1D && unit <= 0xFDFF)
        || (unit >= 0xFE70 && unit <= 0xFEFF) || unit == 0xD802 || unit == 0xD803 || unit == 0xD83A
        || unit == 0xD83B;
}

struct StrongCount
{
    qsizetype left = 0;
    qsizetype right = 0;

    StrongCount& operator+=(const StrongCount& other)
    {
        left += other.left;
        right += other.right;
        return *this;
    }
};

StrongCount strongCount(const QList<TextOrderCharacter>& characters)
{
    StrongCount count;
    for (const TextOrderCharacter& character : characters) {
        const Kind kind = kindOf(character.text);
        count.left += kind == Kind::Left ? 1 : 0;
        count.right += kind == Kind::Right ? 1 : 0;
    }
    return count;
}

// The direction of text whose strong characters read one way only, else `otherwise`.
bool rightToLeftOf(const StrongCount& count, bool otherwise)
{
    if (count.left == 0 && count.right > 0) {
        return true;
    }
    if (count.right == 0 && count.left > 0) {
        return false;
    }
    return otherwise;
}

// A glyph with the combining marks after it, or an entry on its own, or a word gap between two
// glyphs without a blank entry, and its embedding level.
struct Unit
{
    qsizetype begin = 0;
    qsizetype end = 0;
    Kind kind = Kind::Neutral;
    int level = 0;
    bool gap = false;
};

QList<Unit> unitsOf(const QList<TextOrderCharacter>& characters)
{
    QList<Unit> units;
    units.reserve(characters.size());
    QRectF previousBox;
    for (qsizetype index = 0; index < characters.size(); ++index) {
        const TextOrderCharacter& character = characters.at(index);
        const Kind kind = kindOf(character.text);
        if (kind == Kind::Mark && !units.isEmpty()) {
            units.last().end = index + 1;
            continue;
        }
        // The gap stands among the glyphs as a space would, and goes where reading puts it.
        if (character.hasBox() && !previousBox.isNull() && isWordGap(previousBox, character.rect)) {
            units.append({index, index, Kind::Neutral, 0, true});
        }
        previousBox = character.hasBox() ? character.rect : QRectF();
        units.append({index, index + 1, kind == Kind::Mark ? Kind::Neutral : kind, 0, false});
    }
    return units;
}

// Separators between two digits and terminators next to one are part of the number; the rest of
// them are neutral.
void resolveNumbers(QList<Unit>& units)
{
    const qsizetype count = units.size();
    for (qsizetype index = 1; index + 1 < count; ++index) {
        if (units.at(index).kind == Kind::Separator && units.at(index - 1).kind == Kind::Number
            && units.at(index + 1).kind == Kind::Number) {
            units[index].kind = Kind::Number;
        }
    }
    for (qsizetype begin = 0; begin < count;) {
        qsizetype end = begin;
        while (end < count && units.at(end).kind == Kind::Terminator) {
            ++end;
        }
        if (end > begin
            && ((begin > 0 && units.at(begin - 1).kind == Kind::Number)
                || (end < count && units.at(end).kind == Kind::Number))) {
            for (qsizetype index = begin; index < end; ++index) {
                units[index].kind = Kind::Number;
            }
        }
        begin = std::max(end, begin + 1);
    }
    for (Unit& unit : units) {
        if (unit.kind == Kind::Separator || unit.kind == Kind::Terminator) {
            unit.kind = Kind::Neutral;
        }
    }
}

// For each unit, the strong kind nearest to it on its left (`fromLeft`) or on its right; `edge`
// where none stands on that side.
QList<Kind> nearestStrong(const QList<Unit>& units, Kind edge, bool fromLeft)
{
    QList<Kind> nearest(units.size(), edge);
    Kind last = edge;
    for (qsizetype step = 0; step < units.size(); ++step) {
        const qsizetype index = fromLeft ? step : units.size() - 1 - step;
        nearest[index] = last;
        if (units.at(index).kind == Kind::Left || units.at(index).kind == Kind::Right) {
            last = units.at(index).kind;
        }
    }
    return nearest;
}

// A number reads with Latin letters as one run when it follows them in a right-to-left text,
// that is stands on their right; in a left-to-right text it does so unless right-to-left letters
// stand on both its sides.
void resolveNumberSides(QList<Unit>& units, bool rightToLeft)
{
    const Kind edge = rightToLeft ? Kind::Right : Kind::Left;
    const QList<Kind> onLeft = nearestStrong(units, edge, true);
    const QList<Kind> onRight = nearestStrong(units, edge, false);
    for (qsizetype index = 0; index < units.size(); ++index) {
        if (units.at(index).kind != Kind::Number) {
            continue;
        }
        const bool withLatin = rightToLeft
            ? onLeft.at(index) == Kind::Left
            : onLeft.at(index) == Kind::Left || onRight.at(index) == Kind::Left;
        if (withLatin) {
            units[index].kind = Kind::Left;
        }
    }
}

// Neutrals between two runs of one direction read with them, where numbers count as right to
// left; the others read in the text's direction.
void resolveNeutrals(QList<Unit>& units, bool rightToLeft)
{
    const Kind edge = rightToLeft ? Kind::Right : Kind::Left;
    const auto side = [](Kind kind) {
        return kind == Kind::Left ? Kind::Left : Kind::Right;
    };
    const qsizetype count = units.size();
    for (qsizetype begin = 0; begin < count;) {
        if (units.at(begin).kind != Kind::Neutral) {
            ++begin;
            continue;
        }
        qsizetype end = begin;
        while (end < count && units.at(end).kind == Kind::Neutral) {
            ++end;
        }
        const Kind before = begin > 0 ? side(units.at(begin - 1).kind) : edge;
        const Kind after = end < count ? side(units.at(end).kind) : edge;
        for (qsizetype index = begin; index < end; ++index) {
            units[index].kind = before == after ? before : edge;
        }
        begin = end;
    }
}

// Levels as the bidirectional algorithm gives them: the text's direction at 0 or 1, right to left
// above left to right at an odd level, numbers and left to right above right to left at an even
// one.
void assignLevels(QList<Unit>& units, bool rightToLeft)
{
    for (Unit& unit : units) {
        if (rightToLeft) {
            unit.level = unit.kind == Kind::Right ? 1 : 2;
        } else {
            unit.level = unit.kind == Kind::Left ? 0 : (unit.kind == Kind::Right ? 1 : 2);
        }
    }
}

// From the highest level down to the lowest odd one, every stretch at that level or above is
// reversed: the same steps that lay text out undo the layout.
void reverseByLevels(QList<Unit>& units)
{
    const auto highest
        = std::max_element(units.cbegin(), units.cend(),
                           [](const Unit& a, const Unit& b) { return a.level < b.level; });
    for (int level = highest == units.cend() ? 0 : highest->level; level >= 1; --level) {
        for (qsizetype begin = 0; begin < units.size();) {
            if (units.at(begin).level < level) {
                ++begin;
                continue;
            }
            qsizetype end = begin;
            while (end < units.size() && units.at(end).level >= level) {
                ++end;
            }
            std::reverse(units.begin() + begin, units.begin() + end);
            begin = end;
        }
    }
}

// The fragment's characters in reading order for text of the given direction.
void orderFragment(VisualFragment& fragment, bool rightToLeft)
{
    QList<Unit> units = unitsOf(fragment.characters);
    resolveNumbers(units);
    resolveNumberSides(units, rightToLeft);
    resolveNeutrals(units, rightToLeft);
    assignLevels(units, rightToLeft);

    const int level = units.isEmpty() ? 0 : units.first().level;
    fragment.rightToLeft = rightToLeft;
    fragment.mixedDirections = std::any_of(
        units.cbegin(), units.cend(), [level](const Unit& unit) { return unit.level != level; });
    if (level == 0 && !fragment.mixedDirections) {
        return;
    }

    reverseByLevels(units);
    QList<TextOrderCharacter> characters;
    characters.reserve(fragment.characters.size());
    bool gap = false;
    for (const Unit& unit : std::as_const(units)) {
        for (qsizetype index = unit.begin; index < unit.end; ++index) {
            characters.append(fragment.characters.at(index));
            characters.last().gapBefore = gap && index == unit.begin;
        }
        gap = unit.gap;
    }
    fragment.characters = std::move(characters);
}

bool sameVisualLine(const VisualFragment& a, const VisualFragment& b)
{
    return a.line == b.line && a.column == b.column && a.spanning == b.spanning;
}

} // namespace

bool mayReadRightToLeft(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(), isInRightToLeftBlock);
}

void orderByReadingDirection(QList<VisualFragment>& fragments)
{
    QList<StrongCount> counts;
    counts.reserve(fragments.size());
    StrongCount page;
    for (const VisualFragment& fragment : std::as_const(fragments)) {
        counts.append(strongCount(fragment.characters));
        page += counts.last();
    }
    const bool pageRightToLeft = page.right > page.left;

    for (qsizetype begin = 0; begin < fragments.size();) {
        qsizetype end = begin + 1;
        StrongCount line = counts.at(begin);
        while (end < fragments.size() && sameVisualLine(fragments.at(begin), fragments.at(end))) {
            line += counts.at(end);
            ++end;
        }
        const bool lineRightToLeft = rightToLeftOf(line, pageRightToLeft);
        for (qsizetype index = begin; index < end; ++index) {
            const StrongCount& count = counts.at(index);
            const bool rightToLeft = rightToLeftOf(count, lineRightToLeft);
            // Text of one direction without a right-to-left glyph stands as it reads.
            if (rightToLeft || count.right > 0) {
                orderFragment(fragments[index], rightToLeft);
            }
        }
        if (lineRightToLeft) {
            std::reverse(fragments.begin() + begin, fragments.begin() + end);
        }
        begin = end;
    }
}

} // namespace zelmora
