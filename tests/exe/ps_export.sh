#!/usr/bin/env bash
# Graphs drawn with gdi and written by translate as PostScript and EPS:
# ghostscript renders every file without an error and the pixels lie where
# the drawing puts them; the head (bounding boxes, placement, logo), the
# style definitions written once, patterns, dashes, shapes, markers, pies,
# text escapes and KMCL runs, the stroke font, CMYK, one trailer; the
# PostScript and EPS options with their errors; the frame's failures leave
# no file; a failed write deletes the output.
source "$(dirname "$0")/lib/common.sh" "$1"
command -v gs > /dev/null || { echo "FAILED: ghostscript (gs) is not installed"; exit 1; }
/usr/bin/python3 -c 'import PIL' 2> /dev/null || { echo "FAILED: python3-pil is not installed"; exit 1; }
# has TEXT [FILE]: the bytes of TEXT (line ends and all) occur in FILE.
has() {
  /usr/bin/python3 -c 'import os, sys; sys.exit(0 if os.fsencode(sys.argv[1]) in open(sys.argv[2], "rb").read() else 1)' \
    "$1" "${2:-out.txt}"
}
export -f has
count() { grep -cF -- "$1" "$2"; }
# Renders at 72 dpi (one pixel a point); a PostScript error fails.
renders() {
  gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r72 -dEPSCrop -o "$1.png" "$1" > gs.out 2>&1 &&
    ! grep -q "Error" gs.out && test -s "$1.png"
}
run() { "$korva" -q < "$1" > out.txt 2>&1; }

