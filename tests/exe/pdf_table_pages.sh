#!/usr/bin/env bash
# Tables laid out across page breaks by _pdf_add_table(), read back with
# poppler: a row span cut by a page is closed at the cut and opened again
# on the next page (rows drawn whole, the spanning cell's own row cut, a
# covered row cut);
# a nested table whose row is taller than a page is cut with it, nothing
# lost or drawn past the page bottom; a cut row's rest shares its page with
# the next row; and a rich-text cell's lines sit half their gap lower only
# under version 15.1 and later.
source "$(dirname "$0")/lib/common.sh" "$1"
for tool in pdfinfo pdftotext pdftoppm python3; do
  command -v "$tool" > /dev/null || { echo "skipped: $tool missing"; exit 77; }
done

cat > job.do <<'EOF'
kavu
// Rows 1 and 2 of the span fit on page 1, row 3 starts page 2.
h = _pdf_new()
t = _pdf_table_new(4, 2)
for (i = 1; i <= 4; i++) _pdf_table_set_cell_string(t, i, 2, sprintf("r%g", i))
_pdf_table_set_cell_string(t, 1, 1, "span")
_pdf_table_set_cell_rowspan(t, 1, 1, 3)
_pdf_moveto(h, 36, 760)
_pdf_add_table(h, t)
_pdf_save(h, "spanwhole.pdf")
_pdf_close(h)
// The spanning cell's own row is cut by the page.
h = _pdf_new()
t = _pdf_table_new(2, 2)
s = ""
for (i = 1; i <= 8; i++) s = s + sprintf("cut%g ", i)
_pdf_table_set_cell_string(t, 1, 2, s)
_pdf_table_set_cell_string(t, 2, 2, "after")
_pdf_table_set_cell_string(t, 1, 1, "span")
_pdf_table_set_cell_rowspan(t, 1, 1, 2)
_pdf_table_set_totalwidth(t, 120)
_pdf_moveto(h, 36, 760)
_pdf_add_table(h, t)
_pdf_save(h, "spancut.pdf")
_pdf_close(h)
// A covered row of the span is cut by the page.
h = _pdf_new()
t = _pdf_table_new(3, 2)
_pdf_table_set_cell_string(t, 1, 2, "first")
_pdf_table_set_cell_string(t, 2, 2, s)
_pdf_table_set_cell_string(t, 3, 2, "third")
_pdf_table_set_cell_string(t, 1, 1, "span")
_pdf_table_set_cell_rowspan(t, 1, 1, 3)
_pdf_table_set_totalwidth(t, 120)
_pdf_moveto(h, 36, 740)
_pdf_add_table(h, t)
_pdf_save(h, "spanmid.pdf")
_pdf_close(h)
// A nested table whose middle row is taller than a page body.
h = _pdf_new()
n = _pdf_table_new(3, 1)
s = ""
for (i = 1; i <= 200; i++) s = s + sprintf("nest%g ", i)
_pdf_table_set_cell_string(n, 1, 1, "top row")
_pdf_table_set_cell_string(n, 2, 1, s)
_pdf_table_set_cell_string(n, 3, 1, "last row")
o = _pdf_table_new(1, 2)
_pdf_table_set_totalwidth(o, 200)
_pdf_table_set_cell_string(o, 1, 1, "outer")
_pdf_table_set_cell_table(o, 1, 2, n)
_pdf_moveto(h, 36, 400)
_pdf_add_table(h, o)
_pdf_save(h, "nested.pdf")
_pdf_close(h)
end
// The same rich-text cell under two versions.
version 15.0
kavu
h = _pdf_new()
_pdf_set_linespace(h, 20)
t = _pdf_table_new(1, 1)
_pdf_table_set_cell_string(t, 1, 1, "<%fs:12,>shifted", 0, 1)
_pdf_add_table(h, t)
_pdf_save(h, "v150.pdf")
_pdf_close(h)
end
version 15.1
kavu
h = _pdf_new()
_pdf_set_linespace(h, 20)
t = _pdf_table_new(1, 1)
_pdf_table_set_cell_string(t, 1, 1, "<%fs:12,>shifted", 0, 1)
_pdf_add_table(h, t)
_pdf_save(h, "v151.pdf")
_pdf_close(h)
end
EOF
"$korva" -q -b do job.do < /dev/null > out.txt 2> err.txt
check "the run succeeds" test $? -eq 0
check "no failure code in the log" bash -c '! grep -E "^ +-[0-9]+$|r\([0-9]+\)" job.log'

