#!/usr/bin/env bash
# PDF documents written by the _pdf_*() built-ins, read back with poppler
# (pdfinfo for pages and sizes, pdftotext for the text, pdftoppm for the
# pixels of a drawn image) and python3 (the embedded fonts and their UTF-8
# CMaps): paragraphs with style tags, justified lines, a page-breaking
# paragraph, a Cyrillic and a CJK line through a fallback font, tables as
# wide as the page or half of it, a row cut over three pages, a
# keep-together row, an image scaled into a cell, and an image that fits
# at the top of a page staying there.
source "$(dirname "$0")/lib/common.sh" "$1"
for tool in pdfinfo pdftotext pdftoppm python3; do
  command -v "$tool" > /dev/null || { echo "skipped: $tool missing"; exit 77; }
done

# Plain black images made here: 100 x 2000 and 1000 x 500 pixels, and one
# as tall as an A4 page's printable height (770 pixels).
python3 "$(dirname "$0")/lib/black_png.py" tall.png 100 2000 wide.png 1000 500 page.png 523 769

cat > job.do <<'EOF'
set obs 3
generate price = _n * 1000 + 0.5
generate str8 make = "car" + string(_n)
generate byte dom = mod(_n, 2)
_label define dl 1 "domestic"
_label values dom dl
generate sel = _n != 2
kavu
// Paragraphs: tags, reset runs, alignments, fallback fonts.
h = _pdf_new()
_pdf_set_font(h, "DejaVu Sans")
p = _pdf_paragraph_new()
_pdf_paragraph_add_string(p, "<%%>Plain start ")
_pdf_paragraph_add_string(p, "<%fn:Courier,fs:20,fc:255 0 0,>Courier red ")
_pdf_paragraph_add_string(p, "<%%>and the reset end.")
_pdf_add_paragraph(h, p)
q = _pdf_paragraph_new()
_pdf_paragraph_set_halignment(q, "justified")
for (i = 1; i <= 12; i++) _pdf_paragraph_add_string(q, "<%%>justified words fill every line but the last ")
_pdf_add_paragraph(h, q)
u = _pdf_paragraph_new()
_pdf_paragraph_add_string(u, "<%%>Кириллица строка 中文字符 mixed")
_pdf_add_paragraph(h, u)
_pdf_save(h, "para.pdf")
// A paragraph that breaks pages carries on below the top margin.
_pdf_moveto(h, 36, 800)
r = _pdf_paragraph_new()
_pdf_paragraph_set_topspacing(r, 100)
_pdf_paragraph_add_string(r, "<%%>after the break")
_pdf_add_paragraph(h, r)
_pdf_save(h, "break.pdf")
_pdf_close(h)

// Tables: full width, half width, a row over three pages, keep-together.
h = _pdf_new()
t = _pdf_table_set_kavu(-1, (1, 2.5, . \ 4, 5, 6))
_pdf_add_table(h, t[1])
w = _pdf_table_set_kavu(-1, ("half", "width"))
_pdf_table_set_widthpercent(w[1], 0.5)
_pdf_add_table(h, w[1])
z = _pdf_table_set_kavu(-1, (3+4i, 3-4i, 2i, 5+0i, 0i))
_pdf_add_table(h, z[1])
txt = ""
for (i = 1; i <= 320; i++) txt = txt + sprintf("line%g ", i)
b = _pdf_table_new(1, 1)
_pdf_table_set_cell_string(b, 1, 1, txt)
_pdf_table_set_totalwidth(b, 60)
_pdf_add_table(h, b)
dt = _pdf_table_set_data(-1, 1, 1, (1, 3), ("price", "make", "dom"), "sel")
_pdf_add_table(h, dt[1])
da = _pdf_table_set_data(-1, 0, 1, (2, 2), (1, 2, 3))
_pdf_add_table(h, da[1])
_pdf_save(h, "table.pdf")
_pdf_close(h)

