#!/usr/bin/env bash
# Workbooks made to amplify, loaded under a virtual-memory limit of 1.5 GB
# above the session's size at rest: sheets naming one stream or part many
# times are refused, cells naming one long shared string share it, so
# every load ends with its code and reason or with the workbook
# held; nothing ends the session and the data in memory stay.
corpus=$(cd "$(dirname "$0")/../fuzz/corpus" && pwd)
source "$(dirname "$0")/lib/common.sh" "$1"
export LC_ALL=C.UTF-8 KORVA_TEST=1
cp "$corpus/fuzz_xls_book/xls_sheet_amplify.xls" "$corpus/fuzz_xls_book/xls_sst_amplify.xls" \
   "$corpus/fuzz_xlsx_book/xlsx_sheet_amplify.xlsx" "$corpus/fuzz_xlsx_book/xlsx_sst_amplify.xlsx" .

cat > amplify.do <<'EOF2'
set obs 10
generate double a = _n
_datasignature
local sig "`r(datasignature)'"
foreach f in xls_sheet_amplify.xls xls_sst_amplify.xls xlsx_sheet_amplify.xlsx xlsx_sst_amplify.xlsx {
    local kind = cond(strpos("`f'", ".xlsx"), 1, 0)
    capture noisily kavu: _xlbkrelease(_xlbkload(`kind', "`f'"))
    display "`f': " _rc
}
_datasignature
assert "`r(datasignature)'" == "`sig'"
display "kept"
EOF2

run() {  # run NAME [LIMIT]
  local name=$1 limit=${2:-}
  local start=$(date +%s)
  if [ -n "$limit" ]; then
    ( ulimit -v "$limit"; timeout 120 "$korva" -q < amplify.do > "$name.out" 2>&1 )
  else
    timeout 120 "$korva" -q < amplify.do > "$name.out" 2>&1
  fi
  local rc=$?
  check "$name: status 0 (got $rc)" test "$rc" -eq 0
  check "$name: 20,000 sheets naming one stream refused" grep -qx 'xls_sheet_amplify.xls: 9901' "$name.out"
  check "$name: the reason given" grep -q 'name the same stream' "$name.out"
  check "$name: 100,000 sheets naming one part refused" grep -qx 'xlsx_sheet_amplify.xlsx: 9901' "$name.out"
  check "$name: the reason given" grep -q 'name the same part' "$name.out"
  check "$name: 50,000 cells share one string" grep -qx 'xls_sst_amplify.xls: 0' "$name.out"
  check "$name: 100,000 cells share one string" grep -qx 'xlsx_sst_amplify.xlsx: 0' "$name.out"
  check "$name: data as before" grep -qx 'kept' "$name.out"
  check "$name: within the time limit" test $(( $(date +%s) - start )) -lt 110
}

# The sanitizer build reserves terabytes of address space for its shadow
# memory and cannot run under a virtual-memory limit: there only the
# unlimited run is made.
if under_sanitizer; then
  echo "skipped under the sanitizer build: the run under ulimit -v"
else
  base=$(session_size_kb)
  check "session size read (${base:-none})" test -n "${base:-}"
  run limited $(( ${base:-200000} + 1500000 ))
  # A workbook whose 3,000,000 distinct cells need more than 150 MB above
  # the session's size: the system's refusal inside the reader is
  # "insufficient memory" with 3900, the data kept.
  /usr/bin/python3 - <<'EOF2'
import zipfile
rows = "".join("<row>" + "".join("<c><v>%d</v></c>" % (r * 100 + c) for c in range(100)) + "</row>" for r in range(30000))
with zipfile.ZipFile("many_cells.xlsx", "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("_rels/.rels", '<Relationships><Relationship Id="r1" Type="x/officeDocument" Target="xl/workbook.xml"/></Relationships>')
    z.writestr("xl/workbook.xml", '<workbook><sheets><sheet name="S" r:id="r1"/></sheets></workbook>')
    z.writestr("xl/_rels/workbook.xml.rels", '<Relationships><Relationship Id="r1" Type="x/worksheet" Target="worksheets/sheet1.xml"/></Relationships>')
    z.writestr("xl/worksheets/sheet1.xml", "<worksheet><sheetData>" + rows + "</sheetData></worksheet>")
EOF2
  cat > many.do <<'EOF2'
set obs 10
generate double a = _n
_datasignature
local sig "`r(datasignature)'"
capture noisily kavu: _xlbkload(1, "many_cells.xlsx")
display "many_cells: " _rc
_datasignature
assert "`r(datasignature)'" == "`sig'"
display "kept"
EOF2
  ( ulimit -v $(( ${base:-200000} + 150000 )); timeout 120 "$korva" -q < many.do > many.out 2>&1 )
  rc=$?
  check "many cells: status 0 (got $rc)" test "$rc" -eq 0
  check "many cells: refused with 3900" grep -qx 'many_cells: 3900' many.out
  check "many cells: insufficient memory" grep -q '3900  insufficient memory' many.out
  check "many cells: data as before" grep -qx 'kept' many.out
  # 5 MB workbooks of a 5 GiB sheet part (made by the hostile workbook
  # test's generator), under the same limit: each is refused from its
  # directory entry or at the first bytes past the size it states, with
  # 9901 and the part's reason, not with 3900 after trying to hold it,
  # and all five in a few seconds.
  cp "$corpus/fuzz_xls_book/good.xls" . && /usr/bin/python3 "$(dirname "$corpus")/../scripts/xl/xl_hostile.py"
  cat > big.do <<'EOF2'
set obs 10
generate double a = _n
_datasignature
local sig "`r(datasignature)'"
foreach f in zip64_part escape_part ratio_big long_claim short_claim {
    capture noisily kavu: _xlbkload(1, "`f'.xlsx")
    display "`f': " _rc
}
_datasignature
assert "`r(datasignature)'" == "`sig'"
display "kept"
EOF2
  start=$(date +%s)
  ( ulimit -v $(( ${base:-200000} + 1500000 )); timeout 120 "$korva" -q < big.do > big.out 2>&1 )
  rc=$?
  check "5 GiB parts: status 0 (got $rc)" test "$rc" -eq 0
  for f in zip64_part escape_part ratio_big long_claim short_claim; do
    check "5 GiB parts: $f refused with 9901" grep -qx "$f: 9901" big.out
  done
  check "5 GiB parts: larger than 4 GiB" test "$(grep -c 'sheet1.xml is larger than 4' big.out)" -eq 2
  check "5 GiB parts: the ratio" grep -q 'sheet1.xml unpacks to more' big.out
  check "5 GiB parts: damaged" test "$(grep -c 'sheet1.xml is damaged or cu' big.out)" -eq 2
  check "5 GiB parts: data as before" grep -qx 'kept' big.out
  check "5 GiB parts: within 10 seconds" test $(( $(date +%s) - start )) -le 10
fi
run unlimited

# Workbooks of 40 KB whose parts stay under 40 MiB (below the ratio rule)
# but hold ten million empty elements that no reader takes: in the sheet
# beside its rows, in the styles, in the workbook part. Held as trees they
# took 1.5 GB; each part's tree is bounded (128 MB for a small file), so
# each load is refused within seconds with the part named (9901 from the
# built-in, 603 from import excel), with and without a memory limit of
# 600 MB above the session's size, and the data in memory stay.
/usr/bin/python3 - <<'EOF2'
import zipfile
many = "<a/>" * (10 * 1024 * 1024 - 100)
def book(name, sheet="", styles="", workbook=""):
    with zipfile.ZipFile(name, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        z.writestr("_rels/.rels", '<Relationships><Relationship Id="r1" Type="x/officeDocument" Target="xl/workbook.xml"/></Relationships>')
        z.writestr("xl/workbook.xml", '<workbook>' + workbook + '<sheets><sheet name="S" r:id="r1"/></sheets></workbook>')
        z.writestr("xl/_rels/workbook.xml.rels", '<Relationships><Relationship Id="r1" Type="x/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="r2" Type="x/styles" Target="styles.xml"/></Relationships>')
        z.writestr("xl/worksheets/sheet1.xml", '<worksheet>' + sheet + '<sheetData><row r="1"><c r="A1"><v>1</v></c></row></sheetData></worksheet>')
        z.writestr("xl/styles.xml", '<styleSheet>' + styles + '</styleSheet>')
book("tree_sheet.xlsx", sheet=many)
book("tree_styles.xlsx", styles=many)
book("tree_workbook.xlsx", workbook=many)
book("tree_none.xlsx")
EOF2
cat > tree.do <<'EOF2'
set obs 10
generate double a = _n
_datasignature
local sig "`r(datasignature)'"
foreach f in sheet styles workbook none {
    capture noisily kavu: _xlbkrelease(_xlbkload(1, "tree_`f'.xlsx"))
    display "kavu `f': " _rc
    preserve
    capture noisily import excel tree_`f'.xlsx, clear
    display "import `f': " _rc
    restore
}
_datasignature
assert "`r(datasignature)'" == "`sig'"
display "kept"
EOF2
tree_run() {  # tree_run NAME [LIMIT]
  local name=$1 limit=${2:-} start=$(date +%s)
  if [ -n "$limit" ]; then
    ( ulimit -v "$limit"; timeout 120 "$korva" -q < tree.do > "$name.out" 2>&1 )
  else
    timeout 120 "$korva" -q < tree.do > "$name.out" 2>&1
  fi
  local rc=$?
  check "$name: status 0 (got $rc)" test "$rc" -eq 0
  for part in "sheet worksheets/sheet1" "styles styles" "workbook workbook"; do
    set -- $part
    check "$name: $1 refused by the built-in" grep -qx "kavu $1: 9901" "$name.out"
    check "$name: $1 named" grep -q "part xl/$2.xml would take more" "$name.out"
    check "$name: $1 refused by import excel" grep -qx "import $1: 603" "$name.out"
  done
  check "$name: a workbook without them loads" grep -qx "kavu none: 0" "$name.out"
  check "$name: and imports" grep -qx "import none: 0" "$name.out"
  check "$name: data as before" grep -qx 'kept' "$name.out"
  check "$name: within 30 seconds" test $(( $(date +%s) - start )) -le 30
}
if ! under_sanitizer; then tree_run tree_limited $(( ${base:-200000} + 600000 )); fi
tree_run tree_unlimited

if [ "$fail" -ne 0 ]; then
  for f in limited.out unlimited.out many.out big.out tree_limited.out tree_unlimited.out; do [ -f "$f" ] && { echo "== $f"; cat "$f"; }; done
fi
exit "$fail"
