#pragma once

#include "plugins/djvu/pdfwriter/textrun.h"

#include <vector>

#include <QByteArray>

class CharacterCodes;

// The content-stream operators that lay a page's hidden text over its image as invisible text
// (render mode 3) in the glyphless font, resource name fontResourceName.
//
// Each run is placed on its own: the font size is the box's height, the baseline sits at the
// font's descent above the box's bottom, and horizontal scaling stretches the run's characters,
// all of one advance width, to the box's width, so that a reader finds every character inside
// its run's box. Characters stand in the order they show from left to right (visualOrder), so
// that right-to-left text reads back in its own order. A run too narrow for its height to keep
// its characters apart gets a smaller size, at the top of its box. The operators work in the
// file's pixels (the caller scales them to points) and move from run to run, so that they stay
// short: whole numbers but for the scaling's two decimals, the font set once a line.
QByteArray textLayerOperators(const std::vector<TextRun>& runs, CharacterCodes& codes);

inline constexpr char fontResourceName[] = "T";
