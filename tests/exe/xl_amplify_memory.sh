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
  (printf 'set obs 10\nsleep 3000\n' | "$korva" -q > /dev/null 2>&1) &
  sleep 1.5
  kpid=$(pgrep -n -P "$!" korva || pgrep -n -f "$korva -q")
  base=$(awk '/^VmSize:/ {print $2}' "/proc/$kpid/status" 2>/dev/null)
  wait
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

if [ "$fail" -ne 0 ]; then
  for f in limited.out unlimited.out many.out big.out; do [ -f "$f" ] && { echo "== $f"; cat "$f"; }; done
fi
exit "$fail"
