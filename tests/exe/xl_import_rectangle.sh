#!/usr/bin/env bash
# Workbooks of two cells under 1 KB whose used area spans the sheet: A1 and
# XFD1048576 (16,384 columns), A1 and GR1048576 (200 columns of a million
# rows). import excel checks the rectangle before it builds anything: more
# columns than maxvar are refused at once (r(900), the columns and the
# limit named); a rectangle the memory cannot hold (here under a limit of
# 1 GB above the session's size at rest) is refused when its one matrix
# of numbers is made, not column by column (r(3900), "unable to
# allocate"). Every refusal comes within seconds and leaves the data in
# memory as they were; a range within the area, and a small sheet, import.
source "$(dirname "$0")/lib/common.sh" "$1"
export LC_ALL=C.UTF-8 KORVA_TEST=1

/usr/bin/python3 - <<'EOF2'
import zipfile
def book(name, far):
    col, row = far
    with zipfile.ZipFile(name, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("_rels/.rels", '<Relationships><Relationship Id="r1" Type="x/officeDocument" Target="xl/workbook.xml"/></Relationships>')
        z.writestr("xl/workbook.xml", '<workbook><sheets><sheet name="S" r:id="r1"/></sheets></workbook>')
        z.writestr("xl/_rels/workbook.xml.rels", '<Relationships><Relationship Id="r1" Type="x/worksheet" Target="worksheets/sheet1.xml"/></Relationships>')
        z.writestr("xl/worksheets/sheet1.xml", '<worksheet><sheetData><row r="1"><c r="A1"><v>1</v></c></row>'
                   '<row r="%d"><c r="%s%d"><v>2</v></c></row></sheetData></worksheet>' % (row, col, row))
book("xfd.xlsx", ("XFD", 1048576))
book("gr.xlsx", ("GR", 1048576))
book("small.xlsx", ("C", 5))
EOF2

limit=
if under_sanitizer; then
  echo "skipped under the sanitizer build: the run under ulimit -v"
else
  base=$(session_size_kb)
  check "session size read (${base:-none})" test -n "${base:-}"
  limit=$(( ${base:-200000} + 1000000 ))
fi

# The table: label | memory limit (limited: 1 GB above the session; none)
# | the import's line | its return code | what the output must hold.
while IFS='|' read -r label lim cmd rc what; do
  [ -n "$label" ] || continue
  [ "$lim" = limited ] && [ -z "$limit" ] && continue
  cat > job.do <<EOF2
set obs 10
generate double a = _n
_datasignature
local sig "\`r(datasignature)'"
capture noisily $cmd
display "rc " _rc
if _rc {
    _datasignature
    assert "\`r(datasignature)'" == "\`sig'"
    display "kept"
}
else display "loaded " c(k) " " _N
EOF2
  start=$(date +%s)
  if [ "$lim" = limited ]; then
    ( ulimit -v "$limit"; timeout 120 "$korva" -q < job.do > "$label.out" 2>&1 )
  else
    timeout 120 "$korva" -q < job.do > "$label.out" 2>&1
  fi
  status=$?
  took=$(( $(date +%s) - start ))
  check "$label: status 0 (got $status)" test "$status" -eq 0
  check "$label: r($rc)" grep -qx "rc $rc" "$label.out"
  check "$label: $what" grep -qF "$what" "$label.out"
  check "$label: within 20 seconds (took $took)" test "$took" -le 20
  if [ "$rc" != 0 ]; then check "$label: data as before" grep -qx kept "$label.out"; fi
done <<'CASES'
16,384 columns|none|import excel xfd.xlsx, clear|900|spans 16384 columns, and maxvar
16,384 columns, limited|limited|import excel xfd.xlsx, clear|900|spans 16384 columns, and maxvar
16,384 columns, first row|none|import excel xfd.xlsx, firstrow clear|900|spans 16384 columns, and maxvar
200 columns of a million rows, limited|limited|import excel gr.xlsx, clear|3900|unable to allocate real <tmp>[1048576,200]
a range within the area|none|import excel gr.xlsx, cellrange(A1:C3) clear|0|loaded 3 3
a small sheet|limited|import excel small.xlsx, clear|0|loaded 3 5
CASES

if [ "$fail" -ne 0 ]; then
  for f in *.out; do echo "== $f"; cat "$f"; done
fi
exit "$fail"
