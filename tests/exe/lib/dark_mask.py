"""Compares the dark pixels of two renderings of the same picture.

usage: dark_mask.py A.png B.png

Both pictures must have the same size. A pixel is dark when its luminance
is below 208; the pictures are cut into blocks of 16 x 16 pixels, and a
block is inked when it holds a dark pixel. A block inked in one picture is
matched when the other has ink in it or in a block next to it (renderers
place a hairline or a glyph a pixel or two apart). The renderings agree
when the unmatched blocks are at most 5 % of those inked in either, the
blocks whose shares of dark pixels differ by more than 0.35 (a solid fill
against a hatch) at most 5 % too, and the dark pixels of each picture are
at most half of it (a picture painted over is no match for one that is
not). Prints the figures; exit status 0
when they agree, 1 when not.
"""
import sys

from PIL import Image

BLOCK = 16
DARK = 208


def blocks(path):
    im = Image.open(path).convert("L")
    w, h = im.size
    px = im.load()
    inked, dark = {}, 0
    for y in range(h):
        for x in range(w):
            if px[x, y] < DARK:
                dark += 1
                k = (x // BLOCK, y // BLOCK)
                inked[k] = inked.get(k, 0) + 1
    return (w, h), inked, dark / float(w * h)


def denser(a, b):
    """Blocks whose share of dark pixels differs by more than 0.35."""
    return [k for k in set(a) | set(b) if abs(a.get(k, 0) - b.get(k, 0)) > 0.35 * BLOCK * BLOCK]


def unmatched(a, b):
    return [(x, y) for (x, y) in a
            if not any((x + i, y + j) in b for i in (-1, 0, 1) for j in (-1, 0, 1))]


def main():
    size_a, a, dark_a = blocks(sys.argv[1])
    size_b, b, dark_b = blocks(sys.argv[2])
    either = set(a) | set(b)
    n = float(max(1, len(either)))
    differ = (len(unmatched(a, b)) + len(unmatched(b, a))) / n
    dense = len(denser(a, b)) / n
    print("sizes %s %s, inked blocks %d %d, unmatched %.3f, denser %.3f, dark %.3f %.3f"
          % (size_a, size_b, len(a), len(b), differ, dense, dark_a, dark_b))
    ok = size_a == size_b and either and differ <= 0.05 and dense <= 0.05 and dark_a <= 0.5 and dark_b <= 0.5
    sys.exit(0 if ok else 1)


main()