cat > draw.do <<'DO'
gdi init 6 4 255 255 255
gdi linergb = 255 0 0
gdi gm_linewidth = 20
gdi alignstroke = center
gdi penchange
gdi penchange
gdi shadergb = 0 0 255
gdi shadelevel = 100
gdi shadepattern = pattern10
gdi shadechange
gdi textrgb = 0 128 255
gdi textsize = 12
gdi textchange
gdi rectangle 9000 9000 1000 1000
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
gdi text 2000 19000 (a) \ cafE9
gdi exttext 12000 19000 x{sup:2} y
gdi shadepattern = pattern4
gdi shadechange
gdi rectangle 20000 12000 24000 16000
gdi shadepattern = pattern4
gdi shadechange
gdi shadepattern = pattern10
gdi shadechange
gdi end
DO
sed -i 's/cafE9/caf\xc3\xa9/' draw.do
{ cat draw.do
  echo 'translate @Graph g.ps'
  echo 'translate @Graph g.eps'
  echo 'translate @Graph c.eps, cmyk(on)'
  echo 'translate @Graph l.eps, orientation(landscape) mag(50)'
  echo 'translate @Graph l.ps, orientation(l) pagesize(a4) lmargin(0) tmargin(2)'
} > job.do
run job.do
check "written as PostScript" has "(file g.ps written in PostScript format)"
check "written as EPS" has "(file g.eps written in EPS format)"
for f in g.ps g.eps c.eps l.eps l.ps; do check "$f renders" renders $f; done
check "CR LF line ends" bash -c "! grep -qv \$'\\r\$' g.eps"
check "PostScript head" test "$(head -2 g.ps | tr -d '\r' | tr '\n' '|')" = "%!PS-Adobe-2.0|%% This is a Korva generated postscript file|"
check "PostScript: no bounding box" bash -c "! grep -q BoundingBox g.ps"
check "PostScript: logo and its call" bash -c "grep -q '^/Zizad {Klogo} def' g.ps && grep -q 'Zizad.\$' g.ps"
check "PostScript: portrait placement" has $'\r\n72.0000 432.0000 translate\r' g.ps
check "EPS head" test "$(head -5 g.eps | tr -d '\r' | tr '\n' '|')" = "%!PS-Adobe-2.0 EPSF-2.0|%% This is a Korva generated postscript file|%%BoundingBox: 0 0 432 288|%%HiResBoundingBox: 0.000 0.000 432.000 288.000|%%DocumentNeededResources: font Helvetica|"
check "EPS: no logo, no placement" bash -c "! grep -q -e Zizad -e Klogo -e '^[0-9.]* [0-9.]* translate' g.eps"
check "ratios" bash -c "has \$'/xratio 0.013500 def\\r' g.eps && has \$'/yratio 0.013500 def\\r' g.eps"
check "landscape EPS at half size" bash -c "grep -qF '%%BoundingBox: 0 0 144 216' l.eps && grep -qF '%%HiResBoundingBox: 0.000 0.000 144.000 216.000' l.eps && has \$'0.0000 216.0000 translate\\r\\n-90 rotate\\r' l.eps"
check "landscape A4 PostScript" has $'\r\n163.4400 841.6800 translate\r\n-90 rotate\r\n' l.ps
check "one trailer" test "$(count 'S showpage' g.eps) $(count '%%EOF' g.eps)" = "1 1"
check "base font re-encoded once" test "$(count '/Helvetica /Helvetica-0 MF-Helvetica' g.eps)" = 1
# The same pen committed twice writes its width and colour once.
check "pen written once" test "$(count '/Slrgb {1.000 0.000 0.000} def' g.eps) $(count '/Slw 0.270 def' g.eps)" = "1 1"
check "rectangle corners sorted" has $'1000 1000 9000 9000 1 1 Srect\r' g.eps
check "line outside a polygon" has $'10000 1000 20000 5000 Sln\r' g.eps
check "polygon" bash -c "has \$'Sbp\\r\\n20000 5000 Sm\\r\\n22000 1000 Sm\\r\\n30000 1000 SPl\\r\\n26000 6000 SPl\\r\\n1 1 Sep\\r' g.eps"
check "oval" has $'14000 13000 2000 1000 1 1 Sellipse\r' g.eps
# Whole-turn pies are discs; a quarter is a slice.
check "discs of whole turns" test "$(grep -cE '^(2000 14000|7000 14000) (6000 18000|11000 18000)|^[0-9]+ 16000 2000 2000 1 1 Sellipse' g.eps)" = 2
check "quarter pie" has $'14000 16000 2000 0.000 90.000 1 1 Spie\r' g.eps
check "text escapes" has $'2000 18378 0.000 889 (\\(a\\) \\\\ caf\\351) Stxtl\r' g.eps
check "superscript run" has $'465 dup 4 3 roll exch 0.000 sin mul sub 3 1 roll 0.000 cos mul add\r' g.eps
check "superscript size" has $'0.000 518\r' g.eps
check "left KMCL start" has $'12000 18378 2 copy\r' g.eps
check "pattern machinery once" test "$(count '[/Pattern /DeviceRGB] setcolorspace' g.eps) $(count 'makepattern /Spattern4 exch def' g.eps)" = "1 1"
check "back to a solid fill" test "$(tail -8 g.eps | grep -c 'Sspattern Spattern0 def')" = 1
check "CMYK procedures" bash -c "grep -qF 'Slcmyk setcmykcolor' c.eps && ! grep -q 'setrgbcolor' c.eps && has \$'0.000 0.000 0.000 0.000 setcmykcolor\\r' c.eps && grep -qF '/Slcmyk {0.000 1.000 1.000 0.000} def' c.eps && grep -qF '[/Pattern /DeviceCMYK] setcolorspace' c.eps"
check "rendered pixels" /usr/bin/python3 - g.eps.png <<'PY'
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert('RGB')
w, h = im.size
# Device point (x, y) at 72 dpi: x * 0.0135 from the left, y * 0.0135 up.
at = lambda x, y: im.getpixel((int(x * 0.0135), int(h - 1 - y * 0.0135)))
blue = lambda p: p[2] > 200 and p[0] < 60 and p[1] < 60
ok = (w, h) == (432, 288) and blue(at(5000, 5000)) and at(31000, 20000) == (255, 255, 255)
ok = ok and blue(at(26000, 3000)) and blue(at(4000, 16000)) and blue(at(9000, 16000))
ok = ok and blue(at(14000, 13000)) and at(11000, 13000) == (255, 255, 255)
# The hatched square is partly blue.
n = sum(blue(at(x, y)) for x in range(20300, 23700, 100) for y in range(12300, 15700, 100))
sys.exit(0 if ok and 0.05 < n / 34 / 34 < 0.7 else 1)
PY
check "landscape pixels" /usr/bin/python3 - l.eps.png <<'PY'
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert('RGB')
# Turned a quarter clockwise at half size: device (x, y) lands at pixel
# (y * 0.00675, x * 0.00675).
blue = lambda p: p[2] > 200 and p[0] < 60 and p[1] < 60
p = lambda x, y: im.getpixel((int(y * 0.00675), int(x * 0.00675)))
sys.exit(0 if im.size == (144, 216) and blue(p(5000, 5000)) and p(31000, 20000) == (255, 255, 255) else 1)
PY

