#!/usr/bin/env bash
# Loads and growth at the limits of memory, and xmluse given input without
# end. Under a virtual-memory limit (ulimit -v) a request the
# system cannot give ends in r(909) and a load that cannot be held ends the
# same way (insheet and infile of text larger than the memory left too,
# which ended the program), with the dataset in memory as it was; a header claiming two
# billion observations takes no memory; xmluse refuses endless input (a link
# to /dev/zero) and a FIFO at once, the data kept.
source "$(dirname "$0")/lib/common.sh" "$1"
export LC_ALL=C.UTF-8 KORVA_TEST=1

# The fixtures: a dataset file larger than the headroom given below, and a
# small XML file whose header claims 2,000,000,000 observations.
printf 'set obs 20000000\ngenerate double x = _n\nsave big\n' | "$korva" -q > make.out 2>&1
check "fixture big.dta written" test -s big.dta
{
  printf '<?xml version="1.0" encoding="US-ASCII" standalone="yes"?>\n<dta>\n'
  printf '<header><ds_format>113</ds_format><byteorder>LOHI</byteorder><filetype>1</filetype>'
  printf '<nvar>1</nvar><nobs>2000000000</nobs><data_label></data_label><time_stamp></time_stamp></header>\n'
  printf "<descriptors><typelist><type varname='x'>double</type></typelist>"
  printf "<varlist><variable varname='x'/></varlist><srtlist></srtlist><fmtlist></fmtlist><lbllist></lbllist></descriptors>\n"
  printf '<variable_labels></variable_labels><expansion></expansion>\n<data><o><v>1</v></o><o><v>2</v></o></data>\n'
  printf '<value_labels></value_labels>\n</dta>\n'
} > claim.xml

# Text files of about 100 MB for insheet and infile, which read them into
# more than the headroom given below.
python3 -c "
import random
random.seed(2)
with open('big.csv', 'w') as f:
    f.write('a,b,c,d,s\\n')
    for i in range(2800000):
        f.write('%d,%.6f,%d,%.3f,word%d\\n' % (i, random.random(), i % 97, random.random() * 1000, i % 1000))
"
tail -n +2 big.csv | tr ',' ' ' > big.raw
check "fixture big.csv written" test -s big.csv

# The sanitizer build reserves terabytes of address space for its shadow
# memory and cannot run under a virtual-memory limit at all: there the
# limited run is left out.
if under_sanitizer; then
  echo "skipped under the sanitizer build: the run under ulimit -v"
else
  # The session's own size at rest, so that the limit leaves it a fixed
  # headroom of 150 MB on any machine.
  base=$(session_size_kb)
  check "session size read (${base:-none})" test -n "${base:-}"
  limit=$(( ${base:-200000} + 150000 ))

cat > limited.do <<'EOF2'
set obs 10
generate double a = _n
generate str3 s = "s" + string(_n)
_datasignature
local sig "`r(datasignature)'"
capture noisily set obs 100000000
display "set obs: " _rc " " _N
capture use big, clear
display "use: " _rc " " _N
capture noisily xmluse claim, clear
display "xmluse: " _rc " " _N
capture insheet using big.csv, clear
display "insheet: " _rc " " _N
capture infile a b c d str8 s using big.raw, clear
display "infile: " _rc " " _N
_datasignature
assert "`r(datasignature)'" == "`sig'"
display "kept"
* From an empty dataset the refused reading leaves none of its variables
* and no file open.
clear
capture infile a b c d str8 s using big.raw
display "infile, empty: " _rc " " c(k) " " _N
capture infile a using big.raw, byvariable(1000000000)
display "infile byvariable, empty: " _rc " " c(k) " " _N
! sh open_files.sh big.raw
EOF2
  # The files the session (the korva above the shell it starts) holds open
  # under the name given.
  cat > open_files.sh <<'EOF2'
p=$$
while [ "$p" -gt 1 ] && [ "$(cat /proc/$p/comm)" != korva ]; do p=$(awk '{print $4}' /proc/$p/stat); done
echo "open: $(ls -l /proc/$p/fd 2>/dev/null | grep -c "/$1\$")"
EOF2
  ( ulimit -v "$limit"; timeout 120 "$korva" -q < limited.do > limited.out 2>&1 )
  rc=$?
  check "limited run: status 0 (got $rc)" test "$rc" -eq 0
  check "limited: set obs refused with 909" grep -qx 'set obs: 909 10' limited.out
  check "limited: the operating system's refusal is explained" grep -qx 'op. sys. refuses to provide memory' limited.out
  check "limited: use refused with 909" grep -qx 'use: 909 10' limited.out
  check "limited: xmluse refuses the count with 610" grep -qx 'xmluse: 610 10' limited.out
  check "limited: fewer o elements than nobs" grep -qx 'fewer o elements than nobs' limited.out
  check "limited: insheet refused with 909" grep -qx 'insheet: 909 10' limited.out
  check "limited: infile refused with 909" grep -qx 'infile: 909 10' limited.out
  check "limited: data as before" grep -qx 'kept' limited.out
  check "limited, empty: infile refused with 909, no variables" grep -qx 'infile, empty: 909 0 0' limited.out
  check "limited, empty: infile byvariable refused with 909, no variables" \
    grep -qx 'infile byvariable, empty: 909 0 0' limited.out
  check "limited, empty: big.raw closed" grep -qx 'open: 0' limited.out
fi

# The same refusals without a limit: the request is checked against the
# memory the system can give before anything is allocated.
cat > unlimited.do <<'EOF2'
set obs 10
generate double a = _n
_datasignature
local sig "`r(datasignature)'"
capture noisily set obs 1000000000000
display "set obs: " _rc " " _N
_datasignature
assert "`r(datasignature)'" == "`sig'"
display "kept"
EOF2
start=$(date +%s)
timeout 60 "$korva" -q < unlimited.do > unlimited.out 2>&1
rc=$?
check "unlimited run: status 0 (got $rc)" test "$rc" -eq 0
check "unlimited: set obs refused with 909" grep -qx 'set obs: 909 10' unlimited.out
check "unlimited: refused at once" test $(( $(date +%s) - start )) -lt 20
check "unlimited: data as before" grep -qx 'kept' unlimited.out

# xmluse of endless input (a link to /dev/zero) and of a FIFO that never
# gets a writer: xmluse reads its file twice (once to tell its form), so it
# refuses both at once as no regular file, the data kept.
ln -s /dev/zero zero.xml
mkfifo endless.xml
for input in zero endless; do
  (printf 'set obs 3\ngenerate a = _n\n_datasignature\n'
   printf 'xmluse %s.xml, clear\n' "$input"
   printf '_datasignature\ndisplay "next"\n') | timeout 60 "$korva" -q > "break_$input.out" 2>&1
  rc=$?
  check "refused $input: session ended normally (got $rc)" test "$rc" -eq 0
  check "refused $input: no regular file" grep -q "^file $input.xml is not a regular file" "break_$input.out"
  check "refused $input: r(601)" grep -qx 'r(601);' "break_$input.out"
  check "refused $input: the next command ran" grep -qx 'next' "break_$input.out"
  check "refused $input: data as before" \
    test "$(grep -c '^  3:1(' "break_$input.out")" = 2 -a "$(grep '^  3:1(' "break_$input.out" | sort -u | wc -l)" = 1
done

if [ "$fail" -ne 0 ]; then
  for f in limited.out unlimited.out break_zero.out break_endless.out; do echo "== $f"; cat "$f"; done
fi
exit "$fail"
