#!/usr/bin/env bash
# The last line of a paragraph is placed by the width of its text without
# its trailing blank (all of them when justified), so that a right-aligned
# line ends at the right margin and a centred one is centred even when the
# last run ends in a blank; the same for the rich text of a table cell.
# Read back with pdftotext -bbox (Helvetica 12, A4, margins 36).
source "$(dirname "$0")/lib/common.sh" "$1"
for tool in pdftotext python3; do
  command -v "$tool" > /dev/null || { echo "skipped: $tool missing"; exit 77; }
done

# alignment | last run | word | its left edge
#   right: 559.276 less the word's width ("word" 26.004)
#   center: 36 + (523.276 - 19.332) / 2 ("mid" 19.332)
cases='right|<%%>word |word|533.272
right|<%%>word|word|533.272
center|<%%>mid |mid|287.972
left|<%%>left |left|36'

while IFS='|' read -r align run word x; do
  cat > job.do <<EOF
kavu
h = _pdf_new()
p = _pdf_paragraph_new()
_pdf_paragraph_set_halignment(p, "$align")
_pdf_paragraph_add_string(p, "$run")
_pdf_add_paragraph(h, p)
_pdf_save(h, "line.pdf")
end
EOF
  rm -f line.pdf
  "$korva" -q < job.do > job.out 2>&1
  got=$(pdftotext -bbox line.pdf - 2> /dev/null | sed -n "s/.*xMin=\"\([0-9.]*\)\".*>$word<.*/\1/p")
  check "$align \"$run\": $word starts at $x (starts at ${got:-none})" \
    python3 -c "import sys; sys.exit(0 if '$got' and abs(float('$got') - $x) < 0.01 else 1)"
done <<< "$cases"

# A right-aligned rich cell: the cell's content ends at its right edge less
# the margin (36 + 523.276 - 2).
cat > job.do <<'EOF'
kavu
h = _pdf_new()
t = _pdf_table_new(1, 1)
_pdf_table_set_cell_string(t, 1, 1, "<%fst:8,>cell ", 0, 1)
_pdf_table_set_cell_halignment(t, 1, 1, "right")
_pdf_add_table(h, t)
_pdf_save(h, "cell.pdf")
end
EOF
"$korva" -q < job.do > job.out 2>&1
got=$(pdftotext -bbox cell.pdf - 2> /dev/null | sed -n 's/.*xMax="\([0-9.]*\)".*>cell<.*/\1/p')
check "a right-aligned rich cell ends at 557.276 (ends at ${got:-none})" \
  python3 -c "import sys; sys.exit(0 if '$got' and abs(float('$got') - 557.276) < 0.01 else 1)"
exit $fail
