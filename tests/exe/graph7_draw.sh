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
exit $fail
