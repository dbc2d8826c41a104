#!/usr/bin/env bash
# Graphs drawn with gdi and written by translate as SVG: the documents parse
# as XML and render with rsvg-convert; the head, styles, patterns, clip
# paths, shapes, markers, pies and texts; the SVG and shared options with
# their errors; the frame's failures leave no file; a write failure ends the
# export with the output deleted.
source "$(dirname "$0")/lib/common.sh" "$1"
command -v rsvg-convert > /dev/null || { echo "FAILED: rsvg-convert (librsvg2-bin) is not installed"; exit 1; }
/usr/bin/python3 -c 'import PIL' 2> /dev/null || { echo "FAILED: python3-pil is not installed"; exit 1; }
has() { grep -qF -- "$1" "${2:-out.txt}"; }
xml_ok() { /usr/bin/python3 -c 'import sys, xml.dom.minidom as m; m.parse(sys.argv[1])' "$1"; }
renders() { rsvg-convert -o "$1.png" "$1" 2> rsvg.err && test -s "$1.png"; }
run() { "$korva" -q < "$1" > out.txt 2>&1; }

# A drawing of every kind of element, with colours set directly.
cat > draw.do <<'DO'
gdi init 6 4 255 255 255
gdi linergb = 255 0 0
gdi gm_linewidth = 2
gdi alignstroke = center
gdi penchange
gdi shadergb = 0 0 255
gdi shadelevel = 100
gdi shadepattern = pattern10
gdi shadechange
gdi textrgb = 0 128 255
gdi textsize = 12
gdi textchange
gdi rectangle 1000 1000 9000 9000
gdi line 10000 1000 20000 5000
gdi polybegin
gdi moveto 22000 1000
gdi lineto 30000 1000
gdi lineto 26000 6000
gdi polyend
gdi oval 12000 12000 16000 14000
gdi pieslice 4000 16000 2000 0 360
gdi pieslice 9000 16000 2000 -180 180
gdi pieslice 14000 16000 2000 0 90
gdi text 2000 19000 a & b <c> "q" 'a'
gdi text 2000 17500  lead
gdi exttext 12000 19000 x{sup:2} y
gdi shadepattern = pattern4
gdi shadechange
gdi rectangle 20000 12000 24000 16000
gdi end
DO
{ cat draw.do; echo 'translate @Graph g.svg'; } > job.do
run job.do
check "written" has "(file g.svg written in SVG format)"
check "parses as XML" xml_ok g.svg
check "renders" renders g.svg
check "6 x 4 in viewBox" grep -qF 'width="6.00in" height="4.00in" viewBox="0 0 4320 2880"' g.svg
check "CR LF line ends" bash -c "! grep -qv \$'\\r\$' g.svg"
check "one tail" test "$(grep -c '</svg>' g.svg)" = 1
check "background rectangle" grep -qF '<rect x="0" y="0" width="4320" height="2880" style="fill:#FFFFFF;stroke:none"/>' g.svg
# Mapping: x * 4320 / 32000, y from the top: 2880 - y * 2880 / 21333.
check "line mapped" grep -qF '<line x1="1350.00" y1="2745.00" x2="2700.00" y2="2204.99" style="stroke:#FF0000;stroke-width:3.00"/>' g.svg
check "rectangle filled blue, red stroke" grep -qF '<rect x="135.00" y="1664.98" width="1080.00" height="1080.02" style="fill:#0000FF;stroke:#FF0000;stroke-width:3.00"/>' g.svg
check "polygon in defs with a clip-mode stroke" grep -qF '<use xlink:href="#path_' g.svg
check "ellipse" grep -qF '<ellipse cx="1890.00" cy="1124.97" rx="270.00" ry="135.00"' g.svg
# A pie of a whole turn is a disc, both from 0 to 360 and from -180 to 180;
# a quarter is a path with its arc.
check "two discs for whole-turn pies" test "$(grep -c '<circle cx=' g.svg)" = 2
check "quarter pie arc" grep -qE '<path d="M1890.00 719.97 L2160.00 719.97 A270.00 270.00 0 0 0 1890.00 449.96 Z"' g.svg
check "text escaped" grep -qF '>a &amp; b &lt;c&gt; "q" '"'"'a'"'"'</text>' g.svg
check "text colour with lower-case blue" grep -qF 'fill:#0080ff' g.svg
check "leading blank as no-break space" grep -qF $'>\xc2\xa0lead</text>' g.svg
check "superscript tspans" /usr/bin/python3 - g.svg <<'PY'
import sys, xml.dom.minidom as m
d = m.parse(sys.argv[1])
for t in d.getElementsByTagName('text'):
    sp = t.getElementsByTagName('tspan')
    if len(sp) == 3:
        dy = [s.getAttribute('dy') for s in sp]
        sizes = [float(s.getAttribute('style').split('font-size:')[1].rstrip('px')) for s in sp]
        # R = round(21333 * 12 / (4 * 72)) = 889 device units: the
        # superscript rises 11R/21 and comes back down.
        rise = 2880 * (11 * 889 / 21) / 21333
        ok = dy[0] == '' and abs(float(dy[1].rstrip('px')) + rise) < 0.01 and abs(float(dy[2].rstrip('px')) - rise) < 0.01
        ok = ok and abs(sizes[1] / sizes[0] - 0.583) < 0.001 and [s.firstChild.data for s in sp] == ['x', '2', '\xa0y']
        sys.exit(0 if ok else 1)
