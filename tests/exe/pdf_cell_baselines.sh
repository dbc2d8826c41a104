#!/usr/bin/env bash
# Plain and rich-text cells of one table row: under version 15.1 and later
# a plain cell's lines stand half the line spacing higher, and a rich
# cell's lines half their gap lower, so the words of both stand on one
# line; under version 15 neither moves and the plain text stands the whole
# line spacing (2 points) lower. Read back with pdftotext -bbox.
source "$(dirname "$0")/lib/common.sh" "$1"
command -v pdftotext > /dev/null || { echo "skipped: pdftotext missing"; exit 77; }

# version | plain word's top less the rich word's top
cases='15.1|0
14|2
15|2'

while IFS='|' read -r v want; do
  cat > job.do <<EOF
version $v
kavu
h = _pdf_new()
t = _pdf_table_new(1, 2)
_pdf_table_set_cell_string(t, 1, 1, "plain")
_pdf_table_set_cell_string(t, 1, 2, "<%fst:8,>rich", 0, 1)
_pdf_add_table(h, t)
_pdf_save(h, "rows.pdf")
end
EOF
  rm -f rows.pdf
  "$korva" -q < job.do > job.out 2>&1
  diff=$(pdftotext -bbox rows.pdf - 2> /dev/null | python3 -c "
import re, sys
top = {w: float(y) for y, w in re.findall(r'yMin=\"([0-9.]+)\"[^>]*>(plain|rich)<', sys.stdin.read())}
print('%.2f' % (top['plain'] - top['rich']) if len(top) == 2 else 'none')")
  check "version $v: the plain word stands $want points below the rich one (stands $diff)" \
    python3 -c "import sys; sys.exit(0 if '$diff' != 'none' and abs(float('$diff') - $want) < 0.01 else 1)"
done <<< "$cases"
exit $fail
