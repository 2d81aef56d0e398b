#pragma once

#include <QString>

// One piece of a page's invisible text with its box: a word, or a line of a longer stretch that
// the source goes no finer in. Its text is in reading order, which for right-to-left text runs
// from the box's right. Pixels of the unrotated page, y measured upwards from its bottom edge.
struct TextRun
{
    QString text;
    int left = 0;
    int bottom = 0;
    int right = 0;
    int top = 0;
};
