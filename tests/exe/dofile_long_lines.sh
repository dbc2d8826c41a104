#!/usr/bin/env bash
# A do-file command longer than the line buffer (129 x maxvar + 216 bytes)
# fails as "command too long", r(1004), by every route that reads a
# do-file (do, run, include, nested do-files, capture, batch mode, the ;
# delimiter, /// joins) and inside what reads lines of its own (program
# definitions in do-files and ado-files, Kavu blocks, class definitions):
# nothing of it runs, its tail is never taken for a command of its own, and
# the caller sees the code instead of 0. The longest line that fits runs.
source "$(dirname "$0")/lib/common.sh" "$1"

maxvar=$(printf 'display c(maxvar)\n' | "$korva" -q | grep -E '^[0-9]+$' | head -n 1)
check "maxvar read (got '$maxvar')" test -n "$maxvar"
cap=$((129 * maxvar + 216))

# The files: LONG stands for a run of blanks that makes the line CAP bytes
# long (the buffer holds CAP - 1 and the end of the text); a tail that
# would print TAILRAN if the rest of the line were read as a command.
python3 - "$cap" <<'PY'
import sys
cap = int(sys.argv[1])
def line(head, tail, length):
    return head + " " * (length - len(head) - len(tail)) + tail
long_line = line('display "head"', 'display "TAILRAN"', cap + 10)
files = {
    "plain.do": 'display "before"\n' + long_line + '\ndisplay "AFTER"\n',
    "delim.do": '#delimit ;\ndisplay "before";\ndisplay "head"\n'
                + ('  + "' + "x" * 990 + '"\n') * (cap // 990 + 2)
                + 'display "TAILRAN";\ndisplay "AFTER";\n',
    "joined.do": 'display "before"\ndisplay "head" ///\n'
                 + ('  + "' + "x" * 990 + '" ///\n') * (cap // 990 + 2)
                 + 'display "TAILRAN"\ndisplay "AFTER"\n',
    "outer.do": 'do plain.do\ndisplay "OUTERAFTER"\n',
    "pgm.do": 'program pgm_long\n  display "in"\n' + long_line + '\n  display "AFTER"\nend\n'
              'display "DEFINED"\n',
    "kavublk.do": 'kavu:\n  x = 1\n' + line("  x = 2 +", "3", cap + 10) + '\n  x\nend\ndisplay "AFTER"\n',
    "classdef.do": 'class cls_long {\n  double a\n' + line("  double b", "", cap + 10) + '\n}\n'
                   'display "AFTER"\n',
    "fits.do": line("display 1", "+ 1", cap - 1) + "\n",
    "fitsnot.do": line("display 1", "+ 1", cap) + "\n",
}
for name, text in files.items():
    with open(name, "w") as f:
        f.write(text)
with open("adolong.ado", "w") as f:
    f.write('program adolong\n  display "in"\n' + long_line + '\n  display "AFTER"\nend\n')
PY

# One row a route: the commands, then the _rc the caller must see.
while IFS='|' read -r name commands want; do
  [ -z "$name" ] && continue
  printf '%b\ndisplay "rc=" _rc\n' "$commands" > "row_$name.do"
  "$korva" -q < "row_$name.do" > "row_$name.out" 2>&1
  grep -v '^> *$' "row_$name.out" > "row_$name.txt"
  check "$name: _rc $want" grep -qx "rc=$want" "row_$name.txt"
  check "$name: nothing of the line's tail runs" bash -c "! grep -q TAILRAN row_$name.txt"
  if [ "$want" = 1004 ]; then
    check "$name: the message" grep -qx "command too long" "row_$name.txt"
    check "$name: the do-file stops at the line" bash -c "! grep -qx AFTER row_$name.txt"
  fi
done <<'ROWS'
capture_do|capture noisily do plain.do|1004
capture_run|capture noisily run plain.do|1004
capture_include|capture noisily include plain.do|1004
nested_do|capture noisily do outer.do|1004
delimiter|capture noisily do delim.do|1004
joined|capture noisily do joined.do|1004
program_in_dofile|capture noisily do pgm.do|1004
program_in_adofile|capture noisily adolong|1004
kavu_block|capture noisily do kavublk.do|1004
class_definition|capture noisily do classdef.do|1004
longest_fitting_line|capture noisily do fits.do|0
one_byte_more|capture noisily do fitsnot.do|1004
ROWS
check "nested do: the outer do-file stops too" bash -c '! grep -qx OUTERAFTER row_nested_do.txt'
check "program in a do-file: no program is defined" bash -c '! grep -qx DEFINED row_program_in_dofile.txt'
printf 'capture do pgm.do\ncapture program list pgm_long\ndisplay "list rc=" _rc\n' | "$korva" -q > pgm_list.out 2>&1
check "program in a do-file: nothing named pgm_long" grep -qx "list rc=111" pgm_list.out
check "longest fitting line runs" grep -qx 2 row_longest_fitting_line.txt

# nostop: the refused line fails, the next line runs, the tail never does.
printf 'do plain.do, nostop\n' > nostop.do
"$korva" -q < nostop.do > nostop.out 2>&1
check "nostop: the message and code" bash -c 'grep -qx "command too long" nostop.out && grep -qx "r(1004);" nostop.out'
check "nostop: the next line runs" grep -qx AFTER nostop.out
check "nostop: the tail does not" bash -c '! grep -q TAILRAN nostop.out'

# Batch mode: exit status 1 and the code in the log.
"$korva" -q -b do plain.do < /dev/null > batch.out 2>&1
rc=$?
check "batch: exit status 1 (got $rc)" test "$rc" -eq 1
check "batch: the log holds the message and code" bash -c 'grep -qx "command too long" plain.log && grep -qx "r(1004);" plain.log'
check "batch: the do-file stops" bash -c '! grep -qx AFTER plain.log'
exit $fail
