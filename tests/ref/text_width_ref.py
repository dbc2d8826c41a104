#!/usr/bin/python3
"""Reference values for tests/scripts/graph/text_width.do: the width that
`_length` reports for graph text, computed from the font files themselves.

With the extended graph text on, a text is measured with the graph
window's fonts at an em of 36 pixels (a superscript or subscript at 20):
each glyph advances by its advance width from the font's 'hmtx' table,
scaled to the em and rounded to a whole pixel as the graph window places
glyphs; the width in hundredths of the font size is the sum over 36 times
100, and `_length` reports it times 1.05 / 100. The fonts are those that
`fc-match` gives for the graph window's default faces ("Arial" for the
text, "Times New Roman" for krSerif, "Courier New" for krMono, with bold
and italic as asked; fonts-liberation2 gives all three) and for the faces
the do-file sets ("DejaVu Serif", and "DejaVu Sans" where the face named
is not installed; fonts-dejavu-core). The script reads their 'head'
(units per em), 'hhea', 'cmap' and 'hmtx' tables itself. Kerning is left
out: the measurement kerns, but the texts of the table hold no kerning
pair of these fonts, so that it changes nothing; a text with a pair would
show as a difference.

With UseConsoleFontLength on, or graphexttext off, the width is the
built-in estimate: the sum of the width table's entries over the
characters of the text (its {c} names expanded, other directives kept as
they stand).

    text_width_ref.py            rewrite the kept values
    text_width_ref.py --check    exit 1 when the kept values differ
"""
import os
import struct
import subprocess
import sys
from fractions import Fraction

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)
from _keep import keep  # noqa: E402

OUT = os.path.join(HERE, "..", "scripts", "graph", "text_width.values")

EM = 36
SMALL_EM = 20   # trunc(36 * 0.583)

# The estimate's table: widths in hundredths of the font size of the
# ASCII characters 32 to 126.
ASCII = [int(x) for x in """29 33 35 54 54 87 65 29 33 33 38 57 29 33 29 29 54 54 54 54 54 54 54 54
54 54 29 29 57 57 57 54 95 65 65 71 71 65 61 77 71 23 50 65 54 80 69 77 65 77 69 65 63 69 65 95 65 65
61 28 29 28 49 54 29 53 53 49 53 53 29 53 53 23 24 48 24 80 53 54 54 54 33 50 28 54 49 71 47 50 48 33
31 33 57""".split()]


class Font:
    def __init__(self, path):
        with open(path, "rb") as f:
            self.data = f.read()
        d = self.data
        version, count = struct.unpack(">IH", d[:6])
        if version not in (0x00010000, 0x74727565, 0x4F54544F):   # TrueType or CFF outlines
            raise SystemExit("%s: not an OpenType font" % path)
        self.tables = {}
        for k in range(count):
            tag, _, off, length = struct.unpack(">4sIII", d[12 + 16 * k:28 + 16 * k])
            self.tables[tag.decode("latin-1")] = (off, length)
        self.upem = struct.unpack(">H", self.table("head")[18:20])[0]
        metrics = struct.unpack(">H", self.table("hhea")[34:36])[0]
        hmtx = self.table("hmtx")
        self.advances = [struct.unpack(">H", hmtx[4 * i:4 * i + 2])[0] for i in range(metrics)]
        self.cmap = self.read_cmap()

    def table(self, tag):
        off, length = self.tables[tag]
        return self.data[off:off + length]

    def read_cmap(self):
        t = self.table("cmap")
        n = struct.unpack(">H", t[2:4])[0]
        subtables = {}
        for k in range(n):
            platform, encoding, off = struct.unpack(">HHI", t[4 + 8 * k:12 + 8 * k])
            subtables[(platform, encoding)] = off
        for key in ((3, 10), (0, 4), (3, 1), (0, 3)):
            if key not in subtables:
                continue
            off = subtables[key]
            fmt = struct.unpack(">H", t[off:off + 2])[0]
            if fmt == 4:
                return self.cmap4(t, off)
            if fmt == 12:
                return self.cmap12(t, off)
        raise SystemExit("no Unicode character map")

    @staticmethod
    def cmap4(t, off):
        segs = struct.unpack(">H", t[off + 6:off + 8])[0] // 2
        ends = struct.unpack(">%dH" % segs, t[off + 14:off + 14 + 2 * segs])
        p = off + 16 + 2 * segs
        starts = struct.unpack(">%dH" % segs, t[p:p + 2 * segs])
        deltas = struct.unpack(">%dh" % segs, t[p + 2 * segs:p + 4 * segs])
        ranges_at = p + 6 * segs
        ranges = struct.unpack(">%dH" % segs, t[p + 4 * segs:ranges_at])
        out = {}
        for i in range(segs):
            for c in range(starts[i], ends[i] + 1):
                if c == 0xFFFF:
                    continue
                if ranges[i] == 0:
                    g = (c + deltas[i]) & 0xFFFF
                else:
                    at = ranges_at - 2 * segs + 2 * i + ranges[i] + 2 * (c - starts[i])
                    g = struct.unpack(">H", t[at:at + 2])[0]
                    if g:
                        g = (g + deltas[i]) & 0xFFFF
                if g:
                    out[c] = g
        return out

    @staticmethod
    def cmap12(t, off):
        n = struct.unpack(">I", t[off + 12:off + 16])[0]
        out = {}
        for k in range(n):
            a, b, g = struct.unpack(">III", t[off + 16 + 12 * k:off + 28 + 12 * k])
            for c in range(a, b + 1):
                out[c] = g + c - a
        return out

    def pixels(self, text, em):
        """Whole pixels that the text advances at an em of em pixels."""
        total = 0
        for ch in text:
            g = self.cmap.get(ord(ch), 0)
            adv = self.advances[min(g, len(self.advances) - 1)]
            total += int(Fraction(adv * em, self.upem) + Fraction(1, 2))
        return total