# Words with their boxes: "page yMin yMax word" per line.
words() {
  local n p
  n=$(pdfinfo "$1" | awk '/^Pages:/ {print $2}')
  for ((p = 1; p <= n; p++)); do
    pdftotext -f $p -l $p -bbox "$1" - | sed -nE "s/.*yMin=\"([0-9.]+)\".*yMax=\"([0-9.]+)\">(.*)<\/word>.*/$p \1 \2 \3/p"
  done
}
page_of() { words "$1" | awk -v w="$2" '$4 == w {print $1; exit}'; }
export -f words page_of

# Border pixels, 72 dpi: on each page the lowest and the highest dark pixel
# in the middle of the span's column must be where they are in the middle
# of the next column (whose cells are closed at the cut in any case).
for f in spanwhole spancut spanmid; do pdftoppm -r 72 -gray "$f.pdf" "$f" > /dev/null 2>&1; done
python3 - <<'EOF' || fail=1
import sys, glob
def pgm(name):
    data = open(name, 'rb').read()
    parts = data.split(b'\n', 3)
    w, h = map(int, parts[1].split())
    return w, h, parts[3]
def dark_rows(img, x):
    w, h, pix = img
    return [y for y in range(h) if pix[y * w + x] < 128]
ok = True
# (file, x in the span's column, x in the next column)
for f, xs, xn in [('spanwhole', 166, 428), ('spancut', 80, 140), ('spanmid', 80, 140)]:
    pages = sorted(glob.glob(f + '-*.pgm'))
    if len(pages) != 2:
        print('FAILED: %s has %d pages, not 2' % (f, len(pages))); ok = False; continue
    p1, p2 = pgm(pages[0]), pgm(pages[1])
    s1, n1 = dark_rows(p1, xs), dark_rows(p1, xn)
    s2, n2 = dark_rows(p2, xs), dark_rows(p2, xn)
    if not (s1 and n1 and s2 and n2):
        print('FAILED: %s: no borders found' % f); ok = False; continue
    if abs(s1[-1] - n1[-1]) > 1:
        print('FAILED: %s: the span is not closed at the page-1 cut (%d, row %d)' % (f, s1[-1], n1[-1])); ok = False
    if abs(s2[0] - n2[0]) > 1:
        print('FAILED: %s: the span is not opened at the page-2 top (%d, row %d)' % (f, s2[0], n2[0])); ok = False
    # No line inside the span on page 1: only its top lies above the cut.
    inner = [y for y in s1 if s1[0] + 2 < y < s1[-1] - 2]
    if inner:
        print('FAILED: %s: a line crosses the span on page 1 at %d' % (f, inner[0])); ok = False
sys.exit(0 if ok else 1)
EOF

check "the rest of a cut row and the next row share page 2" \
  bash -c "[ \$(pdfinfo spancut.pdf | awk '/^Pages:/{print \$2}') = 2 ] && pdftotext -f 2 -l 2 spancut.pdf - | grep -q cut8 && pdftotext -f 2 -l 2 spancut.pdf - | grep -q after"
words nested.pdf > nested.txt
check "every word of the cut nested row is there" test "$(grep -cE ' nest[0-9]+$' nested.txt)" -eq 200
check "no word is drawn past a page's body" awk '$2 < 36 || $3 > 805.89 {bad = 1} END {exit bad}' nested.txt
check "the nested rows keep their order over the pages" \
  bash -c "[ \$(page_of nested.pdf top) = 1 ] && [ \$(page_of nested.pdf nest1) = 1 ] && [ \$(page_of nested.pdf nest200) -ge 3 ]"
check "the nested row after the cut row follows on the same page" \
  bash -c "[ \$(page_of nested.pdf last) = \$(page_of nested.pdf nest200) ]"
check "a nested table cut over pages adds no empty page" test "$(pdfinfo nested.pdf | awk '/^Pages:/{print $2}')" = "$(page_of nested.pdf last)"
y150=$(words v150.pdf | awk '$4 == "shifted" {print $2}')
y151=$(words v151.pdf | awk '$4 == "shifted" {print $2}')
check "the rich-text line sits half its 20-point gap lower under 15.1 only" \
  python3 -c "import sys; sys.exit(0 if abs(($y151) - ($y150) - 10) < 0.01 else 1)"
exit $fail
