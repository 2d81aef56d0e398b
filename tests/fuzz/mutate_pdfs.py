#!/usr/bin/env python3
"""Writes damaged copies of PDF files for pdf_fuzz.

usage: mutate_pdfs.py OUTPUT_FOLDER COPIES_PER_FILE PDF... [--seed N]

Each copy gets one kind of damage, named in its file name: flipped bytes, a truncation, a cut or
shifted cross-reference table, huge or degenerate page boxes, deeply nested graphics states or
arrays, an appended outline thousands of levels deep, a page whose content array lists one stream
thousands of times, a multi-line text field whose default appearance (its own, or the form's with
appearances to be made) asks for an absurd font size, 100,000 text fields, or a first page drawn
through form XObjects: millions of uses of one small form, forms nested many levels deep, tens
of thousands of small forms of text, or millions of uses of a form after an inline image whose
data runs into its EI; or a first page showing a TJ array of forty million numbers. The same seed
writes the same files.
"""

import argparse
import random
import re
import zlib
from pathlib import Path

HUGE_BOXES = [b"[0 0 0 0]", b"[0 0 1 1000000000]", b"[0 0 200000 200000]",
              b"[100 100 -100 -100]", b"[0 0 1e308 1e308]", b"[-2147483648 0 2147483647 10]",
              b"[0 0 nan 10]"]


def flip_bytes(data, rng):
    data = bytearray(data)
    for _ in range(rng.randint(1, 64)):
        position = rng.randrange(len(data))
        data[position] ^= 1 << rng.randrange(8)
    return bytes(data)


def truncate(data, rng):
    return data[:rng.randrange(1, len(data))]


def cut_xref(data, rng):
    start = data.rfind(b"startxref")
    if start < 0:
        return truncate(data, rng)
    if rng.random() < 0.5:
        return data[:start] + b"startxref\n" + str(rng.randrange(len(data))).encode() + b"\n%%EOF\n"
    xref = data.rfind(b"xref", 0, start)
    return data[:max(xref, 0)] + data[start:]


def huge_boxes(data, rng):
    pattern = re.compile(rb"/(MediaBox|CropBox)\s*\[[^\]]*\]")
    return pattern.sub(lambda m: b"/" + m.group(1) + b" " + rng.choice(HUGE_BOXES), data)


def append_update(data, objects, root=None):
    """Appends an incremental update that defines or redefines the numbered objects, so that the
    rest of the file keeps its offsets. Returns None when the file has no trailer to follow."""
    start = data.rfind(b"startxref")
    previous = re.search(rb"\d+", data[start + 9:]) if start >= 0 else None
    roots = re.findall(rb"/Root\s+(\d+)\s+\d+\s+R", data)
    sizes = re.findall(rb"/Size\s+(\d+)", data)
    if not previous or not (root or roots) or not sizes:
        return None
    size = max([int(sizes[-1])] + [number + 1 for number in objects])
    out = bytearray(data if data.endswith(b"\n") else data + b"\n")
    xref = b""
    for number in sorted(objects):
        xref += b"%d 1\n%010d 00000 n \n" % (number, len(out))
        out += b"%d 0 obj\n" % number + objects[number] + b"\nendobj\n"
    infos = re.findall(rb"/Info\s+\d+\s+\d+\s+R", data)
    offset = len(out)
    out += b"xref\n" + xref
    out += (b"trailer\n<< /Size %d /Root %d 0 R %s /Prev %s >>\nstartxref\n%d\n%%%%EOF\n"
            % (size, root or int(roots[-1]), infos[-1] if infos else b"", previous.group(0),
               offset))
    return bytes(out)


