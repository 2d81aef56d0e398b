#pragma once

#include <limits>

#include <QtGlobal>

namespace zelmora::Model {

// What Poppler will spend on drawing a page or reading its text, counted from the page's content
// before Poppler reads it (PageContentCounter), against a budget past which the page is treated as
// damaged. Counts saturate instead of overflowing. A plain value.
struct ContentCost
{
    // Poppler cannot be stopped while it draws the content of a page: it asks whether to stop
    // only inside streams of more than ten operators, and each form it draws counts them anew, so
    // that a page of forms drawn one after another runs to its end. Its drawing or reading of
    // matplotlib's scatter plots, the costliest real pages for the operations they count, goes
    // at about a million and a half of them a second on one core (300,000 markers, 14.8 million,
    // 10 s), and forms that draw nothing at three million: a page within this budget costs
    // Poppler a minute at most.
    static constexpr quint64 maximumOperations = 80'000'000;
    // Setting up an XObject costs Poppler as much as some thirty simple operators (for a form, a
    // parser and a decoder for its stream each time; an image costs more), so that each use
    // counts for this many besides a form's own operators.
    static constexpr quint64 xobjectUseOperations = 32;
    // Content that holds no operators still has to be read: every this many bytes count as one.
    static constexpr quint64 bytesPerOperation = 16;
    // Reading text costs Poppler some microseconds and some two hundred bytes a glyph, kept until
    // the page's words are made: within this many bytes shown, a page's text takes under a
    // gigabyte, and some twenty seconds.
    static constexpr quint64 maximumShownBytes = 4'000'000;
    // A form whose resources hold fonts of its own has Poppler set up each of them at every use:
    // some ten microseconds when it draws, some two hundred and some kilobytes kept when it reads
    // text. Each such setup counts for this many operations, and the text has a budget of them.
    static constexpr quint64 fontSetupOperations = 64;
    static constexpr quint64 maximumFontSetups = 10'000;
    // Poppler holds the numbers, strings and names inside an operator's array and dictionary
    // operands until the operator runs, some thirty bytes each with the growth of its arrays: a
    // TJ array of forty million numbers took it over a gigabyte. Real content holds some hundreds.
    static constexpr quint64 maximumHeldObjects = 4'000'000;
    // Poppler fills an area with a tiling pattern by drawing its cell once and repeating the
    // picture over every cell that the area's box meets, some sixteen to thirty bytes and a tenth
    // of a microsecond a cell when cells are smaller than a pixel: 48 million cells took it 1.1 GB.
    // Past some 150 million it draws each cell as a form, one after another, which it cannot stop.
    // Real patterns repeat cells of some points: a whole A4 page of 3-point cells has 54,000.
    static constexpr quint64 maximumTilingCells = 16'000'000;

    // Operators, with each use of an XObject counted with xobjectUseOperations and a form's own
    // operators and font setups, and the bytes of content read.
    quint64 operations = 0;
    // Bytes of the strings that text operators show: one a glyph with simple fonts, two with most
    // CID fonts.
    quint64 shownBytes = 0;
    // Fonts set up for the forms that have fonts of their own, at each use.
    quint64 fontSetups = 0;
    // The most objects held in the operands of one operator.
    quint64 heldObjects = 0;
    // Cells of tiling patterns drawn, and the operations of drawing them, which Poppler runs only
    // when it draws: it reads no text in them.
    quint64 tilingCells = 0;
    quint64 cellOperations = 0;

    // Adds `other` as many times as given.
    void add(const ContentCost& other, quint64 times = 1)
    {
        operations = saturatedSum(operations, saturatedProduct(other.operations, times));
        shownBytes = saturatedSum(shownBytes, saturatedProduct(other.shownBytes, times));
        fontSetups = saturatedSum(fontSetups, saturatedProduct(other.fontSetups, times));
        tilingCells = saturatedSum(tilingCells, saturatedProduct(other.tilingCells, times));
        cellOperations
            = saturatedSum(cellOperations, saturatedProduct(other.cellOperations, times));
        heldObjects = qMax(heldObjects, other.heldObjects);
    }

    bool allowsDrawing() const
    {
        return allowsReading() && tilingCells <= maximumTilingCells
            && saturatedSum(operations, cellOperations) <= maximumOperations;
    }
    bool allowsText() const
    {
        return allowsReading() && shownBytes <= maximumShownBytes
            && fontSetups <= maximumFontSetups;
    }
    // Past the budget of what both drawing and text run through: counting on changes nothing.
    bool isSpent() const { return !allowsReading(); }

private:
    bool allowsReading() const
    {
        return operations <= maximumOperations && heldObjects <= maximumHeldObjects;
    }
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
