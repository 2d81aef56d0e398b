/*
 * Tracks a content stream operator by operator and reports each painting made with a pattern to
 * the caller's callback. It follows the fill and stroke pattern, the transformation and the line
 * width through saved and restored states. Operands that look like numbers are kept as raw bytes
 * in a six-slot ring and parsed only when an operator needs them, and every operator clears them
 * afterwards. Path operators grow a box in the stream's space, which the next painting operator
 * reports and drops. Text shown in a pattern is reported at "ET" as whole-clip paintings.
 */
#include "viewer/model/pdf/content/painttracker.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace zelmora::Model {

namespace {

// How many states saved by "q" are kept; restorations past them keep the state.
constexpr std::size_t maximumSavedStates = 1024;
// Poppler's drawing of a text object shown in a pattern took up to twice as long as one fill of
// the pattern over the whole clip, however many strings the object showed: each such object
// counts for two paintings of it.
constexpr int paintingsPerTextObject = 2;

// A number as Poppler's lexer reads it: a sign, digits, a point and digits, and nothing else.
double numberOf(const char* word, std::size_t length)
{
    // Parsing stops at the first byte outside the pattern and keeps what it has: "-12.5" gives
    // -12.5, "1e3" gives 1, and an empty word gives 0.
    std::size_t index = 0;
    bool negative = false;
    if (index < length && (word[index] == '+' || word[index] == '-')) {
        negative = word[index] == '-';
        ++index;
    }
    double value = 0;
    for (; index < length && word[index] >= '0' && word[index] <= '9'; ++index) {
        value = value * 10 + (word[index] - '0');
    }
    if (index < length && word[index] == '.') {
        double scale = 0.1;
        for (++index; index < length && word[index] >= '0' && word[index] <= '9'; ++index) {
            value += (word[index] - '0') * scale;
            scale /= 10;
        }
    }
    return negative ? -value : value;
}

} // namespace

PaintTracker::PaintTracker(Pattern::Kind first, PaintUse onPaint)
    : m_onPaint(std::move(onPaint))
{
    m_state.fill.kind = first;
    m_state.stroke.kind = first;
}

void PaintTracker::onNumber(const char* word, std::size_t length)
{
    // The scanner's words are longer than this: the copy need not be measured.
    std::memcpy(m_numbers[m_nextNumber], word, numberBytes);
    // The copy is always numberBytes long. Clamping the length keeps the parser inside it.
    length = std::min(length, numberBytes);
    m_numberLengths[m_nextNumber] = length;
    // Six slots cover the most operands any tracked operator reads ("cm"). The count is capped so
    // that hasNumbers stays true when more than six numbers come in a row.
    m_nextNumber = (m_nextNumber + 1) % 6;
    m_numberCount = std::min<std::size_t>(m_numberCount + 1, 6);
}

bool PaintTracker::readNumbers(std::size_t count, double* values) const
{
    if (!hasNumbers(count)) {
        return false;
    }
    for (std::size_t index = 0; index < count; ++index) {
        // The newest number sits just before m_nextNumber. With m_nextNumber at 2 and count 6,
        // index 0 reads slot 2 (the oldest) and index 5 reads slot 1 (the newest).
        const std::size_t slot = (m_nextNumber + 6 - count + index) % 6;
        values[index] = numberOf(m_numbers[slot], m_numberLengths[slot]);
    }
    return true;
}

namespace {

constexpr int pair(char first, char second)
{
    return (static_cast<unsigned char>(first) << 8) | static_cast<unsigned char>(second);
}

} // namespace