def nest_streams(data, rng):
    """Redefines the page contents: thousands of saved graphics states, or a huge string."""
    depth = rng.choice([5000, 50000])
    objects = {}
    pattern = rb"(\d+)\s+0\s+obj\s*<<([^<>]*/FlateDecode[^<>]*)>>\s*stream\r?\n"
    for match in re.finditer(pattern, data):
        if b"/Type" in match.group(2) or b"/Subtype" in match.group(2):
            continue
        end = data.find(b"endstream", match.end())
        try:
            content = zlib.decompressobj().decompress(data[match.end():end])
        except zlib.error:
            continue
        if rng.random() < 0.5:
            content = b"q " * depth + content + b" Q" * depth
        else:
            content = b"BT /F1 1 Tf (" + b"W" * (depth * 4) + b") Tj ET " + content
        packed = zlib.compress(content)
        objects[int(match.group(1))] = (b"<< /Length %d /Filter /FlateDecode >>\nstream\n"
                                        % len(packed) + packed + b"\nendstream")
    return append_update(data, objects) or truncate(data, rng)


def nest_arrays(data, rng):
    """Replaces a box with an array nested far deeper than any parser should follow."""
    depth = rng.choice([1000, 100000])
    nested = b"[" * depth + b"0" + b"]" * depth
    return re.sub(rb"/MediaBox\s*\[[^\]]*\]", lambda m: b"/MediaBox " + nested, data, count=1)


def deep_outline(data, rng):
    """Appends an update whose catalog has an outline that is one chain thousands deep."""
    sizes = re.findall(rb"/Size\s+(\d+)", data)
    levels = rng.choice([300, 20000])
    base = int(sizes[-1]) if sizes else 100000
    # A catalog in a compressed object stream hides its page tree: then one page of our own.
    pages = re.search(rb"/Pages\s+(\d+\s+\d+)\s+R", data)
    tree = pages.group(1) if pages else b"%d 0" % (base + 2 + levels)
    objects = {base: b"<< /Type /Catalog /Pages " + tree + b" R /Outlines %d 0 R >>" % (base + 1),
               base + 1: b"<< /Type /Outlines /First %d 0 R /Last %d 0 R /Count %d >>"
               % (base + 2, base + 2, levels)}
    for level in range(levels):
        number = base + 2 + level
        item = b"<< /Title (Level %d) /Parent %d 0 R" % (level + 1, number - 1)
        if level + 1 < levels:
            item += b" /First %d 0 R /Last %d 0 R /Count %d" % (number + 1, number + 1,
                                                               levels - level - 1)
        objects[number] = item + b" >>"
    if not pages:
        objects[base + 2 + levels] = b"<< /Type /Pages /Kids [%d 0 R] /Count 1 >>" % (
            base + 3 + levels)
        objects[base + 3 + levels] = (b"<< /Type /Page /Parent %d 0 R /MediaBox [0 0 612 792] >>"
                                      % (base + 2 + levels))
    return append_update(data, objects, root=base) or truncate(data, rng)


def repeat_contents(data, rng):
    """Points the first page's /Contents at an array that lists its content stream over and
    over."""
    match = re.search(rb"/Contents\s+(\d+)\s+0\s+R", data)
    if not match:
        return truncate(data, rng)
    sizes = re.findall(rb"/Size\s+(\d+)", data)
    number = int(sizes[-1]) if sizes else 100000
    repeats = rng.choice([10000, 100000])
    pattern = rb"(\d+)\s+0\s+obj\s*(<<(?:(?!endobj).)*?/Contents\s+" + match.group(1) + rb"\s+0\s+R)"
    page = re.search(pattern, data, re.S)
    if not page:
        return truncate(data, rng)
    end = data.find(b"endobj", page.end())
    dictionary = data[page.start(2):end].strip()
    # Contents that are an array already: their first stream.
    stream = match.group(1)
    listed = re.search(rb"\b" + stream + rb"\s+0\s+obj\s*\[\s*(\d+)\s+0\s+R", data)
    if listed:
        stream = listed.group(1)
    dictionary = dictionary.replace(match.group(0), b"/Contents %d 0 R" % number, 1)
    objects = {int(page.group(1)): dictionary,
               number: b"[" + (stream + b" 0 R ") * repeats + b"]"}
    return append_update(data, objects) or truncate(data, rng)


def flate_stream(content, dictionary=b""):
    packed = zlib.compress(content)
    return (b"<< /Length %d /Filter /FlateDecode %s>>\nstream\n" % (len(packed), dictionary)
            + packed + b"\nendstream")


