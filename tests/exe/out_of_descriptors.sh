#!/usr/bin/env bash
# Readers and writers when the session has no file descriptor left (the
# limit of `ulimit -n` reached through file handles held open): the files
# exist and can be written, so neither "not found" (r(601)) nor "read-only"
# (r(608)) is said, but the cause: "too many open files", r(681). Nothing
# is written or changed, and once a handle is closed the same command
# works.
source "$(dirname "$0")/lib/common.sh" "$1"
printf 'a,b\n1,2\n' > in.csv
printf 'display "the sub-file ran"\n' > sub.do
printf 'old\n' > old.txt
printf '1 2\n' > in.raw
printf 'set obs 2\ngenerate x = _n\nsave d1\nxmlsave x1.xml\n' | "$korva" -q > make.out 2>&1
check "fixtures made" test -s d1.dta -a -s x1.xml

# LABEL|COMMAND: each runs with every descriptor taken.
cases=$(cat <<'CASES'
use|use d1, clear
insheet|insheet using in.csv, clear
infile|infile a b using in.raw, clear
infix|infix a 1 using in.raw, clear
xmluse|xmluse x1.xml, clear
describe using|describe using d1
append|append using d1
merge|merge 1:1 _n using d1
type|type in.csv
do|do sub.do
run|run sub.do
file open, read|file open h using in.csv, read
file open, write|file open h using old.txt, write replace
checksum|checksum in.csv
filefilter|filefilter in.csv f.csv, from(a) to(b) replace
dir|dir
copy|copy in.csv c.csv, replace
save|save d1, replace
outsheet|outsheet using old.txt, replace
xmlsave|xmlsave x1.xml, replace
graph export|graph export g.svg, replace
log using|log using old.txt, replace text
Kavu fopen|kavu: fopen("in.csv", "r")
CASES
)
{
  echo 'set obs 3'
  echo 'generate x = _n'
  echo 'graph7 x x'
  # Handles are opened until the limit refuses one.
  echo 'local n 0'
  echo 'forvalues i = 1/64 {'
  echo '  capture file open h`i'"'"' using in.csv, read'
  echo '  if _rc continue, break'
  echo '  local n `i'"'"
  echo '}'
  echo 'display "handles held: `n'"'"'"'
  while IFS='|' read -r label cmd; do
    printf 'display "case %s"\ncapture noisily %s\ndisplay "rc=" _rc\n' "$label" "$cmd"
  done <<< "$cases"
  # One handle given back: the same commands work.
  echo 'file close h1'
  echo 'display "case after"'
  echo 'capture noisily use d1, clear'
  echo 'display "rc=" _rc'
} > job.do
(ulimit -n 24; exec timeout -s KILL 120 "$korva" -q < job.do > out.txt 2>&1)
check "handles were taken" grep -q '^handles held: [1-9]' out.txt

# The lines of one case: from its "case" line to its "rc=" line.
case_text() {
  awk -v c="case $1" '$0 == c { on = 1; next } on && /^rc=/ { print; exit } on { print }' out.txt
}
while IFS='|' read -r label cmd; do
  text=$(case_text "$label")
  check "$label: r(681) (got: $(echo "$text" | tail -n 1))" grep -qx 'rc=681' <<< "$text"
  check "$label: says too many open files" grep -q 'too many open files' <<< "$text"
  check "$label: says neither not found nor read-only" bash -c '! grep -qE "not found|read-only" <<< "$1"' _ "$text"
done <<< "$cases"
check "old.txt unchanged" test "$(cat old.txt)" = old
check "nothing new written" test ! -e c.csv -a ! -e f.csv -a ! -e g.svg
check "with a descriptor back, use works" grep -qx 'rc=0' <<< "$(case_text after)"
check "no temporary file left" bash -c '! ls -A | grep -q "^\.korva-"'
exit $fail
