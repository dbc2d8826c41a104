#!/usr/bin/env bash
# PDF from translate read back with poppler (pdfinfo, pdftotext, pdftoppm)
# and PIL: graphs (page size, proportions, rotation, fills, hatches,
# markers, zero-width lines, texts, pies, library errors), and text pages
# (lines, header, command numbers, logo band on the first page only, box
# strokes, wide characters, short pages), the options and their refusals,
# and outputs left as they were on failure.
source "$(dirname "$0")/lib/common.sh" "$1"
for t in pdfinfo pdftotext pdftoppm; do command -v $t > /dev/null || { echo "FAILED: $t (poppler-utils) is not installed"; exit 1; }; done
/usr/bin/python3 -c 'import PIL' 2> /dev/null || { echo "FAILED: python3-pil is not installed"; exit 1; }
has() { grep -qF -- "$1" "${2:-out.txt}"; }
run() { "$korva" -q < "$1" > out.txt 2>&1; }
size_is() { pdfinfo "$1" | grep -q "^Page size: *$2 pts"; }
px() {  # px FILE.pdf X Y: the colour at a fraction of the page (y from the top)
  pdftoppm -r 72 -singlefile -png "$1" px.tmp > /dev/null 2>&1
  /usr/bin/python3 -c 'import sys; from PIL import Image; im = Image.open("px.tmp.png").convert("RGB"); w, h = im.size; print("%d %d %d" % im.getpixel((int(w * float(sys.argv[1])), int(h * float(sys.argv[2])))))' "$2" "$3"
}

cat > draw.do <<'DO'
gdi init 6 4 255 255 255
gdi linergb = 0 0 0
gdi gm_linewidth = 2
gdi penchange
gdi shadergb = 0 0 255
gdi shadelevel = 100
gdi shadepattern = pattern10
gdi shadechange
gdi textrgb = 0 0 0
gdi textsize = 12
gdi textchange
gdi rectangle 1000 1000 9000 9000
gdi pieslice 20000 6000 3000 0 360
gdi text 2000 19000 Plain title
gdi exttext 16000 19000 KMCL x{sup:2} text
gdi shadergb = 255 0 0
gdi shadepattern = pattern4
gdi shadechange
gdi rectangle 24000 12000 31000 20000
gdi end
DO
echo old > kept.pdf
{ cat draw.do; cat <<'DO'
translate @Graph g.pdf
translate @Graph kept.pdf
translate @Graph x.pdf, xsize(3)
translate @Graph s.pdf, xsize(3) ysize(3)
translate @Graph l.pdf, orientation(landscape)
translate @Graph n.pdf, addfonts(NoSuchFont)
translate @Graph n.pdf, orientation(sideways)
DO
} > job.do
run job.do
check "Graph2pdf written" has "(file g.pdf written in PDF format)"
check "6 x 4 in is 432 x 288 pt" size_is g.pdf "432 x 288"
check "an existing file is replaced without replace" has "(file kept.pdf written in PDF format)"
check "the replaced file is a PDF" bash -c 'pdfinfo kept.pdf > /dev/null'
check "xsize alone keeps the proportions" size_is x.pdf "216 x 144"
check "both sizes stretch" size_is s.pdf "216 x 216"
check "landscape rotates the page" bash -c 'pdfinfo l.pdf | grep -q "^Page rot: *90"'
check "landscape keeps the size" size_is l.pdf "432 x 288"
check "missing added font" has "font NoSuchFont does not exist"
check "bad orientation" has 'orientation "sideways" invalid'
check "refusals write nothing" test ! -e n.pdf
check "plain text drawn" bash -c 'pdftotext g.pdf - | grep -qx "Plain title"'
check "KMCL text drawn with its superscript" bash -c 'pdftotext g.pdf - | tr "\n" " " | grep -q "2 .*KMCL x text"'
check "12-point text is 12 points high" /usr/bin/python3 - <<'PY'
import re, subprocess, sys
box = subprocess.run(['pdftotext', '-bbox', 'g.pdf', '-'], capture_output=True, text=True).stdout
m = re.search(r'yMin="([0-9.]+)" xMax="[0-9.]+" yMax="([0-9.]+)">Plain<', box)
sys.exit(0 if m and 10.5 < float(m.group(2)) - float(m.group(1)) < 12 else 1)
PY
check "solid blue fill" test "$(px g.pdf 0.15 0.76)" = "0 0 255"
check "a pie from 0 to 360 is a disc" test "$(px g.pdf 0.625 0.72)" = "0 0 255"
pdftoppm -r 72 -singlefile -png g.pdf hatch > /dev/null
check "hatch: red strokes and white gaps" /usr/bin/python3 - <<'PY'
import sys
from PIL import Image
im = Image.open('hatch.png').convert('RGB'); w, h = im.size
box = [im.getpixel((x, y)) for x in range(int(w * 25 / 32), int(w * 30 / 32)) for y in range(int(h * (1 - 19000 / 21333)), int(h * (1 - 13000 / 21333)))]
red = sum(1 for p in box if p[0] > 200 and p[1] < 100 and p[2] < 100)
white = sum(1 for p in box if p == (255, 255, 255))
sys.exit(0 if red > len(box) * 0.05 and white > len(box) * 0.3 else 1)
PY