h = _pdf_new()
k = _pdf_table_new(2, 1)
_pdf_table_set_cell_string(k, 1, 1, "first row")
s = ""
for (i = 1; i <= 20; i++) s = s + sprintf("kept%g ", i)
_pdf_table_set_cell_string(k, 2, 1, s)
_pdf_table_set_totalwidth(k, 60)
_pdf_table_split_row(k, 2, 1)
_pdf_moveto(h, 36, 700)
_pdf_add_table(h, k)
_pdf_save(h, "keep.pdf")
_pdf_close(h)

// Images: scaled into a 200-point cell on a 700-point page body; one
// that fits at the page top.
h = _pdf_new()
_pdf_set_margins(h, 36, 70.945, 36, 70.945)
c = _pdf_table_new(1, 1)
_pdf_table_set_totalwidth(c, 200)
_pdf_table_set_cell_image(c, 1, 1, "tall.png")
_pdf_table_set_cell_borderwidths(c, 1, 1, 0)
_pdf_table_set_cell_margins(c, 1, 1, 0)
_pdf_add_table(h, c)
_pdf_save(h, "cellimage.pdf")
_pdf_close(h)
h = _pdf_new()
_pdf_set_margins(h, 36, 300, 36, 300)
_pdf_set_fontsize(h, 600)
big = _pdf_table_new(1, 1)
_pdf_table_set_cell_string(big, 1, 1, "W")
_pdf_add_table(h, big)
_pdf_save(h, "tallrow.pdf")
_pdf_close(h)
h = _pdf_new()
wp = _pdf_paragraph_new()
_pdf_paragraph_set_firstIndent(wp, 100)
_pdf_paragraph_add_image(wp, "wide.png", 5000, 100)
_pdf_paragraph_add_string(wp, "<%%>after the wide image")
_pdf_add_paragraph(h, wp)
_pdf_save(h, "wideimage.pdf")
_pdf_close(h)
h = _pdf_new()
_pdf_add_image(h, "page.png")
_pdf_save(h, "top.pdf")
_pdf_set_landscape(h, 1)
_pdf_save(h, "landscape.pdf")
_pdf_close(h)
// Each named page size on its first page and on the page after it.
sizes = ("letter", "legal", "A3", "A4", "A5", "B4", "B5")
for (i = 1; i <= 7; i++) {
  h = _pdf_new()
  _pdf_set_pagesize(h, sizes[i])
  tp = _pdf_paragraph_new()
  _pdf_paragraph_add_string(tp, "<%%>top")
  _pdf_add_paragraph(h, tp)
  _pdf_add_newpage(h)
  _pdf_add_paragraph(h, tp)
  _pdf_save(h, "size_" + sizes[i] + ".pdf")
  _pdf_close(h)
}
end
// Observations without missing values: a numeric variable missing in
// observation 3 and a string variable empty in observation 1 (a str# and
// a strL) leave observations 2 and 4; a string variable with text in
// every observation leaves all four.
drop _all
set obs 4
generate price = _n * 10
replace price = . in 3
generate str8 make = "car" + string(_n)
replace make = "" in 1
generate strL note = "n" + string(_n)
replace note = "" in 1
generate str4 full = "f" + string(_n)
kavu
h = _pdf_new()
m = _pdf_table_set_data(-1, 0, 1, ., ("price", "make"), 0)
_pdf_add_table(h, m[1])
m = _pdf_table_set_data(-1, 0, 1, ., ("price", "note"), 0)
_pdf_add_table(h, m[1])
m = _pdf_table_set_data(-1, 0, 1, ., ("price", "full"), 0)
_pdf_add_table(h, m[1])
_pdf_save(h, "nomissing.pdf")
_pdf_close(h)