def replace_first_page(data, rng, content, page_forms, forms):
    """Replaces the first page by one whose content draws the form XObjects named in page_forms,
    with Helvetica as /F1; forms lists each form as (name, content, names of the forms it
    draws)."""
    page = re.search(rb"(\d+)\s+0\s+obj\s*<<(?:(?!endobj).)*?/Type\s*/Page\b", data, re.S)
    parent = re.search(rb"/Parent\s+(\d+)\s+0\s+R", data[page.end():] if page else b"")
    sizes = re.findall(rb"/Size\s+(\d+)", data)
    if not page or not parent or not sizes:
        return truncate(data, rng)
    base = int(sizes[-1])
    numbers = {name: base + 2 + index for index, (name, _, _) in enumerate(forms)}
    box = b"/Type /XObject /Subtype /Form /BBox [0 0 612 792] "

    def resources(names):
        listed = b" ".join(b"/%s %d 0 R" % (name, numbers[name]) for name in names)
        return b"/Resources << /Font << /F1 %d 0 R >> /XObject << %s >> >> " % (base, listed)

    objects = {base: b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica"
                     b" /Encoding /WinAnsiEncoding >>",
               base + 1: flate_stream(content),
               int(page.group(1)): b"<< /Type /Page /Parent %s 0 R /MediaBox [0 0 612 792] %s"
                                   b"/Contents %d 0 R >>"
                                   % (parent.group(1), resources(page_forms), base + 1)}
    for name, form, drawn in forms:
        objects[numbers[name]] = flate_stream(form, box + resources(drawn))
    return append_update(data, objects) or truncate(data, rng)


def call_forms(data, rng):
    """A first page that draws one form of two operators millions of times."""
    uses = rng.choice([300000, 3000000])
    return replace_first_page(data, rng, b"/F0 Do\n" * uses, [b"F0"],
                              [(b"F0", b"0 0 1 1 re f", [])])


def nest_forms(data, rng):
    """A first page that draws a chain of forms, each drawing the next ten times."""
    depth = rng.choice([8, 9])
    chain = [(b"N%d" % level, b"/N%d Do\n" % (level + 1) * 10, [b"N%d" % (level + 1)])
             for level in range(depth - 1)]
    chain.append((b"N%d" % (depth - 1), b"0 0 1 1 re f\n" * 10, []))
    return replace_first_page(data, rng, b"/N0 Do\n", [b"N0"], chain)


