#!/usr/bin/env bash
# Each kind of version-7 graph written as SVG and as PDF looks as its EPS
# does: rendered at 144 dpi (rsvg-convert, poppler's pdftoppm and
# ghostscript), the pictures have their dark pixels in the same places
# and, block by block, about as many of them (tests/exe/lib/dark_mask.py),
# so the SVG's lines have their width and its background is the export
# scheme's, and the PDF's pie slices carry their hatch patterns.
checker="$(cd "$(dirname "$0")" && pwd)/lib/dark_mask.py"
source "$(dirname "$0")/lib/common.sh" "$1"
py=/usr/bin/python3
for t in rsvg-convert gs pdftoppm; do
  command -v $t > /dev/null || { echo "FAILED: $t is not installed"; exit 1; }
done
"$py" -c 'import PIL' 2> /dev/null || { echo "FAILED: python3-pil is not installed"; exit 1; }

kinds="twoway oneway matrix box bar pie star hist"
cat > job.do <<'DO'
set obs 24
gen x = _n
gen y = 10 + 8*sin(_n/3) + _n/2
gen z = 5 + 4*cos(_n/4)
gen w = mod(_n * 7, 11)
graph7 y z x, connect(ll) title(Two lines)
translate @Graph twoway.svg
translate @Graph twoway.eps
translate @Graph twoway.pdf
graph7 y, oneway
translate @Graph oneway.svg
translate @Graph oneway.eps
translate @Graph oneway.pdf
graph7 y z w, matrix
translate @Graph matrix.svg
translate @Graph matrix.eps
translate @Graph matrix.pdf
graph7 y z, box
translate @Graph box.svg
translate @Graph box.eps
translate @Graph box.pdf
graph7 y z w, bar
translate @Graph bar.svg
translate @Graph bar.eps
translate @Graph bar.pdf
graph7 y z w, pie
translate @Graph pie.svg
translate @Graph pie.eps
translate @Graph pie.pdf
graph7 y z w in 1/4, star
translate @Graph star.svg
translate @Graph star.eps
translate @Graph star.pdf
graph7 y, histogram bin(6)
translate @Graph hist.svg
translate @Graph hist.eps
translate @Graph hist.pdf
DO
"$korva" -q < job.do > out.txt 2>&1
check "every export written" test "$(grep -c 'written in \(SVG\|EPS\|PDF\) format' out.txt)" = 24
for k in $kinds; do
  rsvg-convert -d 144 -p 144 -o "$k.svg.png" "$k.svg" 2> /dev/null
  gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r144 -dEPSCrop -o "$k.eps.png" "$k.eps" > /dev/null 2>&1
  pdftoppm -r 144 -singlefile -png "$k.pdf" "$k.pdf" > /dev/null 2>&1
  check "$k: SVG as EPS" "$py" "$checker" "$k.svg.png" "$k.eps.png"
  check "$k: PDF as EPS" "$py" "$checker" "$k.pdf.png" "$k.eps.png"
done
exit $fail
