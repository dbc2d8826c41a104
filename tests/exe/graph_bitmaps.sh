#!/usr/bin/env bash
# Graphs drawn with gdi and written by translate as PNG and TIFF: the
# picture sizes from width(), height() and the saved Graph window, the
# pixels (PIL) of both formats, the PNG chunk layout, the refusals of
# sizes that have no pixels, and the metafile and printer answers of a
# host without a Graph window.
source "$(dirname "$0")/lib/common.sh" "$1"
/usr/bin/python3 -c 'import PIL' 2> /dev/null || { echo "FAILED: python3-pil is not installed"; exit 1; }
has() { grep -qF -- "$1" "${2:-out.txt}"; }
run() { "$korva" -q < "$1" > out.txt 2>&1; }
size_is() { test "$(/usr/bin/python3 -c 'import sys; from PIL import Image; print("%dx%d" % Image.open(sys.argv[1]).size)' "$1")" = "$2"; }

# Blue on the left quarter from 1000 to 9000 in x and y, red at the right.
cat > draw.do <<'DO'
gdi init 6 4 255 255 255
gdi shadergb = 0 0 255
gdi shadelevel = 100
gdi shadepattern = pattern10
gdi shadechange
gdi rectangle 1000 1000 9000 9000
gdi shadergb = 255 0 0
gdi shadechange
gdi rectangle 20000 10000 31000 20000
gdi end
DO
{ cat draw.do; cat <<'DO'
translate @Graph h.png, height(300)
translate @Graph w.png, width(300.5)
translate @Graph s.png, width(200) height(50)
translate @Graph s.tif, width(200) height(50)
translate @Graph d.png
translate @Graph d.tif
translate @Graph d.png
translate @Graph x.png, width(2000000000) height(2000000000)
translate @Graph x.tif, width(70000) height(70000)
translate @Graph one.png, width(1) height(1)
DO
} > job.do
run job.do
check "PNG written" has "(file h.png written in PNG format)"
check "TIFF written in batch mode" has "(file d.tif written in TIFF format)"
check "height(300) of 6 x 4 in gives 450 x 300" size_is h.png 450x300
check "width(300.5) is no width: the window's diagonal" size_is w.png 624x416
check "both sizes stretch" size_is s.png 200x50
check "default 600 x 450 window gives 624 x 416" size_is d.png 624x416
check "existing file without replace" has "file d.png already exists"
check "no pixel buffer for 2e9 x 2e9" has "could not create PNG file: x.png"
check "no pixel buffer for the TIFF" has "could not create TIFF file: x.tif"
check "refused sizes leave no file" test ! -e x.png -a ! -e x.tif
check "refusal code" test "$(grep -c 'r(693);' out.txt)" = 2
check "pixels of PNG and TIFF agree with the drawing" /usr/bin/python3 - <<'PY'
import sys
from PIL import Image
ok = True
for n in ('d.png', 'd.tif', 's.png', 's.tif'):
    im = Image.open(n).convert('RGB')
    w, h = im.size
    # The blue box spans x 1/32..9/32 and y 1000/21333..9000/21333 from
    # the bottom; the red one x 20/32..31/32, y 10000/21333..20000/21333.
    blue = im.getpixel((int(w * 5 / 32), int(h * (1 - 5000 / 21333))))
    red = im.getpixel((int(w * 25 / 32), int(h * (1 - 15000 / 21333))))
    white = im.getpixel((int(w * 15 / 32), int(h / 2)))
    ok = ok and blue == (0, 0, 255) and red == (255, 0, 0) and white == (255, 255, 255)
a = list(Image.open('d.png').convert('RGB').getdata())
b = list(Image.open('d.tif').convert('RGB').getdata())
ok = ok and a == b
sys.exit(0 if ok else 1)
PY
check "1 x 1 picture: signature, IHDR, 256 black PLTE entries, one IDAT, IEND" /usr/bin/python3 - <<'PY'
import struct, sys, zlib
b = open('one.png', 'rb').read()
ok = b[:8] == bytes([0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A])
p, chunks = 8, []
while p < len(b):
    n, = struct.unpack('>I', b[p:p + 4]); t = b[p + 4:p + 8]; d = b[p + 8:p + 8 + n]
    crc, = struct.unpack('>I', b[p + 8 + n:p + 12 + n])
    ok = ok and crc == zlib.crc32(t + d)
    chunks.append((t, d)); p += 12 + n
ok = ok and [t for t, _ in chunks] == [b'IHDR', b'PLTE', b'IDAT', b'IEND']
ok = ok and chunks[0][1] == struct.pack('>II', 1, 1) + bytes([8, 2, 0, 0, 0])
ok = ok and chunks[1][1] == bytes(768) and chunks[3][1] == b''
raw = zlib.decompress(chunks[2][1])
ok = ok and len(raw) == 4 and raw[0] == 0
sys.exit(0 if ok else 1)
PY

# A picture whose stream is larger than one IDAT: full chunks of 32,000
# bytes, then a shorter last one.
{ printf 'gdi init 6 4 255 255 255\ngdi linergb = 0 0 0\ngdi gm_linewidth = 1\ngdi penchange\n'
  for i in $(seq 0 200); do echo "gdi line $(( (i * 7919) % 32000 )) $(( (i * 104729) % 21333 )) $(( (i * 15485863) % 32000 )) $(( (i * 3571) % 21333 ))"; done
  echo 'gdi end'; echo 'translate @Graph big.png, width(2000) height(1500)'; } > big.do