def many_forms(data, rng):
    """A first page that draws tens of thousands of small forms, each with a word of text."""
    count = rng.choice([20000, 60000])
    names = [b"W%d" % index for index in range(count)]
    forms = [(name, b"BT /F1 4 Tf %d %d Td (word%d) Tj ET"
              % (20 + index % 100 * 5, 770 - index // 100 % 150 * 5, index), [])
             for index, name in enumerate(names)]
    content = b"".join(b"/%s Do\n" % name for name in names)
    return replace_first_page(data, rng, content, names, forms)


def image_end(data, rng):
    """A first page whose forms follow an inline image whose data runs into its EI."""
    return replace_first_page(data, rng, b"BI /W 1 /H 1 /CS /G /BPC 8 ID xEI\n"
                              + b"/F0 Do\n" * 3000000, [b"F0"], [(b"F0", b"0 0 1 1 re f", [])])


def huge_text_array(data, rng):
    """A first page that shows a TJ array of forty million numbers."""
    return replace_first_page(data, rng, b"BT /F1 1 Tf [" + b"0 " * 40000000 + b"(x)] TJ ET",
                              [], [])


def with_form(data, rng, fields, form_entries=b""):
    """Appends an update that gives the first page the widgets `fields` (each written as an
    object of its own) and the catalog a form of them, with `form_entries` in its dictionary."""
    page = re.search(rb"(\d+)\s+0\s+obj\s*<<(?:(?!endobj).)*?/Type\s*/Page\b", data, re.S)
    roots = re.findall(rb"/Root\s+(\d+)\s+\d+\s+R", data)
    sizes = re.findall(rb"/Size\s+(\d+)", data)
    if not page or not roots or not sizes:
        return truncate(data, rng)
    first = int(sizes[-1])
    numbers = range(first, first + len(fields))
    references = b" ".join(b"%d 0 R" % number for number in numbers)
    end = data.find(b"endobj", page.end())
    dictionary = data[page.start():end].split(b"obj", 1)[1].strip()
    dictionary = re.sub(rb"/Annots\s*(\[[^\]]*\]|\d+\s+\d+\s+R)", b"", dictionary)
    dictionary = dictionary[:-2] + b" /Annots [" + references + b"] >>"
    catalog = re.search(rb"\b" + roots[-1] + rb"\s+0\s+obj\s*(<<.*?)endobj", data, re.S)
    if not catalog:
        return truncate(data, rng)
    root = re.sub(rb"/AcroForm\s*(<<[^>]*>>|\d+\s+\d+\s+R)", b"", catalog.group(1).strip())
    root = root[:-2] + b" /AcroForm << /Fields [" + references + b"] " + form_entries + b" >> >>"
    objects = {int(page.group(1)): dictionary, int(roots[-1]): root}
    objects.update(zip(numbers, fields))
    return append_update(data, objects) or truncate(data, rng)


def absurd_field(data, rng):
    """Adds to the first page a multi-line text field whose font size no layout can use."""
    size = rng.choice([b"-1e30", b"1e30", b"-1"])
    return with_form(data, rng, [b"<< /Type /Annot /Subtype /Widget /FT /Tx /Ff 4096 /T (notes) /F 4"
                                 b" /Rect [72 400 300 700] /DA (/Nofont " + size + b" Tf 1 2 3 rg)"
                                 b" /V (" + b"Some words on many lines " * 40 + b") >>"])


def inherited_absurd_field(data, rng):
    """Adds to the first page a multi-line text field that inherits from the form a default
    appearance whose font size no layout can use, in a form whose appearances are to be made."""
    size = rng.choice([b"-1e27", b"1e30"])
    return with_form(data, rng, [b"<< /Type /Annot /Subtype /Widget /FT /Tx /Ff 4096 /T (notes) /F 4"
                                 b" /Rect [72 400 300 700]"
                                 b" /V (" + b"Some words on many lines " * 40 + b") >>"],
                     b"/NeedAppearances true /DA (/Nofont " + size + b" Tf 1 2 3 rg)")


def many_fields(data, rng):
    """Adds to the first page 100,000 small text fields: a form larger than any real one."""
    fields = []
    for index in range(100000):
        x = 20 + index % 20 * 28
        y = 20 + index // 20 % 70 * 10
        fields.append(b"<< /Type /Annot /Subtype /Widget /FT /Tx /T (f%d) /F 4 /Rect [%d %d %d %d]"
                      b" /DA (/Helv 6 Tf 0 g) /V (v%d) >>" % (index, x, y, x + 26, y + 9, index))
    return with_form(data, rng, fields)


MUTATIONS = [flip_bytes, truncate, cut_xref, huge_boxes, nest_streams, nest_arrays, deep_outline,
             repeat_contents, absurd_field, inherited_absurd_field, many_fields, call_forms,
             nest_forms, many_forms, image_end, huge_text_array]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("output")
    parser.add_argument("copies", type=int)
    parser.add_argument("pdfs", nargs="+")
    parser.add_argument("--seed", type=int, default=16)
    arguments = parser.parse_args()

    rng = random.Random(arguments.seed)
    output = Path(arguments.output)
    output.mkdir(parents=True, exist_ok=True)
    for source in arguments.pdfs:
        data = Path(source).read_bytes()
        for copy in range(arguments.copies):
            mutation = MUTATIONS[copy % len(MUTATIONS)]
            name = "%s-%03d-%s.pdf" % (Path(source).stem, copy, mutation.__name__)
            (output / name).write_bytes(mutation(data, rng))


if __name__ == "__main__":
    main()
