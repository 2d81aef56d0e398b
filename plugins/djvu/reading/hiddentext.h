#pragma once

#include "plugins/djvu/pdfwriter/textrun.h"

#include <vector>

class DjvuDocument;

// Reads the hidden text layer of one page, in the file's order (lines, then words in a line): a
// run for each word, or for each line of a zone with text and no words below it, in pixels as
// the file gives them.
// Empty when the page has none or it cannot be read.
// The caller holds expressionLock().
std::vector<TextRun> readHiddenText(DjvuDocument& document, int pageIndex);