// A paragraph's background colour lies behind its runs; a run with a
// background of its own keeps that one.
h = _pdf_new()
b = _pdf_paragraph_new()
_pdf_paragraph_set_fontsize(b, 40)
_pdf_paragraph_set_bgcolor(b, 0, 0, 255)
_pdf_paragraph_add_string(b, "<%%>blue behind ")
_pdf_paragraph_add_string(b, "<%bg:255 0 0,>red")
_pdf_add_paragraph(h, b)
_pdf_save(h, "parabg.pdf")
_pdf_close(h)
end
EOF
"$korva" -q -b do job.do < /dev/null > out.txt 2> err.txt
check "the run succeeds" test $? -eq 0
check "no failure code in the log" bash -c '! grep -E "^ +-[0-9]+$|r\([0-9]+\)" job.log'

pages() { pdfinfo "$1" | awk '/^Pages:/ {print $2}'; }
text() { pdftotext -layout "$1" - 2> /dev/null | tr -s ' \n' ' '; }
export -f text

check "paragraph runs and reset text" bash -c "text para.pdf | grep -q 'Plain start Courier red and the reset end.'"
check "Cyrillic and CJK text extracted intact" bash -c "pdftotext para.pdf - | grep -q 'Кириллица строка 中文字符 mixed'"
check "justified text is all there" test "$(pdftotext para.pdf - | grep -o 'justified words' | wc -l)" -eq 12
python3 - <<'EOF' || fail=1
import re, zlib, sys
data = open('para.pdf', 'rb').read()
streams = []
for m in re.finditer(rb'stream\r?\n', data):
    end = data.find(b'endstream', m.end())
    try:
        streams.append(zlib.decompress(data[m.end():end]))
    except zlib.error:
        streams.append(data[m.end():end])
text = b'\n'.join(streams) + data
ok = True
for need in [b'/CMapName /Modern-UTF8-H', b'/Ordering (Modern1)', b'/Registry (Haru)', b'/FontFile2']:
    if need not in text:
        print('FAILED: para.pdf lacks', need.decode()); ok = False
if len(re.findall(rb'/Subtype /CIDFontType2', data)) < 2:
    print('FAILED: the base font and a fallback font are not both embedded'); ok = False
if not re.search(rb'%PDF-1\.[67]', data[:16]):
    print('FAILED: the version was not raised to 1.6'); ok = False
