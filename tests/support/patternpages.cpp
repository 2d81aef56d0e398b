/*
 * Builds the one-page PDF files that patternpages.h declares, each from an empty PdfObjectTable
 * that PdfSyntax::file writes out. Each case of hostile() and real() first adds its pattern and
 * any forms, masks or fonts the pattern or content needs. It then ends in onePage(), which wraps
 * them in a page tree, content stream, page and catalog. Cells come from tilingPattern(), mostly
 * through squarePattern(), and every page selects its pattern by the resource name /P that
 * patternResources() gives it. The caller's content follows the "Hello" text in the same stream,
 * so that text is drawn in default black before any pattern colour is set.
 */
#include "tests/support/patternpages.h"

#include "tests/support/pdfsyntax.h"

namespace zelmora::Test::PatternPages {

namespace {

using PdfSyntax::ref;
using PdfSyntax::stream;

// Starts every page's stream, using /F1, which onePage() always lists among the page's fonts.
const QByteArray hello = "BT /F1 12 Tf 72 740 Td (Hello) Tj ET\n";
const QByteArray helvetica = "/F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica "
                             "/Encoding /WinAnsiEncoding >>";

// Twelve significant digits in 'g' form, so 0.05 is written "0.05" and 300.0 as "300", with no
// exponent for the sizes used here.
QByteArray number(double value)
{
    return QByteArray::number(value, 'g', 12);
}

// A coloured tiling pattern whose cell is `content` in a box `step` wide, one step apart.
int tilingPattern(PdfObjectTable& objects, double step, const QByteArray& content,
                  const QByteArray& entries = {})
{
    // One number serves as the box's width and height and as both steps, so cells abut with no
    // gap: step 0.05 writes "/BBox [0 0 0.05 0.05] /XStep 0.05 /YStep 0.05". `entries`, such as a
    // /Matrix, land after the steps, and the cell gets empty resources.
    const QByteArray size = number(step);
    return objects.add(stream(content,
                              "/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 " + size + ' '
                                  + size + "] /XStep " + size + " /YStep " + size + ' ' + entries
                                  + " /Resources << >>"));
}

// A cell whose lower left quarter is filled.
int squarePattern(PdfObjectTable& objects, double step, const QByteArray& entries = {})
{
    // Half the step on each side, so a quarter of each cell's area is filled: step 0.05 draws "0 0
    // 0.025 0.025 re f".
    return tilingPattern(objects, step,
                         "0 0 " + number(step / 2) + ' ' + number(step / 2) + " re f", entries);
}

// `fonts` are named besides Helvetica's /F1.
QByteArray onePage(PdfObjectTable& objects, const QByteArray& content, const QByteArray& resources,
                   const QByteArray& fonts = {})
{
    // Reserved first so that the page can name its parent; set() fills in the tree once the page's
    // number is known.
    const int pages = objects.reserve();
    const int contents = objects.add(stream(hello + content));
    // The page gets no /Rotate or /CropBox; its fonts are Helvetica and then `fonts`, and
    // `resources` follows the font dictionary.
    const int page = objects.add(
        "<< /Type /Page /Parent " + ref(pages) + " /MediaBox [0 0 612 792] /Resources << /Font << "
        + helvetica + ' ' + fonts + " >> " + resources + " >> /Contents " + ref(contents) + " >>");
    objects.set(pages, "<< /Type /Pages /Kids [" + ref(page) + "] /Count 1 >>");
    // The catalog is added last, and its number goes to PdfSyntax::file as the file's root.
    return PdfSyntax::file(objects, objects.add("<< /Type /Catalog /Pages " + ref(pages) + " >>"));
}

QByteArray patternResources(int pattern)
{
    return "/Pattern << /P " + ref(pattern) + " >>";
}

// Fills the whole letter page, 612 by 792, in the pattern named /P.
const QByteArray fillPage = "/Pattern cs /P scn 0 0 612 792 re f\n";

// A Type 3 font whose one glyph "a" runs `procedure` in a box of 1000 units, with `resources`.
int type3Font(PdfObjectTable& objects, const QByteArray& procedure, const QByteArray& resources)
{
    // The FontMatrix scales the 1000-unit box to one unit of text space, so at "600 Tf" the glyph
    // covers 600 by 600 pt. Code 97, the "a" of each "(a) Tj", maps to the one procedure through
    // /Differences.
    const int glyph = objects.add(stream(procedure));
    return objects.add("<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] "
                       "/FontMatrix [0.001 0 0 0.001 0 0] /CharProcs << /a "
                       + ref(glyph)
                       + " >> /Encoding << /Type /Encoding /Differences [97 /a] >> /FirstChar 97 "
                         "/LastChar 97 /Widths [1000] /Resources << "
                       + resources + " >> >>");
}

} // namespace

// Each case builds its file from a fresh table; the comments in patternpages.h say what each shape
// is.
QByteArray hostile(Hostile shape)
{
    PdfObjectTable objects;
    switch (shape) {
    // At 0.05 pt a step, the page holds 12,240 by 15,840 cells, some 194 million.
    case Hostile::TinyCells:
        return onePage(objects, fillPage, patternResources(squarePattern(objects, 0.05)));
    case Hostile::TinyCellsInShrunkForm: {
        const int pattern = squarePattern(objects, 5);
        // The form's box is 61200 by 79200 units and its matrix scales by 0.01, so it covers the
        // page exactly and its 5-unit cells land 0.05 pt apart, the same count as TinyCells.
        const int form = objects.add(stream(
            "/Pattern cs /P scn 0 0 61200 79200 re f",
            "/Type /XObject /Subtype /Form /BBox [0 0 61200 79200] /Matrix [0.01 0 0 0.01 0 0] "
            "/Resources << "
                + patternResources(pattern) + " >>"));
        return onePage(objects, "/Fm Do\n", "/XObject << /Fm " + ref(form) + " >>");
    }
    case Hostile::PatternDrawnInForm: {
        const int pattern = squarePattern(objects, 0.05);
        // The form sets no colour and has no resources, so its fill uses /P, which the page chose
        // before "Do".
        const int form = objects.add(
            stream("0 0 612 792 re f", "/Type /XObject /Subtype /Form /BBox [0 0 612 792]"));
        return onePage(objects, "/Pattern cs /P scn /Fm Do\n",
                       patternResources(pattern) + " /XObject << /Fm " + ref(form) + " >>");
    }
    case Hostile::WideStroke:
        // Stroking colour space and colour (CS, SCN), a 1000 pt line width, and a half-point
        // segment at the page's centre.
        return onePage(objects, "/Pattern CS /P SCN 1000 w 306 396 m 306.5 396 l S\n",
                       patternResources(squarePattern(objects, 0.05)));
    case Hostile::ImageMask: {
        const int pattern = squarePattern(objects, 0.05);
        // A one-bit, one-sample mask; the cm stretches its unit square over the page, and it is
        // painted in /P.
        const int mask = objects.add(stream(QByteArray(1, '\x80'),
                                            "/Type /XObject /Subtype /Image /Width 1 /Height 1 "
                                            "/ImageMask true /BitsPerComponent 1"));
        return onePage(objects, "/Pattern cs /P scn q 612 0 0 792 0 0 cm /M Do Q\n",
                       patternResources(pattern) + " /XObject << /M " + ref(mask) + " >>");
    }
    case Hostile::InlineImageMask:
        // The same mask inline: /W, /H and /IM abbreviate /Width, /Height and /ImageMask, and the
        // single byte lies between ID and EI.
        return onePage(objects,
                       "/Pattern cs /P scn q 612 0 0 792 0 0 cm BI /W 1 /H 1 /IM true ID "
                       "\x80 EI Q\n",
                       patternResources(squarePattern(objects, 0.05)));
    case Hostile::PatternText:
        // Three "W" glyphs at 200 pt, their baseline 300 pt up, shown after /P is chosen.
        return onePage(objects, "/Pattern cs /P scn BT /F1 200 Tf 0 300 Td (WWW) Tj ET\n",
                       patternResources(squarePattern(objects, 0.05)));
    case Hostile::PathBeforePattern:
        // The rectangle is built while the colour is still black; scn comes between the path and
        // its f.
        return onePage(objects, "0 0 612 792 re /Pattern cs /P scn f\n",
                       patternResources(squarePattern(objects, 0.05)));
    case Hostile::ShearedCells:
        return onePage(objects, fillPage,
                       patternResources(squarePattern(objects, 1, "/Matrix [1 0 300 1 0 0]")));
    case Hostile::HeavyCell: {
        const int empty = objects.add(stream({}, "/Type /XObject /Subtype /Form /BBox [0 0 1 1]"));
        // Each middle form draws the empty form 1000 times, and each cell draws the middle form
        // 3000 times: three million runs per cell. The 200 by 200 fill covers four 100-unit cells.
        const int middle = objects.add(stream(QByteArray("/E Do ").repeated(1000),
                                              "/Type /XObject /Subtype /Form /BBox [0 0 1 1] "
                                              "/Resources << /XObject << /E "
                                                  + ref(empty) + " >> >>"));
        const int pattern = objects.add(stream(
            QByteArray("/M Do ").repeated(3000),
            "/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 100 100] /XStep 100 /YStep 100 "
            "/Resources << /XObject << /M "
                + ref(middle) + " >> >>"));
        return onePage(objects, "/Pattern cs /P scn 0 0 200 200 re f\n", patternResources(pattern));
    }
    case Hostile::GlyphPaintingThePattern: {
        // The glyph chooses /P from the font's own resources and fills its 1000-unit box. Shown at
        // 600 Tf from (0, 100), that box covers 600 by 600 pt of the page.
        const int font = type3Font(objects, "1000 0 d0 /Pattern cs /P scn 0 0 1000 1000 re f",
                                   patternResources(squarePattern(objects, 0.05)));
        return onePage(objects, "BT /T3 600 Tf 0 100 Td (a) Tj ET\n", {}, "/T3 " + ref(font));
    }
    case Hostile::GlyphShownInThePattern: {
        // The glyph fills its box in whatever colour is current and has no resources; the page
        // chooses /P before showing it.
        const int font = type3Font(objects, "1000 0 d0 0 0 1000 1000 re f", {});
        return onePage(objects, "/Pattern cs /P scn BT /T3 600 Tf 0 100 Td (a) Tj ET\n",
                       patternResources(squarePattern(objects, 0.05)), "/T3 " + ref(font));
    }
    }
    // Reached only for a value outside the enumerators, and gives an empty array rather than a
    // file.
    return {};
}

QByteArray real(Real shape)
{
    PdfObjectTable objects;
    switch (shape) {
    case Real::DotsOverThePage: {
        // A dot of 0.5 pt in radius, as four curves.
        const int pattern = tilingPattern(objects, 3,
                                          "1.5 2 m 1.78 2 2 1.78 2 1.5 c 2 1.22 1.78 1 1.5 1 c "
                                          "1.22 1 1 1.22 1 1.5 c 1 1.78 1.22 2 1.5 2 c f");
        return onePage(objects, fillPage, patternResources(pattern));
    }
    case Real::HatchedAreas: {
        // A 0.3 pt diagonal across the 4 pt cell, and a segment of the parallel line y = x + 4
        // through the cell's top-left corner.
        const int pattern = tilingPattern(objects, 4, "0.3 w 0 0 m 4 4 l S -1 3 m 1 5 l S");
        QByteArray content = "/Pattern cs /P scn\n";
        for (int area = 0; area < 5000; ++area) {
            const int column = area % 25;
            // 25 columns 24 pt apart and 35 rows 22 pt apart give only 875 places, so the rows
            // wrap and the 5,000 squares stack. Area 30 lands at column 5, row 1, written "132 34
            // 20 20 re f", and area 875 falls back on (12, 12).
            const int row = area / 25 % 35;
            content += number(12 + column * 24) + ' ' + number(12 + row * 22) + " 20 20 re f\n";
        }
        return onePage(objects, content, patternResources(pattern));
    }
    case Real::HatchedBars: {
        QByteArray lines = "1 w\n";
        // 24 lines, from x = -72 to 66 in steps of 6, each rising 72 at 45 degrees; those that
        // start left of the cell cross into it from its left edge.
        for (int line = -72; line < 72; line += 6) {
            lines += number(line) + " 0 m " + number(line + 72) + " 72 l S\n";
        }
        const int pattern = tilingPattern(objects, 72, lines);
        QByteArray content = "/Pattern cs /P scn\n";
        for (int bar = 0; bar < 100; ++bar) {
            // Bars 5 pt apart and 4 pt wide, standing on y = 72, each 5 pt taller than the last:
            // bar 99 sits at x = 545 and is 595 pt high.
            content += number(50 + bar * 5) + " 72 4 " + number(100 + bar * 5) + " re f\n";
        }
        return onePage(objects, content, patternResources(pattern));
    }
    case Real::PatternHeadlines: {
        QByteArray content = "/Pattern cs /P scn\n";
        for (int line = 0; line < 20; ++line) {
            content += "BT /F1 24 Tf 72 " + number(700 - line * 32) + " Td (Headline "
                + QByteArray::number(line) + ") Tj ET\n";
        }
        return onePage(objects, content, patternResources(squarePattern(objects, 5)));
    }
    case Real::TurnedCells:
        // 0.7071 is both the cosine and the sine of 45 degrees, so the matrix turns the cells by
        // 45 degrees without scaling them.
        return onePage(objects, fillPage,
                       patternResources(squarePattern(
                           objects, 3, "/Matrix [0.7071 0.7071 -0.7071 0.7071 0 0]")));
    }
    return {};
}

} // namespace zelmora::Test::PatternPages
