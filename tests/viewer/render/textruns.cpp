/*
 * Builds model characters for tests, placed one after another along a single line from a starting
 * corner, with spaces as boxless entries that only move the pen on.
 */
#include "tests/viewer/render/textruns.h"

namespace zelmora::Test {

QList<Model::TextCharacter> textRun(const QString& text, const QPointF& topLeft, qreal width,
                                    qreal height, qreal wordGap)
{
    QList<Model::TextCharacter> characters;
    qreal x = topLeft.x();
    for (const QChar character : text) {
        if (character == QLatin1Char(' ')) {
            characters.append(blankCharacter());
            // The gap stands in for a glyph's width: with width 5 and gap 3, "a b" puts b at x +
            // 8.
            x += wordGap;
        } else {
            characters.append(
                boxedCharacter(QString(character), QRectF(x, topLeft.y(), width, height)));
            x += width;
        }
    }
    return characters;
}

Model::TextCharacter boxedCharacter(const QString& text, const QRectF& rect)
{
    return {text, rect, true};
}

Model::TextCharacter blankCharacter()
{
    return {QStringLiteral(" "), QRectF(), false};
}

} // namespace zelmora::Test
