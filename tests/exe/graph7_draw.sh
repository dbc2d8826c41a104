#!/usr/bin/env bash
# Version-7 twoway graphs as drawn: each graph is written as SVG with
# translate and its elements are checked: the connection styles, markers
# of valid points only, weighted marker sizes, keys, titles of operated
# variables, by-graph labels, text symbols, and the saving() file, which
# holds the same drawing as the graph in memory.
source "$(dirname "$0")/lib/common.sh" "$1"
run() { "$korva" -q < "$1" > out.txt 2>&1; }
count() { grep -c -- "$1" "$2"; }
has() { grep -qF -- "$1" "$2"; }

cat > job.do <<'DO'
drop _all
input x y
1 1
2 2
3 3
1 4
2 5
end
graph7 y x, connect(L) symbol(i) nojunk
translate @Graph L.svg
drop _all
input x y
1 1
2 3
end
graph7 y x, connect(J) symbol(i) nojunk
translate @Graph J.svg
drop _all
set obs 5
gen x = _n
gen y = _n
replace y = . in 3
graph7 y x, connect(l) nojunk saving(l5)
translate @Graph l5.svg
translate l5.gph l5file.svg
gen w = cond(_n == 1, 1, 4)
graph7 y x [aw = w] in 1/2
translate @Graph w.svg
gen y2 = 10 - _n
graph7 y y2 x
translate @Graph key.svg
sort x
char _dta[_TStvar] x
graph7 L.y x
translate @Graph ts.svg
gen str6 s = "abcdef"
graph7 y x, symbol([s]) trim(2)
translate @Graph trim.svg
graph7 y x, symbol([_n])
translate @Graph obsno.svg
gen g = _n > 2
graph7 y x, by(g) total
translate @Graph by.svg
drop _all
set obs 2
gen a = cond(_n == 1, 30, 0)
gen b = cond(_n == 1, 0, 10)
graph7 a b, pie
translate @Graph pie.svg
drop _all
set obs 1
gen a = 2
gen b = -1
gen c = 3
graph7 a b c, bar stack
translate @Graph stack.svg
drop _all
set obs 10
gen x = _n
replace x = 1 in 2/4
graph7 x, bin(5) freq
translate @Graph hist.svg
drop _all
set obs 12
gen x = _n
replace x = 100 in 12
replace x = . in 3
graph7 x, oneway
translate @Graph oneway.svg
graph7 x, box
translate @Graph box.svg
gen y = -_n
graph7 x y, matrix symbol(O)
translate @Graph matrix.svg
graph7 x x, saving(one)
graph7 using one one one one one
translate @Graph five.svg
file open fh using v1.gph, write binary replace
file write fh %1bu (129) %1bu (132) %1bu (1) %1bu (2)
file write fh %1bu (0) %2bs (23063) %2bs (32000)
file write fh %1bu (48) %2bs (0) %2bs (0) %2bs (23063) %2bs (32000) %1bu (0)
file write fh %1bu (33) %2bs (11531) %2bs (16000)
file write fh %1bu (64) %2bs (5000) %2bs (5000) %1bu (0) %1bu (255) %1bu (5) %5s "hello"
file write fh %1bu (15)
file close fh
graph7 using v1
translate @Graph v1.svg
DO
run job.do
check "job ran" test "$(grep -c '^r(' out.txt)" = 0