# Markers: every kind, a turned one wrapped in gsave and grestore, one
# outside the kinds with the wrapper only; dashed lines cut into pieces
# that carry the pattern across segments; aligned strokes; a point cloud
# with a constant variable on the box's first edge.
{ echo 'drop _all'
  echo 'input x y c w'
  echo '1000 2000 5 1'
  echo '2000 . 5 .'
  echo '3000 4000 5 4'
  echo 'end'
  echo 'serset create x y c'
  echo 'gdi init 6 4 255 255 255'
  echo 'gdi gm_linewidth = 10'
  echo 'gdi alignstroke = center'
  echo 'gdi penchange'
  i=0
  for m in point circle square oldtriangle oldsmcircle olddiamond oldplus oldcross diamond triangle plus x \
           smdiamond smsquare smcircle smtriangle smplus smx lgx arrow arrowf pipe v smv; do
    echo "gdi symbol = $m"
    echo "gdi point $((1000 + i * 1200)) 10000"
    i=$((i + 1))
  done
  echo 'gdi symbol = square'
  echo 'gdi symbolangle = 45'
  echo 'gdi point 5000 5000'
  echo 'gdi symbol = none'
  echo 'gdi point 6000 5000'
  echo 'gdi symbolangle = 0'
  echo 'gdi symbol = circle'
  echo 'gdi pointcloud 0 2 0 1000 1000 20000 20000'
  echo 'gdi alignstroke = outside'
  echo 'gdi penchange'
  echo 'gdi rectangle 1000 15000 3000 17000'
  echo 'gdi linedash = 1000 1000'
  echo 'gdi penchange'
  echo 'gdi moveto 10000 15000'
  echo 'gdi lineto 12500 15000'
  echo 'gdi lineto 12500 17500'
  echo 'gdi end'
  echo 'translate @Graph m.eps'
} > job.do
run job.do
check "markers render" renders m.eps
check "marker procedures in kind order" /usr/bin/python3 - m.eps <<'PY'
import sys, re
lines = open(sys.argv[1], newline='').read().split('\r\n')
body = lines[[i for i, l in enumerate(lines) if l.endswith('Sbgfill') and not l.startswith('/')][0]:]
body = body[:body.index('gsave')]
# Squares are rectangles from their corner just below the row.
seen = [l.split()[-1] for l in body if re.match(r'^\d+ (10000|9[0-9]{3}) ', l)]
want = ['Spt', 'Scc', 'Srect', 'Soldtri', 'Scc', 'Sdia', 'Splu', 'Scro', 'Sdia', 'Stri', 'Splu', 'Scro', 'Sdia',
        'Srect', 'Scc', 'Stri', 'Splu', 'Scro', 'Scro', 'Sarr', 'Sarr', 'Spipe', 'Sv', 'Sv']
