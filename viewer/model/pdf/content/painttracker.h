#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace zelmora::Model {

// Follows, operator by operator, what a content stream paints with a pattern: the fill's and the
// stroke's pattern, the transformation and line width, saved and restored as Poppler saves its
// graphics state, and the bounding box of the path being built. Tells each painting done while
// a pattern is chosen, with the area it covers in the stream's own space (the space that its
// patterns map to): the path's box for fills and strokes, the unit square for an image mask, and
// the whole of the stream's clip for text, whose glyphs are not followed. Poppler fills a text
// object shown in a pattern at its end, at most twice.
//
// Holds the saved states up to a limit, whatever the stream's size. Not thread-safe.
class PaintTracker
{
public:
    // What a fill or a stroke paints with: the colour of whatever drew the stream, no pattern, or
    // the pattern of the stream's resources so named.
    struct Pattern
    {
        enum class Kind { Inherited, None, Named };
        Kind kind = Kind::Inherited;
        std::string name;
    };
    // An area in the stream's space; `whole` stands for all the stream's clip.
    struct Area
    {
        double left = 0;
        double bottom = 0;
        double right = 0;
        double top = 0;
        bool whole = false;
    };
    // `stroke` tells a stroke from a fill; `imageMask` names the XObject drawn, which paints with
    // the fill's pattern only if it is an image mask, and is null for the other paintings.
    using PaintUse = std::function<void(const Pattern& pattern, const Area& area, bool stroke,
                                        const std::string* imageMask)>;

    // A page's own content starts with no pattern; a form's with what draws it.
    PaintTracker(Pattern::Kind first, PaintUse onPaint);

    // An operand of the next operator, outside arrays and dictionaries: a number as the content
    // writes it (only its first bytes, which are all that a real number has), or anything else
    // (a name, a string, an array, a dictionary, a boolean), which Poppler would not take where
    // the operator wants a number. Numbers are read only where they are needed.
    // `word` holds at least numberBytes bytes.
    static constexpr std::size_t numberBytes = 24;
    void onNumber(const char* word, std::size_t length);
    void onOtherOperand() { m_numberCount = 0; }
    // An operator, of which only the first bytes are told; `lastName` is the last name among its
    // operands, or null.
    void onOperator(const char* keyword, std::size_t length, const std::string* lastName);
    // An inline image, when its data begins.
    void onInlineImage(bool isMask);

    const Pattern& fill() const { return m_state.fill; }
    const Pattern& stroke() const { return m_state.stroke; }

private:
    struct State
    {
        // [a b c d e f], from the stream's own space.
        double matrix[6] = {1, 0, 0, 1, 0, 0};
        double lineWidth = 1;
        Pattern fill;
        Pattern stroke;
    };

    // Whether a path built now may be painted with a pattern.
    bool mayPaintPattern() const
    {
        return m_state.fill.kind != Pattern::Kind::None
            || m_state.stroke.kind != Pattern::Kind::None;
    }
    void addPoints(std::size_t count, bool isRectangle);
    void save();
    void restore();
    void onText();
    void endText();
    void addPoint(double x, double y);
    void paint(bool fills, bool strokes);
    void report(const Pattern& pattern, const Area& area, bool stroke,
                const std::string* imageMask) const;
    // The unit square through the current transformation.
    Area unitSquare() const;
    void concatenate(const double* operands);
    // Whether the last `count` operands are numbers, and their values, the last of them last.
    bool hasNumbers(std::size_t count) const { return m_numberCount >= count; }
    bool readNumbers(std::size_t count, double* values) const;

    const PaintUse m_onPaint;
    State m_state;
    std::vector<State> m_saved;
    std::size_t m_unsaved = 0;

    // The last six numbers as written, in a ring; how many of the last operands are numbers.
    char m_numbers[6][numberBytes] = {};
    std::size_t m_numberLengths[6] = {};
    std::size_t m_nextNumber = 0;
    std::size_t m_numberCount = 0;

    Area m_path;
    bool m_hasPath = false;
    bool m_pathUntracked = false;
    // Text shown since "BT" while the fill was a pattern, and that pattern.
    bool m_textInPattern = false;
    Pattern m_textPattern;
};

} // namespace zelmora::Model
