#!/usr/bin/env bash
# _pdf_table_set_cell_nformat() reformats a cell whose text, blanks around
# it removed, is a number as the command language reads numbers (real()),
# and leaves every other text as it was: read back with pdftotext, one row
# per case, each row's text as the cell shows it.
source "$(dirname "$0")/lib/common.sh" "$1"
command -v pdftotext > /dev/null || { echo "skipped: pdftotext missing"; exit 77; }

# cell text | format | text shown
cases='12.345|%9.1f|12.3
 12.345 |%9.1f|12.3
1d3|%9.2f|1000.00
-1.5e2|%9.0g|-150
.|%9.2f|.
0x10|%9.1f|0x10
0X1A|%9.1f|0X1A
1e400|%9.1f|1e400
nan|%9.1f|nan
abc|%9.1f|abc
12,5|%9.1f|12,5'

n=$(printf '%s\n' "$cases" | wc -l)
{
  echo 'kavu'
  echo 'h = _pdf_new()'
  echo "t = _pdf_table_new($n, 1)"
  r=0
  while IFS='|' read -r text fmt want; do
    r=$((r + 1))
    echo "_pdf_table_set_cell_string(t, $r, 1, \"$text\")"
    echo "_pdf_table_set_cell_nformat(t, $r, 1, \"$fmt\")"
  done <<< "$cases"
  echo '_pdf_add_table(h, t)'
  echo '_pdf_save(h, "nformat.pdf")'
  echo 'end'
} > job.do
"$korva" -q < job.do > job.out 2>&1
check "the document is saved" test -s nformat.pdf
pdftotext nformat.pdf - | sed 's/^ *//; s/ *$//' | grep -v '^$' > shown.txt
r=0
while IFS='|' read -r text fmt want; do
  r=$((r + 1))
  got=$(sed -n "${r}p" shown.txt)
  check "\"$text\" with $fmt shows \"$want\" (shows \"$got\")" test "$got" = "$want"
done <<< "$cases"
exit $fail
