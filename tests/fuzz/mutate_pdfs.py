#!/usr/bin/env python3
"""Writes damaged copies of PDF files for pdf_fuzz.

usage: mutate_pdfs.py OUTPUT_FOLDER COPIES_PER_FILE PDF... [--seed N]

Each copy gets one kind of damage, named in its file name: flipped bytes, a truncation, a cut or
shifted cross-reference table, huge or degenerate page boxes, deeply nested graphics states or
arrays, or an appended outline thousands of levels deep. The same seed writes the same files.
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


def nest_streams(data, rng):
    """Wraps Flate content in thousands of saved graphics states, or in a huge string."""
    depth = rng.choice([5000, 50000])
    out = bytearray()
    position = 0
    for match in re.finditer(rb"stream\r?\n", data):
        if match.start() < position:
            continue
        end = data.find(b"endstream", match.end())
        if end < 0:
            break
        body = data[match.end():end]
        try:
            content = zlib.decompressobj().decompress(body)
        except zlib.error:
            continue
        if rng.random() < 0.5:
            content = b"q " * depth + content + b" Q" * depth
        else:
            content = b"BT /F1 1 Tf (" + b"W" * (depth * 4) + b") Tj ET " + content
        out += data[position:match.end()] + zlib.compress(content) + b"\n"
        position = end
    return bytes(out + data[position:])


def nest_arrays(data, rng):
    """Replaces a box with an array nested far deeper than any parser should follow."""
    depth = rng.choice([1000, 100000])
    nested = b"[" * depth + b"0" + b"]" * depth
    return re.sub(rb"/MediaBox\s*\[[^\]]*\]", lambda m: b"/MediaBox " + nested, data, count=1)


def deep_outline(data, rng):
    """Appends an update whose catalog has an outline that is one chain thousands deep."""
    start = data.rfind(b"startxref")
    if start < 0:
        return truncate(data, rng)
    previous = re.search(rb"\d+", data[start + 9:])
    sizes = re.findall(rb"/Size\s+(\d+)", data)
    levels = rng.choice([300, 20000])
    base = int(sizes[-1]) if sizes else 100000
    # A catalog in a compressed object stream hides its page tree: then one page of our own.
    pages = re.search(rb"/Pages\s+(\d+\s+\d+)\s+R", data)
    tree = pages.group(1) if pages else b"%d 0" % (base + 2 + levels)
    objects = [b"<< /Type /Catalog /Pages " + tree + b" R /Outlines %d 0 R >>" % (base + 1),
               b"<< /Type /Outlines /First %d 0 R /Last %d 0 R /Count %d >>"
               % (base + 2, base + 2, levels)]
    for level in range(levels):
        number = base + 2 + level
        item = b"<< /Title (Level %d) /Parent %d 0 R" % (level + 1, number - 1)
        if level + 1 < levels:
            item += b" /First %d 0 R /Last %d 0 R /Count %d" % (number + 1, number + 1,
                                                               levels - level - 1)
        objects.append(item + b" >>")
    if not pages:
        objects.append(b"<< /Type /Pages /Kids [%d 0 R] /Count 1 >>" % (base + 3 + levels))
        objects.append(b"<< /Type /Page /Parent %d 0 R /MediaBox [0 0 612 792] >>"
                       % (base + 2 + levels))
    out = bytearray(data if data.endswith(b"\n") else data + b"\n")
    offsets = []
    for index, body in enumerate(objects):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % (base + index) + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n%d %d\n" % (base, len(objects))
    out += b"".join(b"%010d 00000 n \n" % offset for offset in offsets)
    out += (b"trailer\n<< /Size %d /Root %d 0 R /Prev %s >>\nstartxref\n%d\n%%%%EOF\n"
            % (base + len(objects), base, previous.group(0) if previous else b"0", xref))
    return bytes(out)


MUTATIONS = [flip_bytes, truncate, cut_xref, huge_boxes, nest_streams, nest_arrays, deep_outline]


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