sys.exit(1)
PY
check "hatch pattern defined once and used" bash -c "test \$(grep -c '<pattern id=\"pattern_' g.svg) = 1 && grep -q 'fill:url(#pattern_' g.svg"
# rsvg-convert's pixels: inside the filled rectangle (device 5000, 5000 ->
# 1/3 across at 96 dpi: 576 x 384 px) blue, the page outside it white.
check "rendered pixels" /usr/bin/python3 - g.svg.png <<'PY'
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert('RGB')
w, h = im.size
def at(x, y):
    return im.getpixel((int(x / 32000 * w), int(h - y / 21333 * h)))
ok = (w, h) == (576, 384) and at(5000, 5000) == (0, 0, 255) and at(31000, 20000) == (255, 255, 255)
sys.exit(0 if ok and at(26000, 3000) == (0, 0, 255) else 1)   # inside the filled triangle
PY

# Every marker kind, in verbose mode with its class name; a turned square
# carries its rotation; no marker for "none".
{ echo 'gdi init 6 4 255 255 255'
  echo 'gdi gm_linewidth = 1'
  echo 'gdi penchange'
  i=0
  for m in point circle square oldtriangle oldsmcircle olddiamond oldplus oldcross diamond triangle plus x \
           smdiamond smsquare smcircle smtriangle smplus smx lgx arrow arrowf pipe v smv none; do
    echo "gdi symbol = $m"
    echo "gdi point $((1000 + i * 1200)) 10000"
    i=$((i + 1))
  done
  echo 'gdi symbol = square'
  echo 'gdi symbolangle = 45'
  echo 'gdi point 5000 5000'
  echo 'gdi end'
  echo 'translate @Graph m.svg, verbose'
} > job.do
run job.do
check "markers parse" xml_ok m.svg
check "markers render" renders m.svg
check "marker classes in order" /usr/bin/python3 - m.svg <<'PY'
import sys, re
seen = []
for c in re.findall(r'class="(sym[A-Za-z]+)"', open(sys.argv[1]).read()):
    if not seen or seen[-1] != c:
        seen.append(c)
want = ['symPoint', 'symCircle', 'symSquare', 'symOldTriangle', 'symOldCircle', 'symOldSmallDiamond',
        'symOldSmallPlus', 'symOldSmallX', 'symDiamond', 'symTriangle', 'symPlus', 'symX', 'symSmallDiamond',
        'symSmallSquare', 'symSmallCircle', 'symSmallTriangle', 'symSmallPlus', 'symSmallX', 'symLargeX',
        'symArrow', 'symArrowF', 'symPipe', 'symX', 'symSmallX', 'symSquare']
