#pragma once

#include <vector>

#include <QString>

class DjvuDocument;

// One piece of a page's hidden text with its box: a word, or a line of a longer zone where the
// file goes no finer. Its text is in reading order, which for right-to-left text runs from the
// box's right. Pixels of the unrotated page, y measured upwards from its bottom edge, as the file
// gives them.
struct TextRun
{
    QString text;
    int left = 0;
    int bottom = 0;
    int right = 0;
    int top = 0;
};

// Reads the hidden text layer of one page, in the file's order (lines, then words in a line).
// Empty when the page has none or it cannot be read.
// The caller holds expressionLock().
std::vector<TextRun> readHiddenText(DjvuDocument& document, int pageIndex);