# Markers of kinds 24 to 255 draw nothing; a zero-width line is fully
# transparent.
cat > mark.do <<'DO'
gdi init 6 4 255 255 255
gdi linergb = 0 0 0
gdi gm_linewidth = 0
gdi penchange
gdi line 0 10000 32000 10000
gdi gm_linewidth = 2
gdi penchange
gdi symbol = 24
gdi symbolsize = 2000
gdi point 16000 5000
gdi symbol = 255
gdi point 8000 5000
gdi end
translate @Graph m.pdf
DO
run mark.do
check "mark written" has "(file m.pdf written in PDF format)"
pdftoppm -r 72 -singlefile -png m.pdf m > /dev/null
check "markers 24-255 and a zero-width line leave the page white" /usr/bin/python3 -c '
import sys
from PIL import Image
im = Image.open("m.png").convert("RGB")
sys.exit(0 if im.getcolors() == [(im.size[0] * im.size[1], (255, 255, 255))] else 1)'

# A dashed polygon: its outline is filled and its dashes stroked apart.
cat > dash.do <<'DO'
gdi init 6 4 255 255 255
gdi linergb = 255 0 0
gdi gm_linewidth = 4
gdi linedash = 400 400
gdi penchange
gdi shadergb = 0 0 255
gdi shadelevel = 100
gdi shadepattern = pattern10
gdi shadechange
gdi polybegin
gdi moveto 4000 4000
gdi lineto 28000 4000
gdi lineto 28000 17000
gdi lineto 4000 17000
gdi lineto 4000 4000
gdi polyend
gdi end
translate @Graph dash.pdf
DO
run dash.do
check "dashed polygon written" has "(file dash.pdf written in PDF format)"
check "dashed polygon filled" test "$(px dash.pdf 0.5 0.5)" = "0 0 255"
pdftoppm -r 72 -singlefile -png dash.pdf dash > /dev/null
check "dashed polygon: red dashes with gaps along its edge" /usr/bin/python3 - <<'PY'
import sys
from PIL import Image
im = Image.open('dash.png').convert('RGB'); w, h = im.size
y = int(h * (1 - 4000 / 21333))
row = [im.getpixel((x, yy)) for x in range(int(w * 0.2), int(w * 0.8)) for yy in (y - 1, y, y + 1)]
red = sum(1 for p in row if p[0] > 200 and p[1] < 100 and p[2] < 100)
sys.exit(0 if len(row) * 0.1 < red < len(row) * 0.9 else 1)
PY

# A TrueType font that forbids embedding.
mkdir -p .fonts
/usr/bin/python3 - <<'PY'
import glob, struct
src = (glob.glob('/usr/share/fonts/truetype/liberation*/LiberationSans-Regular.ttf') + glob.glob('/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf'))[0]
b = bytearray(open(src, 'rb').read())
n, = struct.unpack('>H', b[4:6])
for i in range(n):
    tag, cs, off, ln = struct.unpack('>4sIII', b[12 + 16 * i:28 + 16 * i])
    if tag == b'OS/2':
        b[off + 8:off + 10] = struct.pack('>H', 2)   # restricted licence embedding
