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

bool is(const char* keyword, std::size_t length, const char* expected)
{
    return length == std::strlen(expected) && std::memcmp(keyword, expected, length) == 0;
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
    length = std::min(length, numberBytes);
    std::memcpy(m_numbers[m_nextNumber], word, length);
    m_numberLengths[m_nextNumber] = length;
    m_nextNumber = (m_nextNumber + 1) % 6;
    m_numberCount = std::min<std::size_t>(m_numberCount + 1, 6);
}

bool PaintTracker::readNumbers(std::size_t count, double* values) const
{
    if (!hasNumbers(count)) {
        return false;
    }
    for (std::size_t index = 0; index < count; ++index) {
        const std::size_t slot = (m_nextNumber + 6 - count + index) % 6;
        values[index] = numberOf(m_numbers[slot], m_numberLengths[slot]);
    }
    return true;
}

void PaintTracker::onOperator(const char* k, std::size_t length, const std::string* lastName)
{
    // Most operators of real content build paths or show text: those are told apart first.
    const char first = length > 0 ? k[0] : 0;
    if (length == 1 || (length == 2 && (first == 'r' || first == 'f' || first == 'B'))) {
        addPoints(k, length);
    }
    if (is(k, length, "q")) {
        if (m_saved.size() < maximumSavedStates) {
            m_saved.push_back(m_state);
        } else {
            ++m_unsaved;
        }
    } else if (is(k, length, "Q")) {
        if (m_unsaved > 0) {
            --m_unsaved;
        } else if (!m_saved.empty()) {
            m_state = std::move(m_saved.back());
            m_saved.pop_back();
        }
    } else if (is(k, length, "cm")) {
        double operands[6];
        if (readNumbers(6, operands)) {
            concatenate(operands);
        }
    } else if (is(k, length, "w")) {
        readNumbers(1, &m_state.lineWidth);
    } else if (is(k, length, "f") || is(k, length, "F") || is(k, length, "f*")) {
        paint(true, false);
    } else if (is(k, length, "S") || is(k, length, "s")) {
        paint(false, true);
    } else if (is(k, length, "B") || is(k, length, "B*") || is(k, length, "b")
               || is(k, length, "b*")) {
        paint(true, true);
    } else if (is(k, length, "n")) {
        paint(false, false);
    } else if (is(k, length, "cs") || is(k, length, "g") || is(k, length, "rg")
               || is(k, length, "k") || is(k, length, "sc")) {
        m_state.fill = {Pattern::Kind::None, {}};
    } else if (is(k, length, "CS") || is(k, length, "G") || is(k, length, "RG")
               || is(k, length, "K") || is(k, length, "SC")) {
        m_state.stroke = {Pattern::Kind::None, {}};
    } else if (is(k, length, "scn") && lastName != nullptr) {
        m_state.fill = {Pattern::Kind::Named, *lastName};
    } else if (is(k, length, "SCN") && lastName != nullptr) {
        m_state.stroke = {Pattern::Kind::Named, *lastName};
    } else if (is(k, length, "BT")) {
        m_textInPattern = false;
    } else if (is(k, length, "Tj") || is(k, length, "TJ") || is(k, length, "'")
               || is(k, length, "\"")) {
        if (!m_textInPattern && m_state.fill.kind != Pattern::Kind::None) {
            m_textInPattern = true;
            m_textPattern = m_state.fill;
        }
    } else if (is(k, length, "ET")) {
        if (m_textInPattern) {
            Area whole;
            whole.whole = true;
            for (int painting = 0; painting < paintingsPerTextObject; ++painting) {
                report(m_textPattern, whole, false, nullptr);
            }
        }
        m_textInPattern = false;
    } else if (is(k, length, "Do") && lastName != nullptr
               && m_state.fill.kind != Pattern::Kind::None) {
        report(m_state.fill, unitSquare(), false, lastName);
    }
    m_numberCount = 0;
}

void PaintTracker::onInlineImage(bool isMask)
{
    if (isMask && m_state.fill.kind != Pattern::Kind::None) {
        report(m_state.fill, unitSquare(), false, nullptr);
    }
    m_numberCount = 0;
}

// The points of a path's operator, read only while the path may be painted with a pattern; a
// path built before a pattern was chosen counts as covering all the clip.
void PaintTracker::addPoints(const char* k, std::size_t length)
{
    std::size_t count = 0;
    if (is(k, length, "m") || is(k, length, "l")) {
        count = 2;
    } else if (is(k, length, "c")) {
        count = 6;
    } else if (is(k, length, "v") || is(k, length, "y") || is(k, length, "re")) {
        count = 4;
    }
    if (count == 0 || !hasNumbers(count)) {
        return;
    }
    if (!mayPaintPattern()) {
        m_pathUntracked = true;
        return;
    }
    double operands[6];
    readNumbers(count, operands);
    if (is(k, length, "re")) {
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
    const double px = m[0] * x + m[2] * y + m[4];
    const double py = m[1] * x + m[3] * y + m[5];
    if (!m_hasPath) {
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
    const double xs[] = {m[4], m[4] + m[0], m[4] + m[2], m[4] + m[0] + m[2]};
    const double ys[] = {m[5], m[5] + m[1], m[5] + m[3], m[5] + m[1] + m[3]};
    area.left = *std::min_element(xs, xs + 4);
    area.right = *std::max_element(xs, xs + 4);
    area.bottom = *std::min_element(ys, ys + 4);
    area.top = *std::max_element(ys, ys + 4);
    area.whole = !std::isfinite(area.left + area.right + area.bottom + area.top);
    return area;
}

// Poppler's "cm" puts the new matrix before the current one.
void PaintTracker::concatenate(const double* n)
{
    double* m = m_state.matrix;
    const double result[6] = {
        n[0] * m[0] + n[1] * m[2],        n[0] * m[1] + n[1] * m[3],
        n[2] * m[0] + n[3] * m[2],        n[2] * m[1] + n[3] * m[3],
        n[4] * m[0] + n[5] * m[2] + m[4], n[4] * m[1] + n[5] * m[3] + m[5],
    };
    std::copy(result, result + 6, m);
}

} // namespace zelmora::Model
