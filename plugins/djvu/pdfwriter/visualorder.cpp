#include "plugins/djvu/pdfwriter/visualorder.h"

#include <algorithm>
#include <vector>

#include <QChar>

namespace {

// The character types that matter once explicit embeddings are left aside: strong letters,
// numbers, the separators and terminators that may belong to a number, and Neutral for the rest
// (spaces, punctuation, symbols).
enum class Type {
    Left,
    Right,
    ArabicLetter,
    European,
    Arabic,
    EuropeanSeparator,
    CommonSeparator,
    Terminator,
    Neutral
};

Type typeOf(char32_t character, Type previous)
{
    switch (QChar::direction(character)) {
    case QChar::DirL:
        return Type::Left;
    case QChar::DirR:
        return Type::Right;
    case QChar::DirAL:
        return Type::ArabicLetter;
    case QChar::DirEN:
        return Type::European;
    case QChar::DirAN:
        return Type::Arabic;
    case QChar::DirES:
        return Type::EuropeanSeparator;
    case QChar::DirCS:
        return Type::CommonSeparator;
    case QChar::DirET:
        return Type::Terminator;
    case QChar::DirNSM:
        // A combining mark goes with the character it marks.
        return previous;
    default:
        return Type::Neutral;
    }
}

bool isStrong(Type type)
{
    return type == Type::Left || type == Type::Right || type == Type::ArabicLetter;
}

bool isNumber(Type type)
{
    return type == Type::European || type == Type::Arabic;
}

// The weak types resolved: numbers after Arabic letters are Arabic, separators inside a number
// and terminators beside it belong to it, numbers after Latin letters read left to right.
void resolveWeakTypes(std::vector<Type>& types, Type start)
{
    const std::size_t count = types.size();
    Type strong = start;
    for (Type& type : types) {
        if (isStrong(type))
            strong = type;
        else if (type == Type::European && strong == Type::ArabicLetter)
            type = Type::Arabic;
    }
    for (Type& type : types) {
        if (type == Type::ArabicLetter)
            type = Type::Right;
    }
    for (std::size_t i = 1; i + 1 < count; ++i) {
        const Type before = types[i - 1];
        const Type after = types[i + 1];
        if (types[i] == Type::EuropeanSeparator && before == Type::European
            && after == Type::European)
            types[i] = Type::European;
        else if (types[i] == Type::CommonSeparator && isNumber(before) && after == before)
            types[i] = before;
    }
    for (std::size_t i = 0; i < count;) {
        std::size_t end = i;
        while (end < count && types[end] == Type::Terminator)
            ++end;
        if (end > i
            && ((i > 0 && types[i - 1] == Type::European)
                || (end < count && types[end] == Type::European)))
            std::fill(types.begin() + std::ptrdiff_t(i), types.begin() + std::ptrdiff_t(end),
                      Type::European);
        i = qMax(end, i + 1);
    }
    strong = start;
    for (Type& type : types) {
        if (type == Type::EuropeanSeparator || type == Type::CommonSeparator
            || type == Type::Terminator)
            type = Type::Neutral;
        else if (type == Type::Left || type == Type::Right)
            strong = type;
        else if (type == Type::European && strong == Type::Left)
            type = Type::Left;
    }
}

// Neutrals between two stretches of one direction take it, where numbers count as right to
// left; the others take the text's own direction.
void resolveNeutrals(std::vector<Type>& types, Type direction)
{
    const std::size_t count = types.size();
    const auto side = [](Type type) {
        return type == Type::Left ? Type::Left : Type::Right;
    };
    for (std::size_t i = 0; i < count;) {
        if (types[i] != Type::Neutral) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < count && types[end] == Type::Neutral)
            ++end;
        const Type before = i > 0 ? side(types[i - 1]) : direction;
        const Type after = end < count ? side(types[end]) : direction;
        std::fill(types.begin() + std::ptrdiff_t(i), types.begin() + std::ptrdiff_t(end),
                  before == after ? before : direction);
        i = end;
    }
}

} // namespace

std::u32string visualOrder(const QString& text)
{
    // No character before the Hebrew block reads right to left or is an Arabic number: most text
    // of most pages is done with one look at each of its units.
    if (std::all_of(text.begin(), text.end(), [](QChar unit) { return unit.unicode() < 0x0590; }))
        return text.toStdU32String();
    std::u32string characters = text.toStdU32String();
    std::vector<Type> types;
    types.reserve(characters.size());
    Type direction = Type::Left;
    bool directionFound = false;
    for (const char32_t character : characters) {
        types.push_back(typeOf(character, types.empty() ? Type::Neutral : types.back()));
        if (!directionFound && isStrong(types.back())) {
            direction = types.back() == Type::Left ? Type::Left : Type::Right;
            directionFound = true;
        }
    }
    // Nothing to turn: most text of most pages.
    if (direction == Type::Left && std::none_of(types.begin(), types.end(), [](Type type) {
            return type == Type::Right || type == Type::ArabicLetter || type == Type::Arabic;
        }))
        return characters;

    resolveWeakTypes(types, direction);
    resolveNeutrals(types, direction);
    // Embedding levels: the text's own direction is level 0 or 1, right to left above left to
    // right at an odd level, numbers and left to right above right to left at an even one.
    std::vector<int> levels(characters.size());
    const int base = direction == Type::Left ? 0 : 1;
    for (std::size_t i = 0; i < characters.size(); ++i) {
        if (base == 0)
            levels[i] = types[i] == Type::Left ? 0 : (types[i] == Type::Right ? 1 : 2);
        else
            levels[i] = types[i] == Type::Right ? 1 : 2;
    }
    // From the highest level down to the lowest odd one, every stretch at that level or above
    // is reversed.
    const int highest = *std::max_element(levels.begin(), levels.end());
    for (int level = highest; level >= 1; --level) {
        for (std::size_t i = 0; i < characters.size();) {
            if (levels[i] < level) {
                ++i;
                continue;
            }
            std::size_t end = i;
            while (end < characters.size() && levels[end] >= level)
                ++end;
            std::reverse(characters.begin() + std::ptrdiff_t(i),
                         characters.begin() + std::ptrdiff_t(end));
            std::reverse(levels.begin() + std::ptrdiff_t(i), levels.begin() + std::ptrdiff_t(end));
            i = end;
        }
    }
    return characters;
}