sys.exit(0 if seen == want else 1)
PY
check "turned square" grep -qF 'transform="rotate(-45.00 675.00 2204.99)"' m.svg

# Point clouds: one styled group of bare markers; a variable whose minimum
# equals its maximum puts its points on the box's first edge (device 1000,
# 1000 to 20000, 20000).
cat > job.do <<'DO'
drop _all
input x y c
1000 2000 5
2000 . 5
3000 4000 5
end
serset create x y c
gdi init 6 4 255 255 255
gdi symbol = circle
gdi pointcloud 0 1 0 1000 1000 20000 20000
gdi pointcloud 0 2 0 1000 1000 20000 20000
gdi end
translate @Graph pc.svg, verbose
DO
run job.do
check "point clouds parse" xml_ok pc.svg
check "point clouds: groups of bare markers" /usr/bin/python3 - pc.svg <<'PY'
import sys, xml.dom.minidom as m
d = m.parse(sys.argv[1])
gs = d.getElementsByTagName('g')
ok = len(gs) == 2 and all(g.getAttribute('id') == 'pointCloud' and g.getAttribute('style') for g in gs)
cs = [[(c.getAttribute('cx'), c.getAttribute('cy'), c.getAttribute('style')) for c in g.getElementsByTagName('circle')] for g in gs]
# y from 2000 to 4000 onto 1000..20000, x from 1000 to 3000 onto 1000..20000;
# the observation with a missing y is left out.
ok = ok and [(a, b) for a, b, _ in cs[0]] == [('135.00', '2745.00'), ('2700.00', '179.96')]
ok = ok and [(a, b) for a, b, _ in cs[1]] == [('135.00', '2745.00'), ('1417.50', '2745.00'), ('2700.00', '2745.00')]
ok = ok and all(st == '' for g in cs for _, _, st in g)
sys.exit(0 if ok else 1)
PY

# Inner and outer stroke alignment of polygons and pies: the stroke is
# doubled and clipped to the inside, or to the outside through an even-odd
# frame.
cat > job.do <<'DO'
gdi init 6 4 255 255 255
gdi gm_linewidth = 4
gdi alignstroke = inside
gdi penchange
gdi polybegin
gdi moveto 1000 1000
gdi lineto 9000 1000
gdi lineto 5000 8000
gdi polyend
gdi pieslice 20000 10000 3000 0 90
gdi alignstroke = outside
gdi penchange
gdi polybegin
gdi moveto 11000 1000
gdi lineto 19000 1000
gdi lineto 15000 8000
gdi polyend
gdi end
translate @Graph a.svg, pathprefix(q)
DO
run job.do
check "aligned strokes parse" xml_ok a.svg
check "aligned strokes render" renders a.svg
check "inner clip uses the path" grep -qF '<use xlink:href="#path_q1"/>' a.svg
# A width below 3 viewBox units is raised to 3; the clipped stroke doubles it.
check "inner stroke doubled and clipped" grep -qF 'stroke-width:6.00" clip-path="url(#clipPath_q1)"/>' a.svg
check "pie clipped to itself" grep -qF 'clip-path="url(#clipPath_q2)"' a.svg
check "outer clip is an even-odd frame" grep -qF '<path clip-rule="evenodd" d="M0.00 0.00 h4320.00 v2880.00 h-4320.00 Z M2700.00 1529.98 M1485.00 2745.00' a.svg