// Dispatched on the keyword's bytes: the count reads every operator of every page.
void PaintTracker::onOperator(const char* k, std::size_t length, const std::string* lastName)
{
    if (length == 1) {
        switch (k[0]) {
        case 'q':
            save();
            break;
        case 'Q':
            restore();
            break;
        case 'w':
            // If no number precedes "w", readNumbers writes nothing and the old width stays.
            readNumbers(1, &m_state.lineWidth);
            break;
        case 'm':
        case 'l':
            // Each curve or line operator's numbers are x,y pairs: "m"/"l" give one point, "c"
            // three, "v"/"y" two.
            addPoints(2, false);
            break;
        case 'c':
            addPoints(6, false);
            break;
        case 'v':
        case 'y':
            addPoints(4, false);
            break;
        case 'f':
        case 'F':
            paint(true, false);
            break;
        case 'S':
        case 's':
            paint(false, true);
            break;
        case 'B':
        case 'b':
            paint(true, true);
            break;
        case 'n':
            paint(false, false);
            break;
        // A colour set in a device space ends any fill pattern, and "cs", "rg" and "sc" below do
        // the same. Only "scn" with a name chooses one.
        case 'g':
        case 'k':
            m_state.fill = {Pattern::Kind::None, {}};
            break;
        case 'G':
        case 'K':
            m_state.stroke = {Pattern::Kind::None, {}};
            break;
        case '\'':
        case '"':
            onText();
            break;
        default:
            break;
        }
    } else if (length == 2) {
        // Two bytes pack into one int, so "cm" becomes 0x636D and the cases are constants.
        switch (pair(k[0], k[1])) {
        case pair('c', 'm'): {
            double operands[6];
            // With fewer than six numbers before "cm", the matrix is left as it was.
            if (readNumbers(6, operands)) {
                concatenate(operands);
            }
            break;
        }
        case pair('r', 'e'):
            addPoints(4, true);
            break;
        case pair('f', '*'):
            paint(true, false);
            break;
        case pair('B', '*'):
        case pair('b', '*'):
            paint(true, true);
            break;
        case pair('c', 's'):
        case pair('r', 'g'):
        case pair('s', 'c'):
            m_state.fill = {Pattern::Kind::None, {}};
            break;
        case pair('C', 'S'):
        case pair('R', 'G'):
        case pair('S', 'C'):
            m_state.stroke = {Pattern::Kind::None, {}};
            break;
        case pair('B', 'T'):
            m_textInPattern = false;
            break;
        case pair('T', 'j'):
        case pair('T', 'J'):
            onText();
            break;
        case pair('E', 'T'):
            endText();
            break;
        case pair('D', 'o'):
            // Any drawn XObject is reported over the unit square with its name. The callback
            // decides whether it is an image mask.
            if (lastName != nullptr && m_state.fill.kind != Pattern::Kind::None) {
                report(m_state.fill, unitSquare(), false, lastName);
            }
            break;
        default:
            break;
        }
    } else if (length == 3 && k[1] == 'C' && k[2] == 'N' && k[0] == 'S') {
        // "SCN"/"scn" with only colour components and no name leaves the pattern unchanged.
        if (lastName != nullptr) {
            m_state.stroke = {Pattern::Kind::Named, *lastName};
        }
    } else if (length == 3 && k[1] == 'c' && k[2] == 'n' && k[0] == 's') {
        if (lastName != nullptr) {
            m_state.fill = {Pattern::Kind::Named, *lastName};
        }
    }
    // Operands belong to one operator only. Without this reset, a later operator could read
    // numbers left from an earlier one.
    m_numberCount = 0;
}

void PaintTracker::save()
{
    // Saves past the limit are only counted. A "Q" then cancels such a save without popping, so
    // the pairing holds: after 1030 "q", the first six "Q" pop nothing.
    if (m_saved.size() < maximumSavedStates) {
        m_saved.push_back(m_state);
    } else {
        ++m_unsaved;
    }
}

void PaintTracker::restore()
{
    if (m_unsaved > 0) {
        --m_unsaved;
    } else if (!m_saved.empty()) {
        m_state = std::move(m_saved.back());
        m_saved.pop_back();
    }
}

void PaintTracker::onText()
{
    // Only the first showing in a pattern records it. Later fill changes inside the same text
    // object do not replace it.
    if (!m_textInPattern && m_state.fill.kind != Pattern::Kind::None) {
        m_textInPattern = true;
        m_textPattern = m_state.fill;
    }
}

void PaintTracker::endText()
{
    if (m_textInPattern) {
        Area whole;
        whole.whole = true;
        // The number of strings shown does not matter: each text object in a pattern gives exactly
        // paintingsPerTextObject reports.
        for (int painting = 0; painting < paintingsPerTextObject; ++painting) {
            report(m_textPattern, whole, false, nullptr);
        }
    }
    m_textInPattern = false;
}

void PaintTracker::onInlineImage(bool isMask)
{
    // Inline images have no name, so the mask is reported with a null name.
    if (isMask && m_state.fill.kind != Pattern::Kind::None) {
        report(m_state.fill, unitSquare(), false, nullptr);
    }
    m_numberCount = 0;
}

