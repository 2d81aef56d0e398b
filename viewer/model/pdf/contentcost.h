#pragma once

#include <limits>

#include <QtGlobal>

namespace zelmora::Model {

// What Poppler will spend on drawing a page or reading its text, counted from the page's content
// before Poppler reads it (PageContentCounter), against a budget past which the page is treated as
// damaged. Counts saturate instead of overflowing. A plain value.
struct ContentCost
{
    // Poppler draws or reads some three million simple operators a second; a page within this
    // costs it a few seconds at most, far beyond any page a person reads, while a content array
    // that lists one stream over and over, or a small form drawn millions of times, goes past it.
    static constexpr quint64 maximumOperations = 10'000'000;
    // Setting up an XObject costs Poppler as much as some thirty simple operators (for a form, a
    // parser and a decoder for its stream each time; an image costs more), so that each use
    // counts for this many besides a form's own operators.
    static constexpr quint64 xobjectUseOperations = 32;
    // Content that holds no operators still has to be read: every this many bytes count as one.
    static constexpr quint64 bytesPerOperation = 16;
    // Reading text costs Poppler some microseconds and some hundred bytes a glyph, kept until the
    // page's words are made. A letter page holds some hundred thousand glyphs at the smallest size
    // whose glyphs Poppler does not drop as tiny; more than this is text drawn over itself.
    static constexpr quint64 maximumShownBytes = 500'000;
    // A form whose resources hold fonts of its own has Poppler set up each of them at every use:
    // some ten microseconds when it draws, some two hundred and some kilobytes kept when it reads
    // text. Each such setup counts for this many operations, and the text has a budget of them.
    static constexpr quint64 fontSetupOperations = 64;
    static constexpr quint64 maximumFontSetups = 10'000;

    // Operators, with each use of an XObject counted with xobjectUseOperations and a form's own
    // operators and font setups, and the bytes of content read.
    quint64 operations = 0;
    // Bytes of the strings that text operators show: one a glyph with simple fonts, two with most
    // CID fonts.
    quint64 shownBytes = 0;
    // Fonts set up for the forms that have fonts of their own, at each use.
    quint64 fontSetups = 0;

    // Adds `other` as many times as given.
    void add(const ContentCost& other, quint64 times = 1)
    {
        operations = saturatedSum(operations, saturatedProduct(other.operations, times));
        shownBytes = saturatedSum(shownBytes, saturatedProduct(other.shownBytes, times));
        fontSetups = saturatedSum(fontSetups, saturatedProduct(other.fontSetups, times));
    }

    bool allowsDrawing() const { return operations <= maximumOperations; }
    bool allowsText() const
    {
        return allowsDrawing() && shownBytes <= maximumShownBytes
            && fontSetups <= maximumFontSetups;
    }
    // Past the budget of drawing, which refuses the text too: counting on changes nothing.
    bool isSpent() const { return !allowsDrawing(); }

private:
    static quint64 saturatedSum(quint64 a, quint64 b)
    {
        return a > std::numeric_limits<quint64>::max() - b ? std::numeric_limits<quint64>::max()
                                                           : a + b;
    }
    static quint64 saturatedProduct(quint64 a, quint64 b)
    {
        return b != 0 && a > std::numeric_limits<quint64>::max() / b
            ? std::numeric_limits<quint64>::max()
            : a * b;
    }
};

} // namespace zelmora::Model
