#!/usr/bin/env bash
# A graph file whose page is narrower or lower than a hundredth of an inch
# (1e-300, the smallest double 5e-324, 0.004): translate to SVG and to EPS
# refuses it as not of the format, r(610), and writes nothing, where the
# exports wrote a picture of no size with r(0). A page of 0.01 inch is
# exported.
source "$(dirname "$0")/lib/common.sh" "$1"
small_graph
# The page command's two sides (doubles) follow its opcode and extents.
python3 - <<'PY'
import struct
b = open('small.gph', 'rb').read()
at = b.find(struct.pack('<d', 6.0) + struct.pack('<d', 4.0))
assert at > 0
for name, w, h in [('w300', 1e-300, 4.0), ('h324', 6.0, 5e-324), ('w004', 0.004, 4.0), ('w01', 0.01, 4.0)]:
    c = bytearray(b)
    c[at:at + 16] = struct.pack('<d', w) + struct.pack('<d', h)
    open(name + '.gph', 'wb').write(c)
PY
for g in w300 h324 w004; do
  for ext in svg eps; do
    printf 'capture noisily translate %s.gph %s.%s\ndisplay "rc=" _rc\n' $g $g $ext > job.do
    timeout -s KILL 60 "$korva" -q < job.do > out.txt 2>&1
    check "$g to $ext: says so" grep -q "^$g.gph not Korva gph as-is format" out.txt
    check "$g to $ext: r(610)" grep -qx "rc=610" out.txt
    check "$g to $ext: nothing written" test ! -e $g.$ext
  done
done
for ext in svg eps; do
  printf 'translate w01.gph w01.%s\n' $ext | timeout -s KILL 60 "$korva" -q > out.txt 2>&1
  check "0.01 inch to $ext: written" test -s w01.$ext
done
exit $fail