run big.do
check "big written" has "(file big.png written in PNG format)"
check "IDAT chunks of 32,000 bytes and a shorter last" /usr/bin/python3 - <<'PY'
import struct, sys
b = open('big.png', 'rb').read()
p, sizes = 8, []
while p < len(b):
    n, = struct.unpack('>I', b[p:p + 4])
    if b[p + 4:p + 8] == b'IDAT': sizes.append(n)
    p += 12 + n
sys.exit(0 if len(sizes) >= 3 and all(s == 32000 for s in sizes[:-1]) and sizes[-1] < 32000 else 1)
PY

# The saved Graph window gives the picture its diagonal.
for r in "600 450:624x416" "800 600:832x554"; do
  win=${r%%:*}; want=${r##*:}
  printf '[GraphWindow]\nPlacement=10 20 %d %d\n' $((10 + ${win% *})) $((20 + ${win#* })) > settings
  { cat draw.do; echo 'translate @Graph win.png, replace'; } > win.do
  run win.do
  check "window $win gives $want" size_is win.png "$want"
done
rm -f settings

# Metafiles and the printer need a Graph window or a metafile library.
{ cat draw.do; cat <<'DO'
translate @Graph m.wmf
translate @Graph m.emf
translate @Graph __PRINT
DO
} > win2.do
run win2.do
check "Graph2wmf, Graph2emf, Graph2prn: no Graph window" test "$(grep -c 'r(601);' out.txt)" = 3
check "no metafile made" test ! -e m.wmf -a ! -e m.emf
# In korva-gui the Graph window's drawing prints: into a printer file (a
# one-page PDF of the graph, no report), refused over an existing file
# without replace and for an option the printer has not; a metafile of it
# cannot be made, as of a graph file.
gui="$(dirname "$korva")/korva-gui"
if [ -x "$gui" ]; then
  mkdir gui && cd gui
  echo old > kept.prn
  cat > job.do <<'DO'
set obs 5
generate y = _n
generate x = _n
graph7 y x, connect(l) title(printed graph)
capture noisily translate @Graph g.prn
display "rc " _rc
capture noisily translate @Graph kept.prn
display "rc " _rc
capture noisily translate @Graph o.prn, orientation(landscape)
display "rc " _rc
capture noisily translate @Graph m.wmf
display "rc " _rc
capture noisily translate @Graph m.emf
display "rc " _rc
DO
  env -u DISPLAY timeout -s KILL 120 "$gui" -q -e do job.do < /dev/null > out.txt 2>&1
  check "Graph window printer and metafile codes in korva-gui" test "$(grep '^rc ' job.log | tr '\n' ' ')" = "rc 0 rc 602 rc 198 rc 693 rc 693 "
  check "Graph2prn in korva-gui: a one-page PDF of the graph" \
    bash -c "pdfinfo g.prn | grep -q '^Pages: *1$' && pdftotext g.prn - | grep -q 'printed graph'"
  check "Graph2prn in korva-gui: no report" bash -c "! grep -q 'written' job.log"
  check "Graph2prn in korva-gui: the existing file kept" test "$(cat kept.prn)" = old
  check "Graph2prn in korva-gui: no file after an option error" test ! -e o.prn
  check "Graph2wmf and Graph2emf in korva-gui: no metafile here" \
    bash -c "test \"\$(grep -c 'could not initialize metafile' job.log)\" = 2 && test ! -e m.wmf -a ! -e m.emf"
  cd ..
else
  echo "skipping korva-gui: $gui not built"
fi
# Under legacy pens the picture takes the pens and the background (pen 0)
# of the printing scheme, or of the scheme that scheme() names; a scheme
# that is not one is refused before any file is made.
cat > pens.do <<'DO'
gdi init 6 4 255 255 255, usepens
gdi pen = 2
gdi penchange
gdi shadepattern = pattern10
gdi shadechange
gdi rectangle 1000 1000 9000 9000
gdi end
translate @Graph pd.png, width(300)
translate @Graph pk.png, width(300) scheme(blackbg)
translate @Graph pm.png, width(300) scheme(mono)
capture noisily translate @Graph px.png, width(300) scheme(nosuch)
display "rc " _rc
DO
run pens.do
check "scheme word refused" has 'scheme "nosuch" invalid'
check "refused scheme: 198, no file" bash -c 'grep -q "^rc 198" out.txt && test ! -e px.png'
check "pens and background of the scheme" /usr/bin/python3 - <<'PY'
import sys
from PIL import Image
def two(n):
    im = Image.open(n).convert('RGB')
    return im.getpixel((250, 20)), im.getpixel((50, 170))   # the page, inside the box
want = {'pd.png': ((255, 255, 255), (0, 0, 0)), 'pm.png': ((255, 255, 255), (0, 0, 0)),
        'pk.png': ((0, 0, 0), (255, 255, 0))}
sys.exit(0 if all(two(n) == w for n, w in want.items()) else 1)
PY

exit $fail
