#!/usr/bin/env bash
# PDF tables filled from matrices and from the dataset, read back with
# pdftotext: a matrix a program is returning, named return(name), brings
# its row and column names along without a message (also to a document
# table); and a fill from the dataset whose observation ranges add up to
# far more rows than a table holds answers -6073 (or -3300 beyond
# 2,147,483,620 rows) under a memory limit, without listing the
# observations first.
source "$(dirname "$0")/lib/common.sh" "$1"
export LC_ALL=C.UTF-8 KORVA_TEST=1
for tool in pdftotext python3; do
  command -v "$tool" > /dev/null || { echo "skipped: $tool missing"; exit 77; }
done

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
  kavu: d = _docx_new()
  kavu: _docx_add_matrix(d, "return(M)", "%9.2f", 1, 1)
  kavu: _docx_save(d, "names.docx")
end
mkr
EOF
"$korva" -q < names.do > names.out 2>&1
check "the fill answers its size" grep -qx '  size 2 4' names.out
check "no message" bash -c '! grep -q "not found" names.out'
pdftotext -layout names.pdf names.txt 2> /dev/null
check "the column names head the table" grep -qE '^ +ca +cb +cc *$' names.txt
check "the row name leads its row" grep -qE '^rowone +5 +6 +7 *$' names.txt
# The document writer reads the names through the same door.
python3 -c 'import sys, zipfile; sys.stdout.write(zipfile.ZipFile("names.docx").read("word/document.xml").decode())' \
  > names.xml 2> /dev/null
check "the document table has the names too" grep -q '>rowone<' names.xml
[ "$fail" = 0 ] || { cat names.out; cat names.txt; }

if under_sanitizer; then
  echo "skipped: the sanitizer build cannot run under ulimit -v"
  exit $fail
fi
cat > counts.do <<'EOF'
set obs 1000000
generate byte x = 1
kavu
"many " + strofreal(_pdf_table_set_data(-1, 0, 0, J(1000, 1, .), 1))
"selected " + strofreal(_pdf_table_set_data(-1, 1, 0, J(1000, 1, .), 1, "x"))
"beyond " + strofreal(_pdf_table_set_data(-1, 0, 0, J(2200, 1, .), 1))
r = _pdf_table_set_data(-1, 1, 1, (1, 3 \ 999999, 1000000), 1)
sprintf("fits %g %g", r[2], r[3])
end
EOF
base=$(session_size_kb)
check "session size read (${base:-none})" test -n "${base:-}"
( ulimit -v $(( ${base:-200000} + 1000000 )); timeout 300 "$korva" -q < counts.do > counts.out 2>&1 )
check "the session ends normally" test $? -eq 0
check "a billion rows are too many" grep -qx '  many -6073' counts.out
check "also when selected" grep -qx '  selected -6073' counts.out
check "beyond the count limit" grep -qx '  beyond -3300' counts.out
check "a small fill still fits" grep -qx '  fits 6 2' counts.out
check "no stop" bash -c '! grep -qE "r\([0-9]+\)" counts.out'
[ "$fail" = 0 ] || cat counts.out
exit $fail
