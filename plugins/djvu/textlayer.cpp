#include "plugins/djvu/textlayer.h"

#include "plugins/djvu/charactercodes.h"
#include "plugins/djvu/glyphlessfont.h"

#include <QList>

namespace {

// The run's codes as a literal string of two bytes a character: most high bytes are zero and
// the low bytes are the text's own letters, which compresses far better than hexadecimal.
QByteArray stringOfCodes(const QString& text, CharacterCodes& codes, int* count)
{
    QByteArray out = "(";
    *count = 0;
    for (const char32_t character : text.toUcs4()) {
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

// Whole percent where that is close enough, decimals (PDF has no exponents) below one percent.
QByteArray percent(double value)
{
    return value >= 1 ? QByteArray::number(qRound(value)) : QByteArray::number(value, 'f', 8);
}

} // namespace

QByteArray textLayerOperators(const std::vector<TextRun>& runs, CharacterCodes& codes)
{
    if (runs.empty())
        return {};
    constexpr double em = GlyphlessFont::unitsPerEm;
    constexpr double descent = -GlyphlessFont::descent / em;
    constexpr double height = (GlyphlessFont::ascent - GlyphlessFont::descent) / em;
    constexpr double advance = GlyphlessFont::advanceWidth / em;
    QByteArray out = "BT 3 Tr\n";
    int size = 0;
    int x = 0;
    int y = 0;
    for (const TextRun& run : runs) {
        int count = 0;
        const QByteArray text = stringOfCodes(run.text, codes, &count);
        if (count == 0)
            continue;
        const int runSize = qMax(1, qRound((run.top - run.bottom) / height));
        if (runSize != size) {
            size = runSize;
            out += '/' + QByteArray(fontResourceName) + ' ' + QByteArray::number(size) + " Tf\n";
        }
        const int baseline = run.bottom + qRound(descent * size);
        // In floating point, and not rounded to whole percent: a long word in a tall zone
        // overflows an int's count times size, and needs far less than one percent to fit.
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
