#pragma once

#include "viewer/render/textorder.h"

namespace zelmora {

// Groups characters into visual lines: sorted by centre, then left, then model order, each joins
// the last line when its centre lies within 0.7 of the larger height from the line's anchor, else
// opens a new line.
QList<VisualLine> makeVisualLines(QList<TextOrderCharacter> characters);

// Moves a glyph that was grouped apart from the line it belongs to (a raised initial, a
// superscript or subscript) into that line: the neighbouring line one of whose glyphs lies within
// a glyph width of it horizontally and overlaps it vertically by more than any such glyph of its
// own line does, and by at least half its height. Glyphs bound for the same line do not count
// against each other, so the letters of a subscript or superscript move together. Lines left
// empty are dropped; the others keep their anchors and their order.
void attachStrayGlyphs(QList<VisualLine>& lines);

// Whether a word break separates two boxed characters that follow each other: a gap wider than
// 0.35 of the taller one.
bool isWordGap(const QRectF& previous, const QRectF& next);

} // namespace zelmora