fam = b'Liberation Sans' if b'Liberation Sans' in b else b'DejaVu Sans'
new = b'Korvafixt Lock'[:len(fam)].ljust(len(fam), b'k')
open('.fonts/lock.ttf', 'wb').write(bytes(b.replace(fam, new).replace(fam.decode().encode('utf-16-be'), new.decode().encode('utf-16-be'))))
open('lockname', 'w').write(new.decode())
PY
lock=$(cat lockname)
echo old > kept.pdf
{ cat draw.do; echo "translate @Graph kept.pdf, addfonts($lock)"; } > lock.do
run lock.do
check "Font cannot be embedded" has "Font cannot be embedded"
check "then unable to save PDF file" has "unable to save PDF file"
check "691" has "r(691);"
check "the older file is left as it was" test "$(cat kept.pdf)" = old

# A damaged TrueType face among the user's fonts, named to come first for
# the Greek letters its character map claims: the scan leaves it out, so an
# intact face shows them, in text pages and in graphs alike.
printf 'alpha \316\261 beta \316\262\n' > greek.txt
{ echo 'gdi init 6 4 255 255 255'; echo 'gdi textrgb = 0 0 0'; echo 'gdi textchange'
  printf 'gdi text 2000 10000 alpha \316\261 beta \316\262\n'; echo 'gdi end'
  echo 'translate greek.txt gt.pdf, replace'; echo 'translate @Graph gg.pdf'; } > greek.do
for damage in glyphs metrics cut; do
  /usr/bin/python3 - "$damage" <<'PY'
import struct, sys
b = bytearray(open('/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf', 'rb').read())
n, = struct.unpack('>H', b[4:6])
tables = {}
for i in range(n):
    tag, cs, off, ln = struct.unpack('>4sIII', b[12 + 16 * i:28 + 16 * i])
    tables[tag] = (off, ln)
damage = sys.argv[1]
if damage == 'glyphs':
    off = tables[b'maxp'][0]; b[off + 4:off + 6] = b'\xff\xff'     # more glyphs than the tables hold
elif damage == 'metrics':
    off = tables[b'hhea'][0]; b[off + 34:off + 36] = b'\xff\xff'   # more metrics than hmtx holds
else:
    off, ln = tables[b'name']; b = b[:max(off + ln, tables[b'cmap'][0] + tables[b'cmap'][1])]   # tables cut off
fam, new = b'DejaVu Sans', b'0 Korva Bad'
b = b.replace(fam, new).replace(fam.decode().encode('utf-16-be'), new.decode().encode('utf-16-be'))
open('.fonts/bad.ttf', 'wb').write(bytes(b))
PY
  rm -f gt.pdf gg.pdf
  run greek.do
  for f in gt gg; do
    check "damaged face ($damage) left out: $f.pdf shows the Greek letters" bash -c "pdftotext $f.pdf - | grep -q 'alpha α beta β'"
  done
done
rm -f .fonts/bad.ttf

# Break while the fonts are looked over: a collection among the user's
# fonts with three million faces (each a copy of one face) takes minutes to
# walk; Break ends the translation at once with r(1) and no file.
/usr/bin/python3 - <<'PY'
import struct
b = bytearray(open('/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf', 'rb').read())
faces = 3000000
base = 12 + 4 * faces
n, = struct.unpack('>H', b[4:6])
for i in range(n):
    at = 12 + 16 * i + 8
    off, = struct.unpack('>I', b[at:at + 4])
    b[at:at + 4] = struct.pack('>I', off + base)