# Options: sizes, prefixes, verbose, switches; none carries over.
{ cat draw.do
  echo 'translate @Graph w.svg, width(400px) pathprefix(my_) verbose bgfill(off) nbsp(off)'
  echo 'translate @Graph p.svg, height(2 in)'
  echo 'translate @Graph b.svg, width(4in) height(100 pixels)'
  echo 'translate @Graph n.svg'
} > job.do
run job.do
check "width 400px gives 400 x 267 px" grep -qF 'width="400px" height="267px" viewBox="0 0 4320 2880"' w.svg
check "height 2 in" grep -qF 'width="3.00in" height="2.00in"' p.svg
check "both sizes: viewBox follows the aspect" grep -qF 'width="4.00in" height="100px" viewBox="0 0 4320 1500"' b.svg
check "prefix ids restart at 1" bash -c "grep -q 'id=\"path_my_1\"' w.svg && grep -q 'id=\"pattern_my_1\"' w.svg"
check "verbose opacities" grep -qF 'stroke-opacity:1.00' w.svg
check "bgfill off: no background" bash -c "! grep -q 'width=\"4320\" height=\"2880\" style' w.svg"
check "nbsp off: preserved blanks" grep -qF 'xml:space="preserve"> lead</text>' w.svg
check "no carry-over" bash -c "! grep -q 'my_' n.svg && ! grep -q 'opacity' n.svg && grep -q 'in\" viewBox=\"0 0 4320 2880\"' n.svg"
for f in w p b n; do check "$f.svg parses" xml_ok $f.svg; done

# The blanks before the labels of a pie's key: rendered by rsvg-convert,
# each label stands as far from its symbol as in the PNG export, with the
# blanks written as no-break spaces (the default) and as blanks.
cat > job.do <<'DO'
set obs 1
gen a = 3
gen b = 1
graph7 a b, pie
translate @Graph key.png
translate @Graph key.svg
translate @Graph keyoff.svg, nbsp(off)
DO
run job.do
for f in key keyoff; do check "$f.svg renders" renders $f.svg; done
check "key labels keep their gap" /usr/bin/python3 - key.png key.svg.png keyoff.svg.png <<'PY'
import sys
from PIL import Image
# The first row of the key, at the top right: the symbol is the box whose
# sides run down the whole row; the gap is from its right side to the
# label's first ink, as a share of the picture's width.
def gap(f):
    im = Image.open(f).convert('L')
    w, h = im.size
    ink = lambda x, y: im.getpixel((x, y)) < 230
    x0 = int(w * 0.6)
    band = []
    for y in range(int(h * 0.3)):
        if any(ink(x, y) for x in range(x0, w)): band.append(y)
        elif band: break
    sides = [x for x in range(x0, w) if sum(ink(x, y) for y in band) >= 0.8 * len(band)]
    right = max(sides)
    label = min(x for x in range(right + 1, w) if any(ink(x, y) for y in band))
    return (label - right) / w
png = gap(sys.argv[1])
bad = [(f, gap(f), png) for f in sys.argv[2:] if not 0.5 * png <= gap(f) <= 2 * png]
print(*bad, sep="\n")
sys.exit(1 if bad or png <= 0 else 0)
PY

# Option errors: message, code, no file; an existing file is kept under
# replace.
printf 'old\n' > keep.svg
cat > job.do <<'DO'
gdi init 6 4 255 255 255
gdi line 0 0 1000 1000
gdi end
capture noisily translate @Graph e1.svg, width(4 cm)
display "rc " _rc
capture noisily translate @Graph e2.svg, pathprefix(9ab)
display "rc " _rc
capture noisily translate @Graph e3.svg, pathprefix(a.b)
display "rc " _rc
capture noisily translate @Graph keep.svg, replace xsize(0.4)
display "rc " _rc
capture noisily translate @Graph keep.svg, replace scheme(bla)
display "rc " _rc
capture noisily translate @Graph keep.svg, replace pen2_color(255,0,0)
display "rc " _rc
capture noisily translate @Graph keep.svg, replace pen2_color(256 0 0)
display "rc " _rc
capture noisily translate @Graph keep.svg, replace mag(50)
display "rc " _rc
capture noisily translate @Graph keep.svg, replace bgfill(yes)
display "rc " _rc
capture noisily translate @Graph keep.svg, replace symmag_all(1.5)
display "rc " _rc
capture noisily translate @Graph keep.svg, replace pen3_thick(10)
display "rc " _rc
capture noisily translate @Graph keep.svg, replace orientation(l)
display "rc " _rc
capture noisily translate @Graph e4.svg, name(nosuch)
display "rc " _rc
DO
run job.do
check "invalid width" has "'4 cm' is an invalid width"
check "invalid prefix (digit first)" has "'9ab' is an invalid path prefix"
check "invalid prefix (full stop)" has "'a.b' is an invalid path prefix"
check "xsize range" has "xsize must be between 0.500 and 20.000"
check "scheme word" has 'scheme "bla" invalid'
check "rgb with commas" has "invalid rgb value in pen2_color()"
check "rgb range" has "pen2_color must be between 0 and 255"
check "mag not an SVG option" has "option mag() not allowed"
check "on or off" has "on or off required"
check "integer expected" has '"1.5" found where integer expected'
check "thickness range" has "pen3_thick must be between 1 and 9"
check "unknown graph name" has "could not find Graph window"
check "codes" test "$(grep -c '^rc ' out.txt)" = 13
check "codes are 198, 100 and 693" test "$(grep '^rc ' out.txt | tr '\n' ' ')" = "rc 198 rc 198 rc 198 rc 198 rc 198 rc 198 rc 198 rc 198 rc 100 rc 198 rc 198 rc 198 rc 693 "
check "no files from failed options" bash -c '! ls e1.svg e2.svg e3.svg e4.svg 2> /dev/null'
check "existing file kept" test "$(cat keep.svg)" = old

