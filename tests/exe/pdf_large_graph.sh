#!/usr/bin/env bash
# A graph whose PDF drawing passes 2 GiB (8,000,000 markers, some 2.3 GB
# of page content) is written: the page's drawing is spread over content
# streams that the PDF library can save, where one stream of that size
# failed after minutes with "unable to save PDF file". Checks the report,
# that a PDF reader takes the file, and that its content streams hold the
# whole drawing. Left out under the sanitizer build, which would take the
# better part of an hour.
source "$(dirname "$0")/lib/common.sh" "$1"
if under_sanitizer; then
  echo "skipped under the sanitizer build"
  exit 77
fi
# Room for the drawing held in memory and for the file.
avail=$(awk '/^MemAvailable:/ {print $2}' /proc/meminfo)
if [ "${avail:-0}" -lt 6000000 ] || [ "$(df -Pk . | awk 'NR == 2 {print $4}')" -lt 2000000 ]; then
  echo "skipped: needs 6 GB of free memory and 2 GB of disk"
  exit 77
fi

# The markers of a small graph7 drawing, repeated before its end command
# and turned by 45 degrees: turned markers are written as paths of their
# own (an upright circle is drawn through one form of the document).
small_graph
python3 - <<'PY'
import struct
b = open("small.gph", "rb").read()
assert b[-1] == 15, "the graph does not end with its end command"
body = bytearray(bytes([148, 195]) + struct.pack("<h", 450))
for i in range(8000000):
    body += bytes([52]) + struct.pack("<hh", 1000 + (i * 7) % 30000, 1000 + (i * 13) % 19000)
open("big.gph", "wb").write(b[:-1] + bytes(body) + b[-1:])
PY
printf 'translate big.gph big.pdf\n' | "$korva" -q > out.txt 2>&1
check "written" grep -qF "(file big.pdf written in PDF format)" out.txt
check "a PDF reader opens it" bash -c 'pdfinfo big.pdf | grep -q "^Pages: *1$"'
# The page's content streams, inflated one after the other: more than
# 2 GiB of drawing, none of them near the limit.
python3 - <<'PY' > streams.txt
import re, zlib
data = open("big.pdf", "rb").read()
view = memoryview(data)
total = biggest = 0
for m in re.finditer(rb"/FlateDecode[^>]*>>\s*stream\r?\n", data):
    z = zlib.decompressobj()
    n = 0
    rest = view[m.end():]
    while len(rest) and not z.eof:
        n += len(z.decompress(rest, 1 << 26))
        rest = z.unconsumed_tail
    total += n
    biggest = max(biggest, n)
print(total, biggest)
PY
read -r total biggest < streams.txt
check "more than 2 GiB of drawing (${total:-none})" test "${total:-0}" -gt 2147483648
check "each stream well below 2 GiB (${biggest:-none})" test "${biggest:-0}" -lt 1073741824
exit $fail