sys.exit(0 if ok else 1)
EOF
check "the paragraph after the break is on page 2" bash -c "[ \$(pdfinfo break.pdf | awk '/^Pages:/{print \$2}') = 2 ] && pdftotext -f 2 -l 2 break.pdf - | grep -q 'after the break'"
check "the carried top spacing puts the text below the top margin" bash -c "pdftotext -f 2 -l 2 -bbox break.pdf - | python3 -c \"import sys,re; m=re.search(r'yMin=\\\"([0-9.]+)\\\"[^>]*>after', sys.stdin.read()); sys.exit(0 if m and float(m.group(1)) > 36 + 70 else 1)\""
check "table texts 1, 2.5 and ." bash -c "text table.pdf | grep -q '1 2.5 . 4 5 6'"
check "dataset rows with names, numbers and labels" bash -c "text table.pdf | grep -q 'price make dom 1 1000.5 car1 domestic 3 3000.5 car3 domestic 2 2000.5 car2 0'"
check "rows without missing values, by each variable's kind" bash -c "text nomissing.pdf | grep -q '^ *2 20 car2 4 40 car4 2 20 n2 4 40 n4 1 10 f1 2 20 f2 4 40 f4[[:space:]]*$'"
check "complex texts" bash -c "text table.pdf | grep -q '3 + 4i 3 - 4i 2i 5 0'"
check "a row cut over three pages" bash -c "[ \$(pdfinfo table.pdf | awk '/^Pages:/{print \$2}') -ge 3 ] && pdftotext table.pdf - | grep -q line320"
check "no line of the cut row is lost" test "$(pdftotext table.pdf - | grep -oE 'line[0-9]+' | sort -u | wc -l)" -eq 320
check "the keep-together row starts page 2" bash -c "pdftotext -f 1 -l 1 keep.pdf - | grep -q 'first row' && ! pdftotext -f 1 -l 1 keep.pdf - | grep -q kept1 && pdftotext -f 2 -l 2 keep.pdf - | grep -q kept20"
check "an image that fits at the top keeps its page" test "$(pages top.pdf)" = 1
check "a row taller than the page body ends" bash -c "[ \$(pdfinfo tallrow.pdf | awk '/^Pages:/{print \$2}') -le 4 ]"
check "an image wider than its line stands on a line of its own" bash -c "pdftotext wideimage.pdf - | grep -q 'after the wide image' && [ \$(pdfimages -list wideimage.pdf | tail -n +3 | wc -l) = 1 ]"
check "landscape page size" bash -c "pdfinfo landscape.pdf | grep -q 'Page size: *841.89 x 595.276'"
# Both pages of a named size have the size's points, and the first line
# of each stands at the same depth below the top edge.
for size in "letter 612 x 792" "legal 612 x 1008" "A3 841.89 x 1190.55" "A4 595.276 x 841.89" \
            "A5 419.528 x 595.276" "B4 708.661 x 1000.63" "B5 498.898 x 708.661"; do
  name=${size%% *}
  check "$name pages are ${size#* }" test "$(pdfinfo -f 1 -l 2 "size_$name.pdf" | grep -c "^Page *[12] size: *${size#* } pts")" = 2
  check "$name text sits alike on both pages" test "$(pdftotext -bbox "size_$name.pdf" - | sed -n 's/.*yMin="\([0-9.]*\)".*>top<.*/\1/p' | awk '{print int($1 * 10 + 0.5)}' | sort -u | wc -l)" = 1
done
check "A4 page size" bash -c "pdfinfo top.pdf | grep -q 'Page size: *595.276 x 841.89'"
# The tall image drawn in the cell: 35 x 700 points at the top-left margin
# plus the cell margin, measured on a 72 dpi rendering.
pdftoppm -r 72 -gray -f 1 -l 1 cellimage.pdf img > /dev/null 2>&1
python3 - <<'EOF' || fail=1
import sys
data = open('img-1.pgm', 'rb').read()
parts = data.split(b'\n', 3)
w, h = map(int, parts[1].split())
pix = parts[3]
rows = [y for y in range(h) if min(pix[y * w:(y + 1) * w]) < 128]
cols = [x for x in range(w) if min(pix[x::w][:h]) < 128]
if not rows:
    print('FAILED: no image drawn on page 1'); sys.exit(1)
bw, bh = cols[-1] - cols[0] + 1, rows[-1] - rows[0] + 1
if abs(bw - 35) > 1.5 or abs(bh - 700) > 1.5:
    print('FAILED: cell image drawn %d x %d, not 35 x 700' % (bw, bh)); sys.exit(1)
EOF
# The paragraph's blue and the run's own red, counted on a 72 dpi
# rendering: each fills the box of its text (40 points high).
pdftoppm -r 72 -f 1 -l 1 parabg.pdf bg > /dev/null 2>&1
python3 - <<'EOF' || fail=1
import sys
data = open('bg-1.ppm', 'rb').read()
parts = data.split(b'\n', 3)
w, h = map(int, parts[1].split())
pix = parts[3]
px = [tuple(pix[i:i + 3]) for i in range(0, 3 * w * h, 3)]
blue = sum(1 for p in px if p[2] > 200 and p[0] < 60 and p[1] < 60)
red = sum(1 for p in px if p[0] > 200 and p[1] < 60 and p[2] < 60)
if blue < 40 * 100:
    print('FAILED: the paragraph background is not drawn (%d blue pixels)' % blue); sys.exit(1)
if red < 40 * 30:
    print('FAILED: the run background is not drawn (%d red pixels)' % red); sys.exit(1)
EOF
exit $fail