sys.exit(0 if seen == want else 1)
PY
check "turned marker" has $'gsave\r\n5000 5000 -45.000 Stransrot \r\n4828 4828 5172 5172 1 0 Srect\r\ngrestore\r' m.eps
check "no marker for none" has $'gsave\r\n6000 5000 -45.000 Stransrot \r\ngrestore\r' m.eps
check "constant point-cloud variable on the first edge" bash -c "has \$'1000 1000 ' m.eps && has \$'10500 1000 ' m.eps && has \$'20000 1000 ' m.eps"
check "outside-aligned rectangle" bash -c "has \$'1000 15000 3000 17000 0 0 Srect\\r\\n995 14995 3005 17005 1 0 Srect\\r' m.eps"
# Dashes of 1,000 on, 1,000 off: the second segment goes on with the
# phase the first one ended in.
check "dash pieces across segments" test "$(grep -a 'Sln.$' m.eps | tr -d '\r' | tr '\n' '|')" = "10000 15000 11000 15000 Sln|12000 15000 12500 15000 Sln|12500 15000 12500 15500 Sln|12500 16501 12500 17500 Sln|"

# Serset kinds: a weighted scatter skips missing and negative weights and
# sizes its markers by the root of the weight; a scatter line of connect
# type ascending starts again where x falls. Centred KMCL text measures
# every run before it draws.
cat > job.do <<'DO'
drop _all
input x y w
1000 2000 1
2000 3000 .
3000 4000 4
1500 5000 1
2500 6000 -1
end
serset create x y w
gdi init 6 4 255 255 255
gdi gm_linewidth = 10
gdi alignstroke = center
gdi penchange
gdi symbol = circle
gdi scatterweight 0 1 2 3 1
gdi scatterline_connect_type = ascending
gdi penchange
gdi scatterline 0 1 2
gdi texthalign = center
gdi textsize = 10
gdi textchange
gdi exttext 16000 10000 a{it:b}
gdi end
translate @Graph s.eps
DO
run job.do
check "serset kinds render" renders s.eps
check "weighted scatter" has $'\r\n1000 2000 172 1 0 Scc \r\n3000 4000 339 1 0 Scc \r\n1500 5000 172 1 0 Scc \r\n' s.eps
check "ascending scatter line" has $'\r\n1000 2000 Sm\r\n2000 3000 Sl\r\n2000 3000 Sm\r\n3000 4000 Sl\r\n1500 5000 Sm\r\n2500 6000 Sl\r\n' s.eps

# Weighted markers far off the drawing or larger than it: a point beyond
# the graph's coordinates is left out (never wrapped onto the drawing) and
# every size past the largest is the largest, the same for both weights.
cat > job.do <<'DO'
drop _all
input x y w
1000 2000 1
-50000 2500 1
70000 3500 1
3000 4000 1e6
3000 5000 4e6
end
serset create x y w
gdi init 6 4 255 255 255
gdi symbol = circle
gdi scatterweight 0 1 2 3 1
gdi end
translate @Graph far.eps
DO
run job.do
radius() { grep -a "^$1 [0-9-]* 0 0 Scc" far.eps | cut -d' ' -f3; }
check "weighted points off the drawing left out" test "$(grep -ac ' Scc' far.eps)" = 6
check "weighted sizes past the largest are the largest" test "$(radius '3000 4000')" = "$(radius '3000 5000')"
check "the largest weighted marker is larger than a small one" test "$(radius '3000 4000')" -gt "$(radius '1000 2000')"
check "centred KMCL text measured first" has $'16000 9481 0\r\n/Helvetica-0 findfont 741 yratio mul scalefont setfont\r\n(a) stringwidth pop add\r\n/Helvetica-Oblique-0 findfont 741 yratio mul scalefont setfont\r\n(b) stringwidth pop add\r\n2 div xratio div\r\n' s.eps
check "italic font re-encoded once" test "$(count '/Helvetica-Oblique /Helvetica-Oblique-0 MF-Helvetica-Oblique' s.eps)" = 1

