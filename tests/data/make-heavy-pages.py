#!/usr/bin/python3
"""Makes the heavy pages that real tools write, and hostile pages, for the hostile benchmark.

    /usr/bin/python3 tests/data/make-heavy-pages.py FOLDER

Needs matplotlib for /usr/bin/python3 (Debian's python3-matplotlib) and R's Rscript (r-base-core).
The files run to megabytes and are not kept in the repository; the tests make pages of the same
shapes at test time (tests/support/heavypages.cpp).

Real pages, each one page:
  scatter200000.pdf, scatter300000.pdf  matplotlib scatter(x, y, s=1): one marker form drawn at
                                        each point after a cm, Type 3 fonts for the title and ticks
  dots200000.pdf, dots300000.pdf        matplotlib plot(x, y, '.'): the same shape
  line2000000.pdf                       matplotlib plot(x, y) of 2M points (matplotlib simplifies
                                        the path) and polyline2000000.pdf, a random walk of 2M points
                                        unsimplified, as R draws one
  rplot1000000.pdf                      R plot(x, y, pch = "."): a rectangle filled at each point
  map60000.pdf, map20000.pdf            an A0 map of labels at 3 pt (matplotlib text, Type 3 font)
  mosaic20000.pdf                       an A3 page of 20,000 distinct 4 x 4 images (figimage)
  mosaic5000.pdf                        the same with 5,000 images
  hatch-bars2000.pdf                    matplotlib bar() of 2,000 bars hatched 'xxxx////': tiling
                                        patterns of 72 pt cells
  hatch-contour.pdf                     matplotlib contourf() of 12 levels, each hatched
  hatch-map20000.pdf                    an A0 map of 20,000 small polygons hatched four ways

Hostile pages, each making Poppler draw three million forms where a reading of the page other
than Poppler's finds nothing (as tests/support/heavypages.cpp): hostile-lying-node-count.pdf,
hostile-real-root-count.pdf, hostile-single-state.pdf, hostile-image-end.pdf,
hostile-soft-mask.pdf, hostile-type3.pdf; hostile-huge-tj.pdf shows a TJ array of 40 million
numbers.

Pages whose cost is pixels, which Poppler draws for minutes where nothing in their content is
hidden: pixel-fills.pdf (200,000 fills of the whole page), pixel-shading.pdf (2,000 function
shadings of the whole page), pixel-tiling.pdf (200 fills of the page with a tiling pattern of cells
0.1 pt apart, 48 million cells each, which the count refuses) and pixel-image-bomb.pdf (an image of
40,000 x 40,000 grey pixels, 1.5 MB deflated, drawn 20 times).
"""

import os
import subprocess
import sys
import zlib

import matplotlib

matplotlib.use("pdf")
import matplotlib.patches  # noqa: E402
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402


def scatter(path, points, dots):
    rng = np.random.default_rng(1)
    x, y = rng.random(points), rng.random(points)
    fig, ax = plt.subplots()
    if dots:
        ax.plot(x, y, ".")
    else:
        ax.scatter(x, y, s=1)
    ax.set_title("%s %d" % ("Dots" if dots else "Scatter", points))
    fig.savefig(path)
    plt.close(fig)


def line(path, points):
    rng = np.random.default_rng(2)
    fig, ax = plt.subplots()
    ax.plot(np.arange(points), np.cumsum(rng.standard_normal(points)))
    ax.set_title("Line %d" % points)
    fig.savefig(path)
    plt.close(fig)


def label_map(path, labels):
    rng = np.random.default_rng(3)
    fig = plt.figure(figsize=(46.8, 33.1))
    ax = fig.add_axes([0, 0, 1, 1])
    ax.set_axis_off()
    x, y = rng.random(labels), rng.random(labels)
    for index in range(labels):
        ax.text(x[index], y[index], "Place %d" % index, fontsize=3)
    fig.savefig(path)
    plt.close(fig)


def mosaic(path, images):
    fig = plt.figure(figsize=(11.69, 16.54), dpi=72)
    for index in range(images):
        pixels = ((np.arange(48).reshape(4, 4, 3) * 13 + index * 7) % 256).astype(np.uint8)
        fig.figimage(pixels, xo=8 + (index % 200) * 4, yo=8 + (index // 200) * 4)
    fig.savefig(path, dpi=72)
    plt.close(fig)


def r_plot(path, points):
    script = ('set.seed(1); n <- %d; pdf("%s"); plot(runif(n), runif(n), pch = ".", '
              'main = "R plot"); invisible(dev.off())' % (points, path))
    subprocess.run(["Rscript", "-e", script], check=True)


class Pdf:
    def __init__(self):
        self.bodies = []

    def reserve(self):
        self.bodies.append(None)
        return len(self.bodies)

    def add(self, body):
        self.bodies.append(body)
        return len(self.bodies)

    def set(self, number, body):
        self.bodies[number - 1] = body

    def write(self, path, catalog):
        out = bytearray(b"%PDF-1.7\n")
        offsets = []
        for number, body in enumerate(self.bodies, 1):
            offsets.append(len(out))
            out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
        xref = len(out)
        out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(offsets) + 1)
        out += b"".join(b"%010d 00000 n \n" % offset for offset in offsets)
        out += b"trailer\n<< /Size %d /Root %d 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (
            len(offsets) + 1, catalog, xref)
        with open(path, "wb") as file:
            file.write(out)


