#include "plugins/djvu/pdfwriter/textlayer.h"

#include "plugins/djvu/pdfwriter/charactercodes.h"
#include "plugins/djvu/pdfwriter/glyphlessfont.h"
#include "plugins/djvu/pdfwriter/visualorder.h"

#include <cmath>

#include <QList>

namespace {

// The characters' codes, in the order they stand from left to right, as a literal string of two
// bytes a character: most high bytes are zero and the low bytes are the text's own letters, which
// compresses far better than hexadecimal.
QByteArray stringOfCodes(const std::u32string& characters, CharacterCodes& codes, int* count)
{
    QByteArray out = "(";
    *count = 0;
    for (const char32_t character : characters) {
        const quint16 code = codes.code(character);
        if (code == 0)
            continue;
        for (const char byte : {char(code >> 8), char(code & 0xFF)}) {
            switch (byte) {
            case '(':
            case ')':
            case '\\':
                out += '\\';
                out += byte;
                break;
            case '\r':
                out += "\\r";
                break;
            case '\n':
                out += "\\n";
                break;
            default:
                out += byte;
            }
        }
        ++*count;
    }
    return out + ')';
}

// Two decimals, which keep a run of some thousand pixels within a pixel of its box's end, and
// more of them (PDF has no exponents) below one percent; no trailing zeros.
QByteArray percent(double value)
{
    QByteArray out = QByteArray::number(value, 'f', value >= 1 ? 2 : 8);
    while (out.endsWith('0'))
        out.chop(1);
    if (out.endsWith('.'))
        out.chop(1);
    return out;
}

} // namespace

QByteArray textLayerOperators(const std::vector<TextRun>& runs, CharacterCodes& codes)
{
    if (runs.empty())
        return {};
    constexpr double em = GlyphlessFont::unitsPerEm;
    constexpr double ascent = GlyphlessFont::ascent / em;
    constexpr double descent = -GlyphlessFont::descent / em;
    constexpr double height = (GlyphlessFont::ascent - GlyphlessFont::descent) / em;
    constexpr double advance = GlyphlessFont::advanceWidth / em;
    // Poppler takes a character that starts within a tenth of the font size of the one before it
    // for a duplicate (fake bold, a drop shadow) and drops it, so that a run squeezed narrower
    // than that loses its repeated letters; each character is given at least an eighth.
    constexpr double narrowestAdvance = 1.0 / 8;
    QByteArray out = "BT 3 Tr\n";
    int size = 0;
    int x = 0;
    int y = 0;
    for (const TextRun& run : runs) {
        int count = 0;
        const QByteArray text = stringOfCodes(visualOrder(run.text), codes, &count);
        if (count == 0)
            continue;
        const int boxSize = qMax(1, qRound((run.top - run.bottom) / height));
        const double widestSize = (run.right - run.left) / (double(count) * narrowestAdvance);
        const int runSize = qMax(1, int(qMin(double(boxSize), widestSize)));
        if (runSize != size) {
            size = runSize;
            out += '/' + QByteArray(fontResourceName) + ' ' + QByteArray::number(size) + " Tf\n";
        }
        // On the box's bottom; a run made smaller than its box, most likely a line of a larger
        // zone, at its top. Below the box's top edge, whatever the rounding: Poppler's search for
        // every match starts after the page's top left corner and passes over text whose box
        // begins there or above it, as a zone covering the page may.
        const int highest = run.top - int(std::floor(ascent * size)) - 1;
        const int baseline
            = size < boxSize ? highest : qMin(run.bottom + qRound(descent * size), highest);
        // In floating point: a long word in a tall zone overflows an int's count times size.
        const double scaling
            = qBound(1e-6, 100.0 * (run.right - run.left) / (double(count) * size * advance), 1e9);
        out += QByteArray::number(run.left - x) + ' ' + QByteArray::number(baseline - y) + " Td "
            + percent(scaling) + " Tz " + text + " Tj\n";
        x = run.left;
        y = baseline;
    }
    out += "ET\n";
    return out;
}