FONTS = {}


def font(face, bold=False, italic=False):
    pattern = face + (":bold" if bold else "") + (":italic" if italic else "")
    if pattern not in FONTS:
        path = subprocess.run(["fc-match", "-f", "%{file}", pattern], check=True,
                              capture_output=True, text=True).stdout
        FONTS[pattern] = Font(path)
    return FONTS[pattern]


def measured(runs):
    """runs: (text, face, bold, italic, small) as the graph window draws
    them; the `_length` value."""
    px = sum(font(face, bold, italic).pixels(text, SMALL_EM if small else EM)
             for text, face, bold, italic, small in runs)
    return Fraction(px, 36) * 100 * Fraction(105, 10000)


def estimated(text):
    total = 0
    for ch in text:
        c = ord(ch)
        assert 32 <= c <= 126, "the table texts are ASCII"
        total += ASCII[c - 32]
    return Fraction(total) * Fraction(105, 10000)


SANS, SERIF, MONO = "Arial", "Times New Roman", "Courier New"


def cases():
    """The do-file's table, in its order."""
    return [
        measured([("Mean", SANS, False, False, False)]),                       # Mean
        measured([("Mean", SANS, True, False, False)]),                        # {bf:Mean}
        measured([("Mean", SANS, False, True, False)]),                        # {it:Mean}
        measured([("x", SANS, True, False, False), ("2", SANS, True, False, True)]),    # {bf:x{sup:2}}
        measured([("x", SANS, False, False, False), ("2", SANS, False, False, True)]),  # x{sup:2}
        measured([("H", SANS, False, False, False), ("2", SANS, False, False, True),
                  ("O", SANS, False, False, False)]),                          # H{sub:2}O
        measured([("Mean ", SANS, False, False, False), ("size", MONO, False, False, False)]),
        measured([("\u03b1", SANS, False, False, False)]),                      # {&alpha}
        measured([("caf\u00e9", SANS, False, False, False)]),                   # caf{c e'}
        Fraction(0),                                                           # empty
        measured([("size", SERIF, False, False, False)]),                      # {krSerif:size}
        measured([("size", SERIF, False, True, False)]),                       # {krSerif:{it:size}}
        estimated("Mean"),                                                     # console widths
        estimated("{bf:Mean}"),                                                # graphexttext off
        measured([("Mean", "DejaVu Serif", False, False, False)]),             # the window's face
        measured([("Mean", "DejaVu Sans", False, False, False)]),              # a face not installed
    ]


def main():
    values = ", ".join(repr(float(v)) for v in cases())
    text = ("* Generated by tests/ref/text_width_ref.py; do not edit.\n"
            "matrix ref_width = (%s)\n" % values)
    return keep(OUT, text, "the font files")


if __name__ == "__main__":
    sys.exit(main())