# The stroke font: no PostScript text at all, only strokes.
{ echo 'gdi init 6 4 255 255 255'
  echo 'gdi textsize = 12'
  echo 'gdi textchange'
  echo 'gdi text 2000 10000 Ab'
  echo 'gdi exttext 2000 12000 x{sup:2}'
  echo 'gdi end'
  echo 'translate @Graph k.eps, korvafonts(on)'
  echo 'set UseConsoleFontLength on'
  echo 'translate @Graph lf.eps'
  echo 'translate @Graph lf.ps'
} > job.do
run job.do
check "stroke font renders" renders k.eps
check "stroke font: lines only" bash -c "! grep -q -e ' Stxtl' -e '^/fntsize' -e '^(' k.eps && test \$(grep -c ' Sl.\$' k.eps) -gt 5"
check "bare line feeds for Graph2eps under UseConsoleFontLength" bash -c "! grep -q \$'\\r' lf.eps && grep -q \$'\\r' lf.ps"

# TrueType faces of the font folders are embedded as Type 42 fonts, each
# once per document, and the text shows in them.
cat > job.do <<'DO'
gdi init 6 4 255 255 255
gdi textrgb = 0 0 0
gdi textsize = 24
gdi textchange
gdi exttext 2000 10000 CafE9 {bf:bold} x{sup:2}
gdi exttext 2000 5000 again
gdi exttext 2000 15000 {fontface "No Such Face":none}
gdi end
translate @Graph tt.eps, fontface("DejaVu Sans")
translate @Graph tt.ps, fontface("DejaVu Sans")
DO
sed -i 's/CafE9/Caf\xc3\xa9/' job.do
run job.do
for f in tt.eps tt.ps; do
  check "$f renders" renders $f
  check "$f: two faces embedded once each" test "$(count '/FontType 42 def' $f) $(count '/FontName /DejaVuSans-0 def' $f) $(count '/FontName /DejaVuSans-Bold-0 def' $f)" = "2 1 1"
done
check "the face is used by its embedded name" test "$(count '/fntsize {/DejaVuSans-0 findfont exch scalefont setfont } def' tt.eps)" = 4
check "an unknown face falls back to Helvetica" has $'/fntsize {/Helvetica-0 findfont exch scalefont setfont } def\r\n0.000 1778\r\n(none) Stxtl' tt.eps
check "Latin-1 text in the embedded face" has '(Caf\351 ) Stxtl' tt.eps
check "embedded text pixels" /usr/bin/python3 - tt.eps.png <<'PY'
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert('L')
w, h = im.size
# Dark pixels where the two lines stand, none above them.
dark = lambda x0, x1, y0, y1: sum(im.getpixel((x, y)) < 100 for x in range(x0, x1) for y in range(y0, y1))
sys.exit(0 if dark(27, 180, 140, 175) > 100 and dark(27, 100, 210, 240) > 50 and dark(0, w, 0, 60) == 0 else 1)
PY

