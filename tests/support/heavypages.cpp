/*
 * Builds single-page PDF files, as bytes, whose pages are slow to draw or reach heavy work by
 * unusual routes. Each builder fills a fresh PdfObjectTable and adds a content stream, usually
 * deflated. It then passes the stream to onePage, which adds the page tree, page and catalog and
 * writes the file. Random coordinates come from QRandomGenerator with a fixed seed per builder, so
 * each call yields the same bytes. hostile() builds the formsOfForms chain in every case and, in
 * all but HugeTextArray, routes drawing to it through a different structure.
 */
#include "tests/support/heavypages.h"

#include "tests/support/pdfsyntax.h"

#include <QRandomGenerator>

namespace zelmora::Test::HeavyPages {

namespace {

using PdfSyntax::ref;
using PdfSyntax::stream;

// A flate stream, which keeps files of repeated content small.
QByteArray deflated(const QByteArray& data, const QByteArray& dictionary = {})
{
    // qCompress puts the length before zlib's own stream.
    return stream(qCompress(data, 9).mid(4), "/Filter /FlateDecode " + dictionary);
}

// Draws a whole number of hundredths below range × 100 and prints it with two decimals: a range of
// 400 gives 0.00 to 399.99.
QByteArray coordinate(QRandomGenerator& random, int range)
{
    return QByteArray::number(random.bounded(range * 100) / 100.0, 'f', 2);
}

// A document of one page of the size given, with its content and resources.
QByteArray onePage(PdfObjectTable& objects, const QByteArray& size, int content,
                   const QByteArray& resources, const QByteArray& pageEntries = {})
{
    // Reserved before the page is added so the page can name its parent, and filled in once the
    // page's number is known.
    const int pages = objects.reserve();
    // pageEntries go at the end of the page dictionary, as the /Annots of SingleStateAppearance
    // do.
    const int page = objects.add("<< /Type /Page /Parent " + ref(pages) + " /MediaBox [0 0 " + size
                                 + "] /Resources << " + resources + " >> /Contents " + ref(content)
                                 + ' ' + pageEntries + " >>");
    objects.set(pages, "<< /Type /Pages /Kids [" + ref(page) + "] /Count 1 >>");
    return PdfSyntax::file(objects, objects.add("<< /Type /Catalog /Pages " + ref(pages) + " >>"));
}

const QByteArray helvetica = "/Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica "
                             "/Encoding /WinAnsiEncoding >> >>";

// A form drawn 3,000 times by the form returned, each time drawing an empty form 1,000 times:
// three million forms, which Poppler draws in half a minute and more without asking whether to
// stop.
int formsOfForms(PdfObjectTable& objects)
{
    const QByteArray box = "/Type /XObject /Subtype /Form /BBox [0 0 1 1]";
    // An empty form with a one-unit box: the chain's cost lies in the number of draws, not in what
    // each draws.
    const int empty = objects.add(stream({}, box));
    // Each form names, in its own resources, the form it draws; one repeated operator deflates to
    // a few bytes.
    const int middle
        = objects.add(deflated(QByteArray("/E Do ").repeated(1000),
                               box + " /Resources << /XObject << /E " + ref(empty) + " >> >>"));
    return objects.add(deflated(QByteArray("/M Do ").repeated(3000),
                                box + " /Resources << /XObject << /M " + ref(middle) + " >> >>"));
}

// A page whose content writes the operators `each` after the coordinates of each random point.
QByteArray atRandomPoints(int points, quint32 seed, const QByteArray& size, const QByteArray& head,
                          const QByteArray& each, const QByteArray& tail)
{
    PdfObjectTable objects;
    QRandomGenerator random(seed);
    QByteArray content = head;
    // A point writes at most 6 + 1 + 6 bytes of coordinates, so 16 per point plus `each` leaves
    // room without regrowing.
    content.reserve(points * (16 + each.size()));
    for (int index = 0; index < points; ++index) {
        content += coordinate(random, 400) + ' ' + coordinate(random, 360) + each;
    }
    content += tail;
    const int contents = objects.add(deflated(content));
    return onePage(objects, size, contents, {});
}

QByteArray formResources(int forms)
{
    // Names the chain /H, the name each /H Do in hostile() draws.
    return "/XObject << /H " + ref(forms) + " >>";
}

} // namespace

// A title in Helvetica, then `markers` draws of one small form whose content is a closed curved
// path, filled and stroked with B; the fill colour is set once for all markers.
QByteArray markerPlot(int markers)
{
    PdfObjectTable objects;
    const int marker = objects.add(
        stream("1 j\n0 J\n\n0 -0.5 m\n0.132602 -0.5 0.25979 -0.447317 0.353553 -0.353553 c\n"
               "0.447317 -0.25979 0.5 -0.132602 0.5 0 c\n0.5 0.132602 0.447317 0.25979 0.353553 "
               "0.353553 c\n"
               "0.25979 0.447317 0.132602 0.5 0 0.5 c\n-0.132602 0.5 -0.25979 0.447317 -0.353553 "
               "0.353553 c\n"
               "-0.447317 0.25979 -0.5 0.132602 -0.5 0 c\n-0.5 -0.132602 -0.447317 -0.25979 "
               "-0.353553 -0.353553 c\n"
               "-0.25979 -0.447317 -0.132602 -0.5 0 -0.5 c\nh\n\nB\n",
               "/Type /XObject /Subtype /Form /BBox [-1 -1 1 1]"));
    QRandomGenerator random(1);
    QByteArray content = "BT /F1 12 Tf 180 320 Td (Scatter) Tj ET\nq 0.12 0.47 0.71 rg\n";
    // Each marker writes at most 8 + 13 + 11 = 32 bytes, under the 48 reserved.
    content.reserve(markers * 48);
    for (int index = 0; index < markers; ++index) {
        content += "1 0 0 1 " + coordinate(random, 300) + ' ' + coordinate(random, 200)
            + " cm /M0 Do\n";
    }
    content += "Q\n";
    const int contents = objects.add(deflated(content));
    return onePage(objects, "460.8 345.6", contents,
                   helvetica + " /XObject << /M0 " + ref(marker) + " >>");
}

// Seed 2 on a 504-point square page: the content clips to a rectangle, then fills each point as
// its own one-unit square, with a separate re and f for every point.
QByteArray pointRectangles(int points)
{
    return atRandomPoints(points, 2, "504 504",
                          "1 J 1 j q\nQ q 59.04 73.44 414.72 371.52 re W n\n0 g\n",
                          " 1.00 1.00 re\n f\n", "Q\n");
}

QByteArray polyline(int points)
{
    PdfObjectTable objects;
    QRandomGenerator random(3);
    QByteArray content = "0.5 w 72 400 m\n";
    content.reserve(points * 16);
    qreal y = 400;
    for (int index = 0; index < points; ++index) {
        // A random walk: each step adds a value in [-1, 1) and is kept between 72 and 720, while x
        // spreads evenly from 72, so with 1,000 points index 500 lies at x = 306.
        y = qBound(72.0, y + random.bounded(2.0) - 1.0, 720.0);
        content
            += PdfSyntax::number(72 + 468.0 * index / points) + ' ' + PdfSyntax::number(y) + " l\n";
    }
    // One stroke at the end, so the whole polyline is a single path of `points` segments.
    content += "S\n";
    const int contents = objects.add(deflated(content));
    return onePage(objects, "612 792", contents, {});
}

QByteArray labelMap(int labels, bool type3)
{
    PdfObjectTable objects;
    QByteArray content;
    content.reserve(labels * 48);
    // In rows, apart, as a map's labels are placed so as not to overlap.
    for (int index = 0; index < labels; ++index) {
        // Rows of 160 labels, 21 apart from x = 10, and rows 5 apart downwards from y = 2374:
        // label 161 sits at 31, 2369.
        content += "BT /F1 3 Tf " + QByteArray::number(10 + (index % 160) * 21) + ' '
            + QByteArray::number(2374 - (index / 160) * 5) + " Td (Place "
            + QByteArray::number(index) + ") Tj ET\n";
    }
    const int contents = objects.add(deflated(content));
    if (!type3) {
        return onePage(objects, "3370 2384", contents, helvetica);
    }
    // matplotlib's glyphs: an outline of some forty curves after d1, one procedure a character.
    QByteArray outline = "600 0 50 0 550 700 d1\n50 0 m\n";
    for (int curve = 0; curve < 40; ++curve) {
        outline += "100 200 300 400 500 " + QByteArray::number(curve * 20) + " c\n";
    }
    outline += "h\nf\n";
    QByteArray procedures;
    QByteArray differences;
    // Covers every character the labels use, space included: each gets its own deflated copy of
    // the outline as a separate object.
    for (const char character : QByteArray("Place 0123456789")) {
        const QByteArray name = character == ' ' ? "space" : QByteArray(1, character);
        procedures += " /" + name + ' ' + ref(objects.add(deflated(outline)));
        // Maps each code to its name, as 80 /P for P, so that showing a label finds its
        // procedures.
        differences += QByteArray::number(int(character)) + " /" + name + ' ';
    }
    // The 91 widths cover codes 32 to 122 inclusive; FontMatrix scales glyph units by 0.001, so
    // 600 is 0.6 text units.
    const int font = objects.add(
        "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 "
        "0] /CharProcs <<"
        + procedures + " >> /Encoding << /Type /Encoding /Differences [" + differences
        + "] >> /FirstChar 32 /LastChar 122 /Widths [" + QByteArray("600 ").repeated(91) + "] >>");
    return onePage(objects, "3370 2384", contents, "/Font << /F1 " + ref(font) + " >>");
}

QByteArray imageMosaic(int images)
{
    PdfObjectTable objects;
    QByteArray xobjects = "/XObject <<";
    QByteArray content;
    for (int index = 0; index < images; ++index) {
        QByteArray pixels;
        // 48 bytes are 4 × 4 pixels of 3 RGB components, computed from the image's index and byte
        // position.
        for (int byte = 0; byte < 48; ++byte) {
            pixels += char((index * 7 + byte * 13) & 0xff);
        }
        // Each image is its own object under its own XObject name, /I0, /I1 and so on.
        const int image = objects.add(stream(pixels,
                                             "/Type /XObject /Subtype /Image /Width 4 /Height 4 "
                                             "/ColorSpace /DeviceRGB /BitsPerComponent 8"));
        xobjects += " /I" + QByteArray::number(index) + ' ' + ref(image);
        // q and Q keep each 4 0 0 4 cm to its own image; the grid is 200 images across, 4 apart
        // from 8, so image 201 lands at 12, 12.
        content += "q 4 0 0 4 " + QByteArray::number(8 + (index % 200) * 4) + ' '
            + QByteArray::number(8 + (index / 200) * 4) + " cm /I" + QByteArray::number(index)
            + " Do Q\n";
    }
    const int contents = objects.add(deflated(content));
    return onePage(objects, "842 1191", contents, xobjects + " >>");
}

QByteArray hostile(Hostile shape)
{
    PdfObjectTable objects;
    const int forms = formsOfForms(objects);
    switch (shape) {
    case Hostile::LyingNodeCount: {
        // Poppler finds the first page inside the node, whatever its count.
        const int pages = objects.reserve();
        const int node = objects.reserve();
        const int work = objects.add(stream("/H Do"));
        const int blank = objects.add(stream({}));
        const int first = objects.add(
            "<< /Type /Page /Parent " + ref(node) + " /MediaBox [0 0 612 792] /Resources << "
            + formResources(forms) + " >> /Contents " + ref(work) + " >>");
        const int second
            = objects.add("<< /Type /Page /Parent " + ref(pages)
                          + " /MediaBox [0 0 612 792] /Contents " + ref(blank) + " >>");
        objects.set(node,
                    "<< /Type /Pages /Parent " + ref(pages) + " /Kids [" + ref(first)
                        + "] /Count 0 >>");
        objects.set(pages,
                    "<< /Type /Pages /Kids [" + ref(node) + ' ' + ref(second) + "] /Count 2 >>");
        return PdfSyntax::file(objects,
                               objects.add("<< /Type /Catalog /Pages " + ref(pages) + " >>"));
    }
    case Hostile::RealRootCount: {
        const int pages = objects.reserve();
        const int work = objects.add(stream("/H Do"));
        const int page = objects.add("<< /Type /Page /Parent " + ref(pages)
                                     + " /MediaBox [0 0 612 792] /Resources << "
                                     + formResources(forms) + " >> /Contents " + ref(work) + " >>");
        // The count is written as the real 1.0 instead of the integer 1.
        objects.set(pages, "<< /Type /Pages /Kids [" + ref(page) + "] /Count 1.0 >>");
        return PdfSyntax::file(objects,
                               objects.add("<< /Type /Catalog /Pages " + ref(pages) + " >>"));
    }
    case Hostile::SingleStateAppearance: {
        const int work = objects.add(stream("/H Do",
                                            "/Type /XObject /Subtype /Form /BBox [0 0 1 1] "
                                            "/Resources << "
                                                + formResources(forms) + " >>"));
        // The normal appearance is a dictionary of states holding only /On, and the annotation
        // names no /AS; the page's own content is empty.
        const int annotation
            = objects.add("<< /Type /Annot /Subtype /Square /Rect [72 72 144 144] /AP << /N << /On "
                          + ref(work) + " >> >> >>");
        return onePage(objects, "612 792", objects.add(stream({})), {},
                       "/Annots [" + ref(annotation) + "]");
    }
    case Hostile::DataTouchingImageEnd:
        // No whitespace separates the inline image's one data byte from EI, and the chain is drawn
        // right after the image.
        return onePage(objects, "612 792",
                       objects.add(stream("BI /W 1 /H 1 /CS /G /BPC 8 ID xEI /H Do")),
                       formResources(forms));
    case Hostile::SoftMaskGroup: {
        // Poppler draws only a group as a soft mask.
        const int group
            = objects.add(stream("/H Do",
                                 "/Type /XObject /Subtype /Form /BBox [0 0 1 1] /Group << /S "
                                 "/Transparency /CS /DeviceGray >> /Resources << "
                                     + formResources(forms) + " >>"));
        // The content only selects /M, so the page reaches the chain solely through the luminosity
        // soft mask's group.
        return onePage(objects, "612 792", objects.add(stream("/M gs")),
                       "/ExtGState << /M << /SMask << /S /Luminosity /G " + ref(group)
                           + " >> >> >>");
    }
    case Hostile::Type3Glyph: {
        // The glyph procedure declares its width with d0, then draws the chain found through the
        // font's own resources; showing the single a runs it.
        const int glyph = objects.add(stream("1000 0 d0 /H Do"));
        const QByteArray font = "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] "
                                "/FontMatrix [0.001 0 0 0.001 0 0] /CharProcs << /a "
            + ref(glyph)
            + " >> /Encoding << /Type /Encoding /Differences [97 /a] >> /FirstChar 97 "
              "/LastChar 97 /Widths [1000] /Resources << "
            + formResources(forms) + " >> >>";
        const int fontObject = objects.add(font);
        return onePage(objects, "612 792", objects.add(stream("BT /T3 12 Tf 72 72 Td (a) Tj ET")),
                       "/Font << /T3 " + ref(fontObject) + " >>");
    }
    case Hostile::HugeTextArray:
        // A TJ array of five million zero adjustments, 10 MB before deflation, comes ahead of one
        // string; this page draws no form.
        return onePage(objects, "612 792",
                       objects.add(deflated("BT /F1 1 Tf [" + QByteArray("0 ").repeated(5'000'000)
                                            + "(x)] TJ ET")),
                       helvetica);
    }
    return {};
}

} // namespace zelmora::Test::HeavyPages
