#pragma once

#include <QByteArray>

// A TrueType font whose glyphs draw nothing, for the hidden text layer of the pages that the DjVu
// plug-in converts to PDF. That text is written invisible (text render mode 3) through a Type0
// font whose CIDToGIDMap sends every character to glyph 1, so that the viewer can search, select
// and copy it while only the page image shows. The font is embedded so that Poppler never looks
// for a substitute font, which is slow and logs a warning for every page.
//
// Metrics are in font units, unitsPerEm to the em; a PDF font descriptor and its widths measure in
// thousandths of an em, so the same numbers go there. Glyph 0 (.notdef) and glyph 1 are empty and
// advanceWidth wide; the font's ascent and descent are given by ascent and descent.
namespace GlyphlessFont {

constexpr int unitsPerEm = 1000;
constexpr int advanceWidth = 500;
constexpr int ascent = 800;
constexpr int descent = -200;

// The bytes of the font file (sfnt version 1.0). Built on the first call and the same on every
// call; safe to call from any thread.
QByteArray trueTypeData();

} // namespace GlyphlessFont