def stream(data, dictionary=b""):
    return b"<< /Length %d %s >>\nstream\n" % (len(data), dictionary) + data + b"\nendstream"


def deflated(data, dictionary=b""):
    return stream(zlib.compress(data, 9), b"/Filter /FlateDecode " + dictionary)


def ref(number):
    return b"%d 0 R" % number


FORM = b"/Type /XObject /Subtype /Form /BBox [0 0 1 1]"


def forms_of_forms(pdf):
    """A form drawing 3,000 times a form that draws an empty form 1,000 times."""
    empty = pdf.add(stream(b"", FORM))
    middle = pdf.add(deflated(b"/E Do " * 1000,
                              FORM + b" /Resources << /XObject << /E %s >> >>" % ref(empty)))
    return pdf.add(deflated(b"/M Do " * 3000,
                            FORM + b" /Resources << /XObject << /M %s >> >>" % ref(middle)))


def one_page(pdf, path, content, resources=b"", entries=b"", count=b"1"):
    pages = pdf.reserve()
    page = pdf.add(b"<< /Type /Page /Parent %s /MediaBox [0 0 612 792] /Resources << %s >> "
                   b"/Contents %s %s >>" % (ref(pages), resources, ref(pdf.add(content)), entries))
    pdf.set(pages, b"<< /Type /Pages /Kids [%s] /Count %s >>" % (ref(page), count))
    pdf.write(path, pdf.add(b"<< /Type /Catalog /Pages %s >>" % ref(pages)))


def hostile(folder):
    def forms(pdf):
        return b"/XObject << /H %s >>" % ref(forms_of_forms(pdf))

    pdf = Pdf()
    resources = forms(pdf)
    pages, node = pdf.reserve(), pdf.reserve()
    first = pdf.add(b"<< /Type /Page /Parent %s /MediaBox [0 0 612 792] /Resources << %s >> "
                    b"/Contents %s >>" % (ref(node), resources, ref(pdf.add(stream(b"/H Do")))))
    second = pdf.add(b"<< /Type /Page /Parent %s /MediaBox [0 0 612 792] /Contents %s >>"
                     % (ref(pages), ref(pdf.add(stream(b"")))))
    pdf.set(node, b"<< /Type /Pages /Parent %s /Kids [%s] /Count 0 >>" % (ref(pages), ref(first)))
    pdf.set(pages, b"<< /Type /Pages /Kids [%s %s] /Count 2 >>" % (ref(node), ref(second)))
    pdf.write(os.path.join(folder, "hostile-lying-node-count.pdf"),
              pdf.add(b"<< /Type /Catalog /Pages %s >>" % ref(pages)))

    pdf = Pdf()
    one_page(pdf, os.path.join(folder, "hostile-real-root-count.pdf"), stream(b"/H Do"),
             forms(pdf), count=b"1.0")

    pdf = Pdf()
    work = pdf.add(stream(b"/H Do", FORM + b" /Resources << %s >>" % forms(pdf)))
    annotation = pdf.add(b"<< /Type /Annot /Subtype /Square /Rect [72 72 144 144] "
                         b"/AP << /N << /On %s >> >> >>" % ref(work))
    one_page(pdf, os.path.join(folder, "hostile-single-state.pdf"), stream(b""),
             entries=b"/Annots [%s]" % ref(annotation))

    pdf = Pdf()
    one_page(pdf, os.path.join(folder, "hostile-image-end.pdf"),
             stream(b"BI /W 1 /H 1 /CS /G /BPC 8 ID xEI /H Do"), forms(pdf))

    pdf = Pdf()
    group = pdf.add(stream(b"/H Do", FORM + b" /Group << /S /Transparency /CS /DeviceGray >> "
                           b"/Resources << %s >>" % forms(pdf)))
    one_page(pdf, os.path.join(folder, "hostile-soft-mask.pdf"), stream(b"/M gs"),
             b"/ExtGState << /M << /SMask << /S /Luminosity /G %s >> >> >>" % ref(group))

    pdf = Pdf()
    glyph = pdf.add(stream(b"1000 0 d0 /H Do"))
    font = pdf.add(b"<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] "
                   b"/FontMatrix [0.001 0 0 0.001 0 0] /CharProcs << /a %s >> "
                   b"/Encoding << /Type /Encoding /Differences [97 /a] >> /FirstChar 97 "
                   b"/LastChar 97 /Widths [1000] /Resources << %s >> >>" % (ref(glyph), forms(pdf)))
    one_page(pdf, os.path.join(folder, "hostile-type3.pdf"),
             stream(b"BT /T3 12 Tf 72 72 Td (a) Tj ET"), b"/Font << /T3 %s >>" % ref(font))

    pdf = Pdf()
    one_page(pdf, os.path.join(folder, "hostile-huge-tj.pdf"),
             deflated(b"BT /F1 1 Tf [" + b"0 " * 40_000_000 + b"(x)] TJ ET"),
             b"/Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >>")