fam, new = b'DejaVu Sans', b'0 Korva Big'
b = b.replace(fam, new).replace(fam.decode().encode('utf-16-be'), new.decode().encode('utf-16-be'))
open('.fonts/many.ttc', 'wb').write(b'ttcf' + struct.pack('>II', 0x00010000, faces) + struct.pack('>I', base) * faces + bytes(b))
PY
printf 'display "started"\ncapture noisily translate greek.txt brk.pdf\ndisplay "rc=" _rc\n' > job.do
break_batch_job
check "Break during the font walk ends the translation" test "$break_ended" = 1
check "Break during the font walk gives r(1)" grep -qx "rc=1" job.log
check "Break during the font walk leaves no file" test ! -e brk.pdf
rm -f .fonts/many.ttc

# gph2pdf: not a graph file leaves the output alone.
printf 'not a graph\n' > t.gph
echo old > t.pdf
printf 'capture noisily translate t.gph t.pdf\ndisplay _rc\n' > gph.do
run gph.do
check "gph2pdf of a file that is no graph" has "610"
check "the target is kept" test "$(cat t.pdf)" = old

# ---- text to PDF ----
printf '{com}. display 1\n{res}x(1) caf\303\251\n{txt}{hline 3}{c +}{c TT}\n{res}ab\346\274\242\345\255\227cd|\n' > a.kmcl
{ for i in $(seq 1 130); do printf 'line %d\n' "$i"; done; } > long.log
printf 'first line\nsecond line\n' > plain.txt
printf 'a\nb\n' > tall.txt
for i in 1 2 3 4 5 6; do printf '{com}. display %d\n{res}%d\n' $i $i; done > cmds.kmcl
# Bytes that are not UTF-8 (a lone Latin-1 byte, 0xFF, an overlong slash)
# and string delimiters on a line.
printf 'caf\351 (open) back\\slash \377\300\257 end\n' > bad.txt
cat > text.do <<'DO'
translate plain.txt p.pdf, logo(off) header(off) cmdnumber(off)
translate bad.txt bad.pdf, logo(off) header(off) cmdnumber(off)
translate a.kmcl a.pdf
translate a.kmcl a2.pdf, logo(off) header(off)
translate long.log long.pdf, translator(log2pdf) logo(on) header(on)
translate long.log short.pdf, translator(txt2pdf) fontsize(80) logo(off) header(off)
translate tall.txt tall.pdf, fontsize(700) logo(off) header(off) cmdnumber(off)
translate cmds.kmcl nums.pdf, fontsize(80) lmargin(3) logo(off) header(off) cmdnumber(on)
translate long.log z.pdf, translator(log2pdf) scheme(color)
translate plain.txt z.pdf, addfonts(NoSuchFont)
translate plain.txt z.pdf, addfonts(Courier, Courier-Bold, Courier-Oblique, Courier-BoldOblique, Helvetica, Helvetica-Bold, Helvetica-Oblique, Helvetica-BoldOblique, Symbol, Times-Roman, Times-Bold, Times-Italic, Times-BoldItalic, ZapfDingbats, Arial, Times, Courier New)
DO
run text.do
check "txt2pdf written" has "(file p.pdf written in PDF format)"
check "text equals the lines" test "$(pdftotext -layout p.pdf - | sed 's/ *$//' | grep -v '^$' | tr -d '\f')" = $'first line\nsecond line'
# Each byte that is not part of a UTF-8 character is one question mark,
# as on the PostScript pages: an overlong form is no character.
check "undecodable bytes" test "$(pdftotext -layout bad.pdf - | sed 's/ *$//' | grep -v '^$' | tr -d '\f')" = 'caf? (open) back\slash ??? end'
check "scheme() with log2pdf" has "option scheme() not allowed"
check "a missing added font refused before any document" has "font NoSuchFont does not exist"
check "17 fonts refused" has "only 16 different fonts can be specified."
check "refusals write nothing" test ! -e z.pdf
check "kmcl2pdf lines and command number" bash -c "pdftotext -layout a2.pdf - | grep -q '1 *\\. display 1' && pdftotext -layout a2.pdf - | grep -q 'x(1) café'"
check "wide characters" bash -c "pdftotext a2.pdf - | grep -q 'ab漢字cd'"
check "header on each page" test "$(pdftotext long.pdf - | grep -c 'Page [0-9]')" -ge 2
check "short pages keep every line" test "$(pdftotext short.pdf - | tr -d '\f' | grep -c '^line [0-9]')" = 130
check "short pages of the grid's 8 lines" bash -c 'pdfinfo short.pdf | grep -q "^Pages: *17"'
# A font taller than the room between the margins: a page for each line,
# each on its page.
check "a page for each line taller than the grid" bash -c 'pdfinfo tall.pdf | grep -q "^Pages: *2$"'
check "every tall line on a page" test "$(pdftotext -layout tall.pdf - | tr -d '\f' | grep -v '^ *$')" = $'a\nb'
# A command number at the end of such a page goes with its line onto the
# next one (8 lines a page: the fifth command starts page 2).
check "command numbers on the lines they number" test "$(pdftotext -layout nums.pdf - | tr -d '\f' | grep -c '^[1-6] \. display')" = 6
pdftoppm -r 72 -png long.pdf long > /dev/null
check "logo band on page 1 only" /usr/bin/python3 - <<'PY'
import sys
from PIL import Image
def dark(n):
    im = Image.open(n).convert('RGB')
    # The band starts at the left margin under the top margin.
    return sum(1 for x in range(74, 120) for y in range(74, 100) if sum(im.getpixel((x, y))) < 100)
