#!/usr/bin/env bash
# Table cells laid out by _pdf_add_table(), read back with poppler
# (pdfimages, pdftotext -bbox) and python3 (the page content streams):
# a row holding an image taller than the space left on the page moves to
# the next page (also for an image in the next row of a nested table, at
# the top and inside a cut row), one that fits stays; a nested table is
# placed by its cell's alignment against the parent's average column
# width, kept inside its cell; and the cells covered by a span draw the
# borders their switches keep with the document's line settings.
source "$(dirname "$0")/lib/common.sh" "$1"
for tool in pdfinfo pdftotext pdfimages python3; do
  command -v "$tool" > /dev/null || { echo "skipped: $tool missing"; exit 77; }
done

# A plain black image of 50 x 300 pixels (drawn 50 x 300 points).
python3 "$(dirname "$0")/lib/black_png.py" tall.png 50 300

cat > job.do <<'EOF'
kavu
// Row 2 holds the 300-point image beside a text; from y = 600 only about
// 186 points are left for it, from y = 300 enough.
for (k = 1; k <= 2; k++) {
    h = _pdf_new()
    t = _pdf_table_new(2, 2)
    _pdf_table_set_cell_string(t, 1, 1, "before")
    _pdf_table_set_cell_image(t, 2, 1, "tall.png")
    _pdf_table_set_cell_string(t, 2, 2, "beside")
    _pdf_moveto(h, 36, k == 1 ? 600 : 300)
    _pdf_add_table(h, t)
    _pdf_save(h, k == 1 ? "imgmoves.pdf" : "imgstays.pdf")
    _pdf_close(h)
}
// The image in the first row of a nested table.
h = _pdf_new()
n = _pdf_table_new(1, 1)
_pdf_table_set_cell_image(n, 1, 1, "tall.png")
o = _pdf_table_new(2, 2)
_pdf_table_set_cell_string(o, 1, 1, "before")
_pdf_table_set_cell_table(o, 2, 1, n)
_pdf_table_set_cell_string(o, 2, 2, "beside")
_pdf_moveto(h, 36, 600)
_pdf_add_table(h, o)
_pdf_save(h, "imgnested.pdf")
_pdf_close(h)
// A cut row holding a nested table: 15 text rows fit on page 1, the
// image row after them (a text beside the image) does not.
h = _pdf_new()
n = _pdf_table_new(16, 2)
for (i = 1; i <= 15; i++) _pdf_table_set_cell_string(n, i, 1, sprintf("n%g", i))
_pdf_table_set_cell_image(n, 16, 1, "tall.png")
_pdf_table_set_cell_string(n, 16, 2, "side")
o = _pdf_table_new(1, 2)
_pdf_table_set_cell_table(o, 1, 1, n)
_pdf_table_set_cell_string(o, 1, 2, "outer")
_pdf_moveto(h, 36, 400)
_pdf_add_table(h, o)
_pdf_save(h, "imgcut.pdf")
_pdf_close(h)

// Nested tables in a 1 x 4 table on A4 (523.276 points wide): centred in
// a cell spanning two columns; right-aligned with equal columns; right-
// aligned in a column narrower than the average; centred in a column
// wider than the average.
h = _pdf_new()
words = ("nestA", "nestB", "nestC", "nestD")
cols = (1, 3, 1, 1)
aligns = ("center", "right", "right", "center")
fracs = (0.3, 0.5, 0.5, 0.25)
for (k = 1; k <= 4; k++) {
    n = _pdf_table_new(1, 1)
    _pdf_table_set_cell_string(n, 1, 1, words[k])
    _pdf_table_set_widthpercent(n, fracs[k])
    o = _pdf_table_new(1, 4)
    if (k == 1) _pdf_table_set_cell_colspan(o, 1, 1, 2)
    if (k == 3) _pdf_table_set_columnwidths(o, (0.2, 0.3, 0.3, 0.2))
    if (k == 4) _pdf_table_set_columnwidths(o, (0.4, 0.2, 0.2, 0.2))
    _pdf_table_set_cell_halignment(o, 1, cols[k], aligns[k])
    _pdf_table_set_cell_table(o, 1, cols[k], n)
    _pdf_add_table(h, o)
}
_pdf_save(h, "nestoffset.pdf")
_pdf_close(h)

// A 3 x 2 table with thick red borders whose first column is one span.
h = _pdf_new()
t = _pdf_table_new(3, 2)
_pdf_table_set_borderwidth(t, "all", 3)
_pdf_table_set_bordercolor(t, "all", 255, 0, 0)
for (i = 1; i <= 3; i++) _pdf_table_set_cell_string(t, i, 2, sprintf("r%g", i))
_pdf_table_set_cell_string(t, 1, 1, "span")
_pdf_table_set_cell_rowspan(t, 1, 1, 3)
_pdf_add_table(h, t)
_pdf_save(h, "covered.pdf")
_pdf_close(h)
end
EOF
"$korva" -q -b do job.do < /dev/null > out.txt 2> err.txt
check "the run succeeds" test $? -eq 0
check "no failure code in the log" bash -c '! grep -E "^ +-[0-9]+$|r\([0-9]+\)" job.log'

pages() { pdfinfo "$1" | awk '/^Pages:/ {print $2}'; }
image_pages() { pdfimages -list "$1" | awk 'NR > 2 {print $1}' | tr '\n' ' '; }
# "page xMin yMin word" per word.
words() {
  local n p
  n=$(pages "$1")
  for ((p = 1; p <= n; p++)); do
    pdftotext -f $p -l $p -bbox "$1" - |
      sed -nE "s/.*xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\".*>(.*)<\/word>.*/$p \1 \2 \3/p"
  done
}
page_of() { words "$1" | awk -v w="$2" '$4 == w {print $1; exit}'; }

