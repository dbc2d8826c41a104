#!/usr/bin/env bash
# A table row is cut at a page end only when the first line of each of its
# cells fits there: the first line of a rich-text cell is as tall as its
# tallest run, not its first run. A row whose cell starts with an 8-point
# run followed by a 40-point run on the same line (a first line 48.24
# points high, 52.24 with the cell margins), 30.89 points above the bottom
# margin, moves to the next page whole: page 1 has no line of its frame.
# Read back with pdftotext and the page content streams.
source "$(dirname "$0")/lib/common.sh" "$1"
for tool in pdftotext pdfinfo python3; do
  command -v "$tool" > /dev/null || { echo "skipped: $tool missing"; exit 77; }
done

# what the cell holds | its first line fits in the 30.89 points (the row is cut)
cases='<%fs:8,>a |<%fs:40,>B|moves
<%fs:8,>a |<%fs:12,>b|cut'

while IFS='|' read -r first second how; do
  cat > job.do <<EOF
kavu
h = _pdf_new()
t = _pdf_table_new(1, 1)
_pdf_table_set_cell_string(t, 1, 1, "$first", 0, 1)
_pdf_table_set_cell_string(t, 1, 1, "$second", 1, 1)
_pdf_moveto(h, 36, 775)
_pdf_add_table(h, t)
_pdf_save(h, "split.pdf")
end
EOF
  rm -f split.pdf
  "$korva" -q < job.do > job.out 2>&1
  lines=$(python3 - <<'PY'
import re, zlib
data = open('split.pdf', 'rb').read()
pages = []
for m in re.finditer(rb'stream\r?\n', data):
    end = data.find(b'endstream', m.end())
    try:
        out = zlib.decompress(data[m.end():end])
    except zlib.error:
        continue
    if b'595.276 841.89' in out:
        pages.append(out.count(b' l\n'))
print(pages[0] if pages else -1)
PY
)
  if [ "$how" = moves ]; then
    check "$first$second: no frame line on page 1 (has $lines)" test "$lines" = 0
    check "$first$second: the cell's text is on page 2" bash -c "pdftotext -f 2 -l 2 split.pdf - | grep -q B"
  else
    check "$first$second: the row is cut, its first line on page 1" bash -c "pdftotext -f 1 -l 1 split.pdf - | grep -q a"
  fi
done <<< "$cases"
exit $fail