pages = sorted(__import__('glob').glob('long-*.png'))
sys.exit(0 if len(pages) >= 2 and dark(pages[0]) > 200 and dark(pages[1]) == 0 else 1)
PY
pdftoppm -r 144 -singlefile -png a2.pdf a2 > /dev/null
check "box strokes and wide characters in their cells" /usr/bin/python3 - <<'PY'
import sys
from PIL import Image
im = Image.open('a2.png').convert('L'); r = 2.0   # 144 dpi
F, cell, left, top = 9, 5.4, 72, 72
def ink(c0, c1, line):
    # The cells c0..c1 of line (0 the first) of the grid: 72 lines of 9
    # points under the 1-inch top margin.
    yb = top + (line + 1) * F
    return sum(1 for x in range(int((left + c0 * cell) * r), int((left + c1 * cell) * r))
               for y in range(int((yb - F) * r), int(yb * r)) if im.getpixel((x, y)) < 128)
# Line 2 is the box run: strokes across cells 0-4; line 3: "ab", two wide
# characters over cells 2-5, "cd" in cells 6-7 and "|" in cell 8.
ok = ink(0, 3, 2) > 0 and ink(4, 5, 2) > 0
ok = ok and ink(2, 6, 3) > 0 and ink(8, 9, 3) > 0 and ink(9.2, 12, 3) == 0
sys.exit(0 if ok else 1)
PY
# The header line never lies on other text: above the first line of the
# body, and on the logo's page below the logo's tagline.
printf 'line 1\nline 2\nline 3\n' > few.log
cat > head.do <<'DO'
translate few.log logo.pdf, translator(log2pdf) logo(on) header(on)
translate few.log nologo.pdf, translator(log2pdf) logo(off) header(on)
DO
run head.do
for f in logo nologo; do
  pdftotext -bbox $f.pdf $f.html
  check "$f: header on a line of its own" /usr/bin/python3 - $f.html <<'PY'
import re, sys
words = [(float(a), float(b), float(c), float(d), t) for a, b, c, d, t in
         re.findall(r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>', open(sys.argv[1]).read())]
def meet(p, q):
    return p[0] < q[2] and q[0] < p[2] and p[1] < q[3] and q[1] < p[3]
clash = [(p[4], q[4]) for i, p in enumerate(words) for q in words[i + 1:] if meet(p, q)]
head = [w for w in words if w[4] == 'Page']
body = [w for w in words if w[4] == 'line']
ok = not clash and head and body and head[0][3] <= min(w[1] for w in body)
if any(w[4] == 'Statistics' for w in words):
    ok = ok and head[0][1] >= max(w[3] for w in words if w[4] == 'Statistics')
sys.exit(0 if ok else 1)
PY
done
exit $fail