check "a row with an image taller than the space left starts page 2" \
  test "$(image_pages imgmoves.pdf)/$(page_of imgmoves.pdf before)/$(page_of imgmoves.pdf beside)/$(pages imgmoves.pdf)" = "2 /1/2/2"
check "a row whose image fits stays on its page" \
  test "$(image_pages imgstays.pdf)/$(page_of imgstays.pdf beside)/$(pages imgstays.pdf)" = "1 /1/1"
check "an image in a nested table's first row moves its row to page 2" \
  test "$(image_pages imgnested.pdf)/$(page_of imgnested.pdf before)/$(page_of imgnested.pdf beside)" = "2 /1/2"
check "inside a cut row, the nested image row goes on on the next page whole" \
  test "$(image_pages imgcut.pdf)/$(page_of imgcut.pdf n15)/$(page_of imgcut.pdf side)/$(page_of imgcut.pdf outer)" = "2 /1/2/1"
words imgmoves.pdf > moves.txt
# A text box 2 points below the top margin has its first word's top at
# 41.772 (Helvetica 12, the line standing half the line spacing higher
# under version 15.1).
check "the moved row starts at the top margin" awk '$4 == "beside" && $1 == 2 {found = 1; if ($3 < 41.762 || $3 > 41.782) bad = 1} END {exit !found || bad}' moves.txt

# Nested offsets: the word starts at the nested table's x plus its cell
# margin of 2; the outer cell's left margin is 2 as well.
words nestoffset.pdf > nest.txt
python3 - <<'EOF' || fail=1
import sys
x = {w: float(a) for p, a, b, w in (l.split() for l in open('nest.txt'))}
col = 523.276 / 4
avg_in = col - 4
expect = {
    # centred: (average column width less margins - nested width) / 2
    'nestA': 36 + 2 + (avg_in - 0.3 * (2 * col - 4)) / 2 + 2,
    # right-aligned in column 3 of equal columns
    'nestB': 36 + 2 * col + 2 + (avg_in - 0.5 * (col - 4)) + 2,
    # right-aligned in a column narrower than the average: at the cell's
    # right content edge, not past it
    'nestC': 36 + 2 + (0.2 * 523.276 - 4) * 0.5 + 2,
    # centred in a column wider than the average: against the average
    'nestD': 36 + 2 + (avg_in - 0.25 * (0.4 * 523.276 - 4)) / 2 + 2,
}
ok = True
for w, e in expect.items():
    if w not in x or abs(x[w] - e) > 0.01:
        print('FAILED: %s starts at %s, not %.4f' % (w, x.get(w), e)); ok = False
sys.exit(0 if ok else 1)
EOF

# Covered borders: the stroked segments of the page with their pens.
python3 - <<'EOF' || fail=1
import re, sys, zlib
data = open('covered.pdf', 'rb').read()
ops = b''
for m in re.finditer(rb'stream\r?\n', data):
    end = data.find(b'endstream', m.end())
    try:
        ops += zlib.decompress(data[m.end():end]) + b'\n'
    except zlib.error:
        pass
segs, w, rgb, pt, path = [], None, None, None, []
for tok_line in ops.decode('latin-1').split('\n'):
    t = tok_line.split()
    if not t:
        continue
    if t[-1] == 'w': w = float(t[0])
    elif t[-1] == 'RG': rgb = tuple(float(v) for v in t[:3])
    elif t[-1] == 'm': pt = (float(t[0]), float(t[1]))
    elif t[-1] == 'l':
        q = (float(t[0]), float(t[1])); path.append((pt, q)); pt = q
    elif t[-1] == 'S':
        segs += [(a, b, w, rgb) for a, b in path]; path = []
top = 841.89 - 36
xs = 36 + 523.276 / 2
hs = sorted({round(a[1], 3) for a, b, _, _ in segs if a[1] == b[1]}, reverse=True)
ok = True
if len(hs) != 4:
    print('FAILED: %d horizontal rules, not 4: %s' % (len(hs), hs)); sys.exit(1)
r1, r2, r3 = hs[1:]   # bottoms of rows 1, 2 and 3 in PDF y
def vertical(x, y_hi, y_lo, pen):
    return any(abs(a[0] - x) < 1e-3 and abs(b[0] - x) < 1e-3 and max(a[1], b[1]) >= y_hi - 1e-3 and
               min(a[1], b[1]) <= y_lo + 1e-3 and (w, c) == pen for a, b, w, c in segs)
thin_black, red = (0.0, (0.0, 0.0, 0.0)), (2.0, (1.0, 0.0, 0.0))
if not all(vertical(x, hi, lo, thin_black) for x in (36, xs) for hi, lo in ((r1, r2), (r2, r3))):
    print('FAILED: the covered cells do not draw their sides with the document line settings'); ok = False
if not vertical(36, top, r3, red) or not vertical(559.276, top, r3, red):
    print('FAILED: the origin and the plain cells do not draw their own red borders'); ok = False
bottom = [s for s in segs if s[0][1] == s[1][1] and abs(s[0][1] - r3) < 1e-3 and min(s[0][0], s[1][0]) < xs - 1]
if not bottom or any((w, c) != thin_black for _, _, w, c in bottom):
    print('FAILED: the span\'s last covered cell does not close it with the document line settings'); ok = False
inner = [s for s in segs if s[0][1] == s[1][1] and r3 + 1 < s[0][1] < top - 1 and min(s[0][0], s[1][0]) < xs - 1]
if inner:
    print('FAILED: a rule crosses the span:', inner[0]); ok = False
sys.exit(0 if ok else 1)
EOF
exit $fail
