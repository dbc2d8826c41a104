#!/usr/bin/env bash
# PDF tables filled from matrices and from the dataset, read back with
# pdftotext: a matrix a program is returning, named return(name), brings
# its row and column names along without a message.
source "$(dirname "$0")/lib/common.sh" "$1"
export LC_ALL=C.UTF-8 KORVA_TEST=1
command -v pdftotext > /dev/null || { echo "skipped: pdftotext missing"; exit 77; }

cat > names.do <<'EOF'
program define mkr, rclass
  matrix M = (5, 6, 7)
  matrix colnames M = ca cb cc
  matrix rownames M = rowone
  return matrix M = M
  kavu: h = _pdf_new()
  kavu: r = _pdf_table_set_matrix(-1, "return(M)", 1, 1)
  kavu: sprintf("size %g %g", r[2], r[3])
  kavu: _pdf_add_table(h, r[1])
  kavu: _pdf_save(h, "names.pdf")
end
mkr
EOF
"$korva" -q < names.do > names.out 2>&1
check "the fill answers its size" grep -qx '  size 2 4' names.out
check "no message" bash -c '! grep -q "not found" names.out'
pdftotext -layout names.pdf names.txt 2> /dev/null
check "the column names head the table" grep -qE '^ +ca +cb +cc *$' names.txt
check "the row name leads its row" grep -qE '^rowone +5 +6 +7 *$' names.txt
[ "$fail" = 0 ] || { cat names.out; cat names.txt; }

exit $fail