# Options: a table of refusals, each with no file; accepted values.
printf 'x\n' > exists.eps
cat > job.do <<'DO'
gdi init 6 4 255 255 255
gdi line 0 0 16000 10000
gdi end
capture noisily translate @Graph o1.eps, xsize(0.4)
display "rc " _rc
capture noisily translate @Graph o2.eps, mag(1.5)
display "rc " _rc
capture noisily translate @Graph o3.eps, orientation(x)
display "rc " _rc
capture noisily translate @Graph o4.eps, scheme(bla)
display "rc " _rc
capture noisily translate @Graph o5.eps, pen2_color(255,0,0)
display "rc " _rc
capture noisily translate @Graph o6.eps, lmargin(1)
display "rc " _rc
capture noisily translate @Graph o7.ps, preview(on)
display "rc " _rc
capture noisily translate @Graph o8.ps, pagesize(b5)
display "rc " _rc
capture noisily translate @Graph o9.ps, tmargin(21)
display "rc " _rc
capture noisily translate @Graph o10.eps, cmyk(yes)
display "rc " _rc
capture noisily translate @Graph exists.eps, replace mag(x)
display "rc " _rc
capture noisily translate @Graph ok1.eps, mag(50) xsize(3) ysize(2) usegphsize(on) preview(on)
display "rc " _rc
capture noisily translate @Graph ok3.eps, mag(-50) xmag() pen1_color(0 0 255)
display "rc " _rc
capture noisily translate @Graph ok2.eps
display "rc " _rc
DO
run job.do
check "xsize range" has "xsize must be between 0.500 and 20.000"
check "integer message" has '"1.5" found where integer expected'
check "orientation word" has 'orientation "x" invalid'
check "scheme word" has 'scheme "bla" invalid'
check "rgb value" has "invalid rgb value in pen2_color()"
check "lmargin not allowed for EPS" has "option lmargin() not allowed"
check "preview not allowed for PostScript" has "option preview() not allowed"
check "page size" has 'pagesize "b5" invalid'
check "tmargin range" has "tmargin must be between 0.000 and 20.000"
check "on or off" has "on or off required"
check "option codes" test "$(grep '^rc ' out.txt | tr '\n' ' ')" = "rc 198 rc 198 rc 198 rc 198 rc 198 rc 198 rc 198 rc 198 rc 198 rc 100 rc 198 rc 0 rc 0 rc 0 "
check "no file after a refusal" bash -c '! ls o[0-9]*.eps o[0-9]*.ps 2> /dev/null'
check "an option error leaves the existing file" test "$(cat exists.eps)" = x
check "preview note in batch mode" has "(note: preview() option ignored because Graph window not open)"
check "options applied" bash -c "grep -qF '%%BoundingBox: 0 0 108 72' ok1.eps && grep -qF '/xratio 0.003375 def' ok1.eps"
check "no carry-over" bash -c "grep -qF '%%BoundingBox: 0 0 432 288' ok2.eps"

# A face name holding line breaks (an option, a stored setting) stays
# within the EPS head's comment line: none of it runs as PostScript.
cat > job.do <<'DO'
gdi init 6 4 255 255 255
gdi end
translate @Graph brk_lf.eps, fontface("Helv`=char(10)'(lf-ran) print")
translate @Graph brk_cr.eps, fontface("Helv`=char(13)'(cr-ran) print")
translator set Graph2eps fontface "Helv`=char(13)'`=char(10)'(set-ran) print"
translate @Graph brk_set.eps
DO
run job.do
for f in lf cr set; do
  check "$f.eps: face name on the comment line" /usr/bin/python3 -c '
import sys
line = open(sys.argv[1], "rb").read().split(b"\r\n")[4]
sys.exit(0 if line.startswith(b"%%DocumentNeededResources: font Helv") and line.endswith(b"-ran) print")
         and b"\r" not in line and b"\n" not in line else 1)' brk_$f.eps
  check "$f.eps: nothing of the name runs" bash -c "! { gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage brk_$f.eps 2>&1 | grep -q ran; }"
done

# The frame: nothing drawn, not a graph file, a file that exists.
printf 'not a graph\n' > t.gph
printf 'x\n' > exists.ps
cat > job.do <<'DO'
capture noisily translate @Graph none.eps
display "rc " _rc
capture noisily translate t.gph t.ps
display "rc " _rc
gdi init 6 4 255 255 255
gdi end
capture noisily translate @Graph exists.ps
display "rc " _rc
DO
run job.do
check "frame codes" test "$(grep '^rc ' out.txt | tr '\n' ' ')" = "rc 601 rc 610 rc 602 "
check "no output left" bash -c '! ls none.eps t.ps 2> /dev/null'

# A failed write ends the export: the output is deleted and the failure
# reported (writes past 4 KiB fail, as on a full disk).
{ grep -v '^gdi end$' draw.do
  echo 'forvalues i = 1/400 {'
  echo "    gdi line \`i' 0 \`i' 20000"
  echo '}'
  echo 'gdi end'
  echo 'capture noisily translate @Graph full.eps'
  echo 'display "rc " _rc'
} > job.do
(trap '' XFSZ; ulimit -f 4; exec "$korva" -q < job.do > out.txt 2>&1)
check "write failure reported" has "file full.eps I/O error on write"
check "write failure code" has "rc 693"
check "write failure: no file" test ! -e full.eps
exit $fail