# Path prefixes go into id attributes: control characters and bytes that
# are not UTF-8 would make the document unreadable, so they are refused
# like the other invalid prefixes; a letter beyond ASCII is kept.
cat > job.do <<'DO'
gdi init 6 4 255 255 255
gdi gm_linewidth = 4
gdi penchange
gdi polybegin
gdi moveto 1000 1000
gdi lineto 9000 1000
gdi lineto 5000 8000
gdi polyend
gdi end
capture noisily translate @Graph x1.svg, pathprefix("a`=char(1)'b")
display "rc " _rc
capture noisily translate @Graph x2.svg, pathprefix("a`=char(27)'b")
display "rc " _rc
capture noisily translate @Graph x3.svg, pathprefix("a`=char(255)'b")
display "rc " _rc
translate @Graph x4.svg, pathprefix(été)
DO
run job.do
for i in 1 2 3; do
  check "prefix with a byte that is no text character refused ($i)" test "$(grep '^rc ' out.txt | sed -n ${i}p)" = "rc 198"
  check "no file for a refused prefix ($i)" test ! -e x$i.svg
done
check "refusal message" test "$(grep -c "is an invalid path prefix" out.txt)" = 3
check "a prefix of letters beyond ASCII kept" bash -c "grep -q 'id=\"path_été1\"' x4.svg && /usr/bin/python3 -c 'import sys, xml.dom.minidom as m; m.parse(sys.argv[1])' x4.svg"

# Schemes and pens: with usepens the pen colours of the scheme and the
# pen options reach the strokes, and pen 0 of the export's scheme fills the
# background, not the drawing's own black.
cat > job.do <<'DO'
gdi init 6 4 0 0 0, usepens
gdi pen = 2
gdi penchange
gdi line 0 0 1000 1000
gdi end
translate @Graph s1.svg, scheme(mono) pen2_color(10 20 30) pen2_thick(9)
translate @Graph s2.svg, pen2_color(1 2 3)
translate @Graph s3.svg, scheme(mono)
DO
run job.do
# Pen widths come from the width class, in points: (9 - 1) * 0.05 + 0.1 =
# 0.5 points, 5 tenths of a point in the picture; class 1 (0.1 points) is
# raised to the 3 units of the thinnest line.
check "pen colour and width options" grep -qF 'style="stroke:#0A141E;stroke-width:5.00"' s1.svg
check "thinnest pen raised to 3 units" grep -qF 'style="stroke:#000000;stroke-width:3.00"' s3.svg
check "background of the export's scheme" grep -qF 'height="2880" style="fill:#FFFFFF;stroke:none"/>' s3.svg
check "no pen carry-over" grep -qF 'stroke:#010203;' s2.svg