def pixel_pages(folder):
    pdf = Pdf()
    one_page(pdf, os.path.join(folder, "pixel-fills.pdf"),
             deflated(b"0 0 612 792 re f\n" * 200_000))

    pdf = Pdf()
    body = b"{ 2 copy mul 1000 mul sin 3 1 roll add 1000 mul cos 1 index abs }"
    function = pdf.add(b"<< /FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1] /Length %d >>"
                       b"\nstream\n" % len(body) + body + b"\nendstream")
    shading = pdf.add(b"<< /ShadingType 1 /ColorSpace /DeviceRGB /Domain [0 1 0 1] "
                      b"/Matrix [612 0 0 792 0 0] /Function %s >>" % ref(function))
    one_page(pdf, os.path.join(folder, "pixel-shading.pdf"), stream(b"/S sh\n" * 2000),
             b"/Shading << /S %s >>" % ref(shading))

    pdf = Pdf()
    cell = pdf.add(stream(b"0 0 0.05 0.05 re f", b"/PatternType 1 /PaintType 1 /TilingType 1 "
                          b"/BBox [0 0 0.1 0.1] /XStep 0.1 /YStep 0.1 /Resources << >>"))
    one_page(pdf, os.path.join(folder, "pixel-tiling.pdf"),
             stream(b"/Pattern cs /P scn 0 0 612 792 re f\n" * 200),
             b"/Pattern << /P %s >>" % ref(cell))

    pdf = Pdf()
    side = 40_000
    image = pdf.add(stream(zlib.compress(bytes(side * side), 9),
                           b"/Type /XObject /Subtype /Image /Width %d /Height %d "
                           b"/ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /FlateDecode"
                           % (side, side)))
    one_page(pdf, os.path.join(folder, "pixel-image-bomb.pdf"),
             stream(b"q 612 0 0 792 0 0 cm /I Do Q\n" * 20), b"/XObject << /I %s >>" % ref(image))


def hatches(folder):
    rng = np.random.default_rng(1)
    fig, ax = plt.subplots(figsize=(11.7, 8.3))
    ax.bar(np.arange(2000), rng.random(2000), hatch="xxxx////", edgecolor="k", fill=False,
           linewidth=0.1)
    fig.savefig(os.path.join(folder, "hatch-bars2000.pdf"))
    plt.close(fig)

    x, y = np.meshgrid(np.linspace(-3, 3, 400), np.linspace(-3, 3, 400))
    fig, ax = plt.subplots(figsize=(16.5, 11.7))
    ax.contourf(x, y, np.sin(x * 3) * np.cos(y * 2), levels=12, cmap="gray", alpha=0.3,
                hatches=[".", "..", "...", "....", "/", "//", "\\\\", "x", "o", "O", "*", "+"])
    fig.savefig(os.path.join(folder, "hatch-contour.pdf"))
    plt.close(fig)

    fig, ax = plt.subplots(figsize=(33.1, 46.8))
    for index in range(20_000):
        corner = rng.random(2) * 100
        ax.add_patch(matplotlib.patches.Polygon(corner + rng.random((6, 2)) * 1.5,
                                                hatch=["/", "\\\\", "x", "..."][index % 4],
                                                fill=False, lw=0.1))
    ax.set_xlim(0, 101)
    ax.set_ylim(0, 101)
    fig.savefig(os.path.join(folder, "hatch-map20000.pdf"))
    plt.close(fig)


def polyline(path, points):
    rng = np.random.default_rng(4)
    xs = 72 + 468 * np.arange(points) / points
    ys = np.clip(400 + np.cumsum(rng.random(points) * 2 - 1), 72, 720)
    content = b"0.5 w 72 400 m\n" + b"".join(b"%.2f %.2f l\n" % (x, y) for x, y in zip(xs, ys))
    pdf = Pdf()
    one_page(pdf, path, deflated(content + b"S\n"))


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for points in (200_000, 300_000):
        scatter(os.path.join(folder, "scatter%d.pdf" % points), points, False)
        scatter(os.path.join(folder, "dots%d.pdf" % points), points, True)
    line(os.path.join(folder, "line2000000.pdf"), 2_000_000)
    polyline(os.path.join(folder, "polyline2000000.pdf"), 2_000_000)
    r_plot(os.path.join(folder, "rplot1000000.pdf"), 1_000_000)
    for labels in (20_000, 60_000):
        label_map(os.path.join(folder, "map%d.pdf" % labels), labels)
    for images in (5_000, 20_000):
        mosaic(os.path.join(folder, "mosaic%d.pdf" % images), images)
    hatches(folder)
    hostile(folder)
    pixel_pages(folder)


if __name__ == "__main__":
    main()