// The `count` numbers of a path's operator, read only while the path may be painted with a
// pattern; a path built before a pattern was chosen counts as covering all the clip.
void PaintTracker::addPoints(std::size_t count, bool isRectangle)
{
    // An operator missing its numbers is ignored and the path is unchanged.
    if (!hasNumbers(count)) {
        return;
    }
    if (!mayPaintPattern()) {
        // Untracked points mean the box is unknown. If a pattern is chosen before the painting,
        // that painting counts as the whole clip.
        m_pathUntracked = true;
        return;
    }
    double operands[6];
    readNumbers(count, operands);
    // All four corners are transformed because under rotation or skew any corner may be the
    // extreme one.
    if (isRectangle) {
        const double x = operands[0];
        const double y = operands[1];
        addPoint(x, y);
        addPoint(x + operands[2], y);
        addPoint(x, y + operands[3]);
        addPoint(x + operands[2], y + operands[3]);
        return;
    }
    for (std::size_t point = 0; point < count / 2; ++point) {
        addPoint(operands[2 * point], operands[2 * point + 1]);
    }
}

void PaintTracker::addPoint(double x, double y)
{
    const double* m = m_state.matrix;
    // x' = a·x + c·y + e. With [2 0 0 3 10 20], the point (1,1) becomes (12,23).
    const double px = m[0] * x + m[2] * y + m[4];
    const double py = m[1] * x + m[3] * y + m[5];
    if (!m_hasPath) {
        // The first point opens a box of zero size that later points widen.
        m_path = {px, py, px, py, false};
        m_hasPath = true;
    } else {
        m_path.left = std::min(m_path.left, px);
        m_path.right = std::max(m_path.right, px);
        m_path.bottom = std::min(m_path.bottom, py);
        m_path.top = std::max(m_path.top, py);
    }
    // A coordinate that is no number leaves the area unknown: all the clip, then.
    m_path.whole = m_path.whole || !std::isfinite(px) || !std::isfinite(py);
}

void PaintTracker::paint(bool fills, bool strokes)
{
    // A painting operator with no path built reports nothing.
    if (m_hasPath || m_pathUntracked) {
        Area area = m_path;
        area.whole = area.whole || m_pathUntracked;
        if (fills && m_state.fill.kind != Pattern::Kind::None) {
            report(m_state.fill, area, false, nullptr);
        }
        if (strokes && m_state.stroke.kind != Pattern::Kind::None) {
            // A stroke reaches half its width beyond the path, in every direction the
            // transformation may stretch it.
            const double* m = m_state.matrix;
            // With width 2 and the identity matrix, reach is 1·(1+0+0+1) = 2. A negative width
            // counts as its size.
            const double reach = std::fabs(m_state.lineWidth) / 2
                * (std::fabs(m[0]) + std::fabs(m[1]) + std::fabs(m[2]) + std::fabs(m[3]));
            area.left -= reach;
            area.right += reach;
            area.bottom -= reach;
            area.top += reach;
            area.whole = area.whole || !std::isfinite(reach);
            report(m_state.stroke, area, true, nullptr);
        }
    }
    // Every painting operator, "n" included, ends the path.
    m_hasPath = false;
    m_pathUntracked = false;
}

void PaintTracker::report(const Pattern& pattern, const Area& area, bool stroke,
                          const std::string* imageMask) const
{
    if (m_onPaint) {
        m_onPaint(pattern, area, stroke, imageMask);
    }
}

PaintTracker::Area PaintTracker::unitSquare() const
{
    const double* m = m_state.matrix;
    Area area;
    // These are the images of (0,0), (1,0), (0,1) and (1,1).
    const double xs[] = {m[4], m[4] + m[0], m[4] + m[2], m[4] + m[0] + m[2]};
    const double ys[] = {m[5], m[5] + m[1], m[5] + m[3], m[5] + m[1] + m[3]};
    area.left = *std::min_element(xs, xs + 4);
    area.right = *std::max_element(xs, xs + 4);
    area.bottom = *std::min_element(ys, ys + 4);
    area.top = *std::max_element(ys, ys + 4);
    // An infinite or NaN corner makes the sum non-finite, and the area falls back to the whole
    // clip.
    area.whole = !std::isfinite(area.left + area.right + area.bottom + area.top);
    return area;
}

// Poppler's "cm" puts the new matrix before the current one.
void PaintTracker::concatenate(const double* n)
{
    // The result is n × m. With m = [1 0 0 1 5 5] and n = [2 0 0 2 0 0] it is [2 0 0 2 5 5]:
    // points are scaled first, then moved by the current translation.
    double* m = m_state.matrix;
    const double result[6] = {
        n[0] * m[0] + n[1] * m[2],        n[0] * m[1] + n[1] * m[3],
        n[2] * m[0] + n[3] * m[2],        n[2] * m[1] + n[3] * m[3],
        n[4] * m[0] + n[5] * m[2] + m[4], n[4] * m[1] + n[5] * m[3] + m[5],
    };
    std::copy(result, result + 6, m);
}

} // namespace zelmora::Model
