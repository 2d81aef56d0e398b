#pragma once

#include "viewer/model/textcharacter.h"

#include <QList>
#include <QPointF>
#include <QString>

namespace zelmora::Test {

// Model characters of `text` set left to right from `topLeft` (page points), each `width` wide
// and `height` tall. A space becomes a word-gap entry without a box, as the model makes them, and
// moves the next character `wordGap` further right.
QList<Model::TextCharacter> textRun(const QString& text, const QPointF& topLeft, qreal width = 5.0,
                                    qreal height = 10.0, qreal wordGap = 3.0);

Model::TextCharacter boxedCharacter(const QString& text, const QRectF& rect);
Model::TextCharacter blankCharacter();

} // namespace zelmora::Test
