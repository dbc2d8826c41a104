#!/usr/bin/env bash
# Every loader that replaces the data in memory, made to fail midway:
# Break while it reads (a FIFO whose writer sends half the input and then
# nothing; for import excel, Break while the sheet's variables are made),
# refused memory (ulimit -v) and a bad or cut input found wrong midway.
# Each ends with its return code, and the data in memory are those before
# the command: observations, variables, values (their signature), value
# labels and the dataset's label.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib/common.sh" "$1"
export LC_ALL=C.UTF-8 KORVA_TEST=1

# The data every case starts from, and the test that they are still there.
cat > start.do <<'EOF'
set obs 3
generate x = _n
generate str2 s = "s" + string(_n)
label define yes 1 "one"
label values x yes
label data "before"
EOF
cat > keeps.ado <<'EOF'
program define keeps
    quietly _datasignature
    local before `r(datasignature)'
    capture noisily `0'
    local rc = _rc
    quietly _datasignature
    local same = "`r(datasignature)'" == "`before'" & _N == 3 & c(k) == 2
    local same = `same' & "`: label yes 1'" == "one" & "`: data label'" == "before"
    display "rc " `rc' ", data as before: " `same'
end
EOF

# The inputs: a text, a fixed-column text, an XML and a transport dataset
# of 200,000 observations, the first half of each for the FIFO's writer, a
# dataset cut in its data, an XML whose middle is broken, a transport file
# cut in its data, and a workbook of two cells (A1 and the 4,000th column
# of row 20,000).
cat > make.do <<'EOF'
set obs 200000
generate double a = _n
generate b = mod(_n, 7)
outsheet a b using big.csv, comma nonames
outfile a b using big.raw, wide
xmlsave big.xml
fdasave big.xpt
save big.dta
EOF
"$korva" -q < make.do > make.out 2>&1
for f in big.csv big.raw big.xml big.xpt big.dta; do check "fixture $f" test -s "$f"; done
for f in big.csv big.raw big.xml big.xpt; do head -c $(( $(stat -c %s "$f") / 2 )) "$f" > "half.${f#big.}"; done
head -c $(( $(stat -c %s big.dta) * 2 / 3 )) big.dta > cut.dta
head -c $(( $(stat -c %s big.xpt) * 2 / 3 )) big.xpt > cut.xpt
awk 'NR == 100000 { sub(/<v>[^<]*<\/v>/, "<v>1</w>") } { print }' big.xml > broken.xml
printf 'dictionary {\n  a %%7f\n}\n' > fixed.dct
/usr/bin/python3 - <<'EOF'
import zipfile
with zipfile.ZipFile("wide.xlsx", "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("_rels/.rels", '<Relationships><Relationship Id="r1" Type="x/officeDocument" Target="xl/workbook.xml"/></Relationships>')
    z.writestr("xl/workbook.xml", '<workbook><sheets><sheet name="S" r:id="r1"/></sheets></workbook>')
    z.writestr("xl/_rels/workbook.xml.rels", '<Relationships><Relationship Id="r1" Type="x/worksheet" Target="worksheets/sheet1.xml"/></Relationships>')
    z.writestr("xl/worksheets/sheet1.xml", '<worksheet><sheetData><row r="1"><c r="A1"><v>1</v></c></row>'
               '<row r="20000"><c r="EWV20000"><v>2</v></c></row></sheetData></worksheet>')
EOF
# An ODBC data source with one table.
source "$here/../scripts/odbc/sqlite_dsn.sh"
sqlite3 test.db "CREATE TABLE t (a INTEGER); INSERT INTO t VALUES (1), (2)"

# job CMD: the do-file of a case.
job() {
  rm -f job.log
  { cat start.do; printf 'display "started"\nkeeps %s\ndisplay "after"\n' "$1"; } > job.do
}

# Break: the loader reads from the FIFO in.X, whose writer sends the
# half of the input (HALF) and then holds the FIFO open without a word;
# once the loader has read a second, Break, which ends it with r(1).
break_case() {  # break_case LABEL FIFO HALF CMD
  local label=$1 fifo=$2 half=$3 rc=1
  rm -f "$fifo" && mkfifo "$fifo"
  job "$4"
  (cat "$half"; sleep 60) > "$fifo" &
  local writer=$!
  break_batch_job
  kill "$writer" 2> /dev/null
  wait "$writer" 2> /dev/null
  check "$label: the run ends" test "$break_ended" = 1
  check "$label: r($rc), data as before" grep -qx "rc $rc, data as before: 1" job.log
  check "$label: the do-file goes on" grep -qx "after" job.log
  cp job.log "$label.case.log"
}
break_case "insheet, Break" in.csv half.csv "insheet using in.csv, clear"
break_case "infile, Break" in.raw half.raw "infile a b using in.raw, clear"
break_case "infix, Break" in.raw half.raw "infix a 1-7 using in.raw, clear"
break_case "infile dictionary, Break" in.raw half.raw "infile using fixed.dct, using(in.raw) clear"
break_case "fdause, Break" in.xpt half.xpt "fdause in.xpt, clear"

# import excel: Break once the sheet has been read and its variables are
# being made: the numbers are read into one matrix of 640 MB, and the
# variables, as many bytes again, are made after it; Break comes when the
# session holds 960 MB.
job "import excel wide.xlsx, clear"
"$korva" -q -b do job.do < /dev/null > /dev/null 2>&1 &
pid=$!
while kill -0 "$pid" 2> /dev/null; do
  rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status" 2> /dev/null)
  [ "${rss:-0}" -gt 960000 ] && { kill -INT "$pid"; break; }
  sleep 0.05
done
timeout -s KILL 60 tail --pid="$pid" -f /dev/null
break_ended=1
if kill -0 "$pid" 2> /dev/null; then
  break_ended=0
  kill -KILL "$pid"
fi
wait "$pid" 2> /dev/null
check "import excel, Break: the run ends" test "$break_ended" = 1
check "import excel, Break: r(1), data as before" grep -qx "rc 1, data as before: 1" job.log
check "import excel, Break: the do-file goes on" grep -qx "after" job.log
cp job.log "import excel, Break.case.log"

# A bad input found midway: label | the command | its return code.
while IFS='|' read -r label cmd rc; do
  job "$cmd"
  timeout -s KILL 120 "$korva" -q -b do job.do < /dev/null > /dev/null 2>&1
  check "$label: r($rc), data as before" grep -qx "rc $rc, data as before: 1" job.log
  check "$label: the do-file goes on" grep -qx "after" job.log
  cp job.log "$label.case.log"
done <<'CASES'
use, cut in the data|use cut.dta, clear|612
xmluse, broken midway|xmluse broken.xml, clear|610
fdause, cut in the data|fdause cut.xpt, clear|459
odbc load, a failing statement|odbc load, exec("SELECT nosuch FROM t") dsn(testdb) clear|682
CASES

# Refused memory: under a limit that leaves the session a headroom above
# its size at rest: 150 MB for a dataset of 400 MB; 1 GB for the sheet,
# whose numbers are read into one matrix of 640 MB and whose variables,
# as many bytes again, are then made until memory runs out. (The
# sanitizer build cannot run under a limit at all.)
if under_sanitizer; then
  echo "skipped under the sanitizer build: the runs under ulimit -v"
else
  printf 'set obs 50000000\ngenerate double a = _n\nsave huge\n' | "$korva" -q > make2.out 2>&1
  check "fixture huge.dta" test -s huge.dta
  base=$(session_size_kb)
  check "session size read (${base:-none})" test -n "${base:-}"
  while IFS='|' read -r label room cmd rc; do
    job "$cmd"
    ( ulimit -v $(( ${base:-200000} + room )); timeout -s KILL 120 "$korva" -q -b do job.do < /dev/null > /dev/null 2>&1 )
    check "$label: r($rc), data as before" grep -qx "rc $rc, data as before: 1" job.log
    check "$label: the do-file goes on" grep -qx "after" job.log
  done <<'CASES'
use, memory|150000|use huge.dta, clear|909
import excel, memory|1000000|import excel wide.xlsx, clear|909
CASES
fi

if [ "$fail" -ne 0 ]; then for f in *.case.log; do echo "== $f"; cat "$f"; done; fi
exit "$fail"