# The data lines are the stroker's: round caps.
data() { grep 'stroke-linecap="round"' "$1"; }
check "L breaks where x falls back: 1-2-3 and 1-2" test "$(data L.svg | wc -l)" = 3
check "J draws across then up" /usr/bin/python3 - J.svg <<'PY'
import re, sys
segs = [tuple(map(float, m)) for m in re.findall(r'<line x1="([\d.]+)" y1="([\d.]+)" x2="([\d.]+)" y2="([\d.]+)" stroke-linecap="round"', open(sys.argv[1]).read())]
assert len(segs) == 2, segs
(a, b) = segs
assert a[1] == a[3] and a[2] > a[0], a          # horizontal to the next x
assert b[0] == b[2] and b[0] == a[2] and b[3] < b[1], b   # then up to the next y
PY
check "l runs over a missing value: 3 segments for 4 points" test "$(data l5.svg | wc -l)" = 3
check "markers for the 4 valid points only" test "$(count '<circle' l5.svg)" = 4
check "the saved file holds the drawing" cmp -s l5.svg l5file.svg
check "weights 1 and 4: radii in ratio 2" /usr/bin/python3 - w.svg <<'PY'
import re, sys
r = sorted(float(v) for v in re.findall(r'<circle [^>]*r="([\d.]+)"', open(sys.argv[1]).read()))
assert len(r) == 2 and abs(r[1] / r[0] - 2) < 0.02, r
PY
check "two y variables: a key per variable" bash -c "grep -qF $'>\xc2\xa0y</text>' key.svg && grep -qF $'>\xc2\xa0y2</text>' key.svg"
check "one y variable: its title on the left, no key" bash -c "has() { grep -qF -- \"\$1\" \"\$2\"; }; has '>y</text>' l5.svg && ! grep -qF $'>\xc2\xa0y</text>' l5.svg"
check "an operated variable is titled by its operator" has '>L.y</text>' ts.svg
check "text symbols keep trim() characters" test "$(count ">ab</text>" trim.svg)" = 4
check "no text longer than trim()" bash -c "! grep -qF '>abc' trim.svg"
check "observation numbers as symbols" bash -c "for k in 1 2 4 5; do grep -qF \">\$k</text>\" obsno.svg || exit 1; done"
check "by-graphs: group labels, the total and the note" bash -c "grep -qF '>g==0</text>' by.svg && grep -qF '>g==1</text>' by.svg && grep -qF '>Total</text>' by.svg && grep -qF '>Graphs by g</text>' by.svg"
# The pie's legend gives each share; its first slice runs clockwise from
# twelve o'clock to nine o'clock (three quarters), the second closes the
# circle.
# (the SVG writer keeps blanks as no-break spaces)
nb=$'\xc2\xa0'
check "pie legend" bash -c "grep -qF '>${nb}${nb}75%${nb}a</text>' pie.svg && grep -qF '>${nb}${nb}25%${nb}b</text>' pie.svg"
check "pie slices" /usr/bin/python3 - pie.svg <<'PY'
import re, sys
paths = re.findall(r'<path d="M([\d.]+) ([\d.]+) L([\d.]+) ([\d.]+) A[\d. ]+ ([01]) ([01]) ([\d.]+) ([\d.]+) Z" style="stroke:none', open(sys.argv[1]).read())
assert len(paths) == 2, paths
cx, cy, sx, sy, large, sweep, ex, ey = map(float, paths[0])
assert abs(sy - cy) < 0.5 and sx < cx, paths[0]        # starts at nine o'clock
assert abs(ex - cx) < 0.5 and ey < cy, paths[0]        # ends at twelve o'clock
assert large == 1, paths[0]                            # three quarters of the turn
PY
# Stacked bars 2, -1, 3: three boxes, two above the zero line and one below.
check "stacked bars" /usr/bin/python3 - stack.svg <<'PY'
import re, sys
rects = [tuple(map(float, r)) for r in re.findall(r'<rect x="([\d.]+)" y="([\d.]+)" width="([\d.]+)" height="([\d.]+)" style="fill:url', open(sys.argv[1]).read())]
bars = [r for r in rects if r[2] > 500]
assert len(bars) == 3, rects
h = sorted(round(r[3]) for r in bars)
unit = h[0]                                   # the bar of 1
assert abs(h[1] - 2 * unit) <= 2 and abs(h[2] - 3 * unit) <= 2, h
a, b, c = bars
assert abs((a[1]) - (c[1] + c[3])) < 1, (a, c)  # 3 sits on top of 2
assert abs(b[1] - (a[1] + a[3])) < 1, (a, b)    # -1 hangs from the zero line
PY
# Values 1 1 1 1 5 6 ... 10 in five bins: one box per non-empty bin (the
# second is empty), the first twice as high as the others.
check "histogram boxes" /usr/bin/python3 - hist.svg <<'PY'
import re, sys
rects = [tuple(map(float, r)) for r in re.findall(r'<rect x="([\d.]+)" y="([\d.]+)" width="([\d.]+)" height="([\d.]+)" style="fill:url', open(sys.argv[1]).read())]
assert len(rects) == 4, rects
h = [round(r[3]) for r in sorted(rects)]
assert h[0] == max(h) and abs(h[0] - 2 * h[1]) <= 2 and h[1] == h[2] == h[3], h
PY
check "oneway: one mark per non-missing value" test "$(count '<line' oneway.svg)" = 11
check "box plot: the one outside value as a marker" test "$(count '<circle' box.svg)" = 1
check "matrix: markers in the two off-diagonal cells" test "$(count '<circle' matrix.svg)" = 22
check "five graphs on a 3 x 3 grid: three columns, two rows" /usr/bin/python3 - five.svg <<'PY'
import re, sys
pts = [tuple(map(float, p)) for p in re.findall(r'<circle cx="([\d.]+)" cy="([\d.]+)"', open(sys.argv[1]).read())]
assert len(pts) == 5 * 11, len(pts)
cols = sorted(set(int(x // 1440) for x, y in pts))
rows = sorted(set(int(y // 960) for x, y in pts))
assert cols == [0, 1, 2] and rows == [0, 1], (cols, rows)
PY
# The version-1 line corner to corner lands on the corners of the inner
# box; the marker at its middle; the text as written.
check "version-1 file replayed" /usr/bin/python3 - v1.svg <<'PY'
import re, sys
s = open(sys.argv[1]).read()
lines = [tuple(map(float, l)) for l in re.findall(r'<line x1="([\d.]+)" y1="([\d.]+)" x2="([\d.]+)" y2="([\d.]+)"', s)]
circles = [tuple(map(float, c)) for c in re.findall(r'<circle cx="([\d.]+)" cy="([\d.]+)"', s)]
assert len(lines) == 1 and len(circles) == 1, (lines, circles)
x1, y1, x2, y2 = lines[0]
cx, cy = circles[0]
assert abs((x1 + x2) / 2 - cx) < 1 and abs((y1 + y2) / 2 - cy) < 1, (lines, circles)
assert x2 > x1 and y2 > y1
assert '>hello</text>' in s
PY
# An as-is file is shown through the replay unchanged: its header opens a
# graph of its own size (another, smaller graph was drawn in between), its
# coordinates are not rescaled, and the graph shown draws as the original.
# A file cut short stops the replay with its message and 692.
cat > asis.do <<'DO'
gdi init 6 4 255 255 255
gdi linergb = 200 0 0
gdi line 0 0 1 1
gdi textsize = 20
gdi text .5 .5 hello
gdi rectangle .1 .1 .4 .3
gdi end
translate @Graph asis_orig.svg
_asis save asis_a
gdi init 3 3 255 255 255
gdi line 0 1 1 0
gdi end
translate @Graph asis_other.svg
_asis use asis_a
translate @Graph asis_shown.svg
DO
run asis.do
check "as-is file shown as drawn" cmp -s asis_orig.svg asis_shown.svg
check "as-is check draws the original's elements" bash -c "grep -qF '>hello</text>' asis_shown.svg && ! cmp -s asis_other.svg asis_shown.svg"
head -c $(( $(stat -c %s asis_a.gph) - 20 )) asis_a.gph > asis_cut.gph
printf 'capture noisily _asis use asis_cut\ndisplay _rc\n' > asiscut.do
run asiscut.do
check "as-is file cut short: 692 after its message" bash -c "grep -qx 'error reading gph file' out.txt && grep -qx 692 out.txt"
# The tick marks of the x (bottom) and y (left) axes, x and y running from
# 1 to 59: the midpoint and quarter ticks are added only to an axis whose
# labels were defaulted to its ends; labels chosen by a bare xlabel or
# ylabel (0 20 40 60), or given, get tick marks of their own only.
# (options | bottom marks | left marks)
cat > ticks.txt <<'TXT'
|1 15.5 30 44.5 59|1 15.5 30 44.5 59
xlabel|0 20 40 60|1 15.5 30 44.5 59
ylabel|1 15.5 30 44.5 59|0 20 40 60
xlabel ylabel|0 20 40 60|0 20 40 60
xlabel(0 30 60)|0 30 60|1 15.5 30 44.5 59
xlabel nojunk|0 20 40 60|1 59
xtick|0 20 40 60|1 15.5 30 44.5 59
TXT
{ echo 'drop _all'
  echo 'set obs 59'
  echo 'gen x = _n'
  echo 'gen y = _n'
  i=0
  while IFS='|' read -r opts bottom left; do
    i=$((i + 1))
    echo "graph7 y x, $opts"
    echo "translate @Graph ticks$i.svg"
  done < ticks.txt
} > job.do
run job.do
i=0
while IFS='|' read -r opts bottom left; do
  i=$((i + 1))
  check "ticks of graph7 y x, $opts" /usr/bin/python3 - "ticks$i.svg" "$bottom" "$left" <<'PY'
import re, sys
s = open(sys.argv[1]).read()
lines = [tuple(map(float, l)) for l in re.findall(r'<line x1="([\d.]+)" y1="([\d.]+)" x2="([\d.]+)" y2="([\d.]+)"', s)]
# The axis lines are the long ones; a tick mark is a short line across one.
(bx1, by, bx2, _), = [l for l in lines if l[1] == l[3] and l[2] - l[0] > 2000]
(lx, ly1, _, ly2), = [l for l in lines if l[0] == l[2] and l[3] - l[1] > 2000]
short = lambda l: abs(l[2] - l[0]) + abs(l[3] - l[1]) < 100
bottom = sorted({round(l[0], 1) for l in lines if short(l) and l[0] == l[2] and l[1] == by})
left = sorted({round(l[1], 1) for l in lines if short(l) and l[1] == l[3] and l[2] == lx})
def values(marks, want, flip):
    # The marks as data values, the outermost marks standing for the
    # outermost values expected (the left axis runs upwards).
    lo, hi = marks[0], marks[-1]
    a, b = want[0], want[-1]
    return sorted(round(a + (b - a) * ((hi - m) if flip else (m - lo)) / (hi - lo), 1) for m in marks)
want_b = [float(v) for v in sys.argv[2].split()]
want_l = [float(v) for v in sys.argv[3].split()]
got_b, got_l = values(bottom, want_b, False), values(left, want_l, True)
near = lambda got, want: len(got) == len(want) and all(abs(g - w) < 0.15 for g, w in zip(got, want))
if not (near(got_b, want_b) and near(got_l, want_l)):
    print("bottom", got_b, "left", got_l)
    sys.exit(1)
PY
done < ticks.txt
exit $fail