# The frame: nothing drawn, not a graph file, a file that exists.
printf 'not a graph\n' > t.gph
printf 'x\n' > exists.svg
cat > job.do <<'DO'
capture noisily translate @Graph none.svg
display "rc " _rc
capture noisily translate t.gph t.svg
display "rc " _rc
gdi init 6 4 255 255 255
gdi end
capture noisily translate @Graph exists.svg
display "rc " _rc
DO
run job.do
check "nothing drawn" has "no Graph window open"
check "not a graph file" has "t.gph not Korva gph as-is format"
check "exists" has "file exists.svg already exists"
check "frame codes" test "$(grep '^rc ' out.txt | tr '\n' ' ')" = "rc 601 rc 610 rc 602 "
check "no output left" bash -c '! ls none.svg t.svg 2> /dev/null'

# A polygon whose path text passes 32,000 bytes is written whole, and an
# outer-aligned stroke after the overflow is drawn unclipped.
{ echo 'gdi init 6 4 255 255 255'
  echo 'gdi alignstroke = outside'
  echo 'gdi gm_linewidth = 2'
  echo 'gdi penchange'
  echo 'gdi polybegin'
  echo 'gdi moveto 100 100'
  for i in $(seq 1 3000); do echo "gdi lineto $((100 + i * 10)) $((100 + (i % 50) * 200))"; done
  echo 'gdi polyend'
  echo 'gdi end'
  echo 'translate @Graph big.svg'
} > job.do
run job.do
check "big polygon parses" xml_ok big.svg
check "big polygon: every point" /usr/bin/python3 - big.svg <<'PY'
import sys, xml.dom.minidom as m
d = m.parse(sys.argv[1])
p = [e for e in d.getElementsByTagName('path') if e.getAttribute('id').startswith('path_')][0]
sys.exit(0 if p.getAttribute('d').count('L') == 3000 else 1)
PY
check "no empty clip reference" bash -c "! grep -qF 'url(#)' big.svg"
check "big polygon renders" renders big.svg

# Control characters in a text (other than tab, LF and CR) cannot stand in
# XML at all: they are dropped, so the document still parses, with the rest
# of the text kept.
cat > job.do <<'DO'
local c = char(1) + "x" + char(27) + char(12)
gdi init 6 4 255 255 255
gdi textsize = 12
gdi textchange
gdi text 2000 19000 A`c'B & C
gdi exttext 2000 15000 D`c'E{sup:2}
gdi end
translate @Graph ctl.svg
DO
run job.do
check "control characters: written" has "(file ctl.svg written in SVG format)"
check "control characters: parses as XML" xml_ok ctl.svg
check "control characters: texts kept" /usr/bin/python3 - ctl.svg <<'PY'
import sys, xml.dom.minidom as m
d = m.parse(sys.argv[1])
def text(e):
    return ''.join(c.data.strip() if c.nodeType == c.TEXT_NODE else text(c) for c in e.childNodes)
got = [text(e).strip() for e in d.getElementsByTagName('text')]
sys.exit(0 if 'AxB & C' in got and 'DxE2' in got else 1)
PY

# A failed write ends the export: the output is deleted and the failure
# reported (writes past 4 KiB fail, as on a full disk).
{ grep -v '^gdi end$' draw.do
  echo 'forvalues i = 1/400 {'
  echo "    gdi line \`i' 0 \`i' 20000"
  echo '}'
  echo 'gdi end'
  echo 'capture noisily translate @Graph full.svg'
  echo 'display "rc " _rc'
} > job.do
(trap '' XFSZ; ulimit -f 4; exec "$korva" -q < job.do > out.txt 2>&1)
check "write failure reported" has "file full.svg I/O error on write"
check "write failure code" has "rc 693"
check "write failure: no file" test ! -e full.svg

# Fresh jitter seeds.
printf 'display c(jitterseed)\ndisplay c(jitterseed)\ndisplay c(jitterseed)\n' > job.do
run job.do
check "jitter seeds of a fresh process" test "$(grep -E '^[0-9]+$' out.txt | tr '\n' ' ')" = "41833 49553 156289 "
exit $fail
