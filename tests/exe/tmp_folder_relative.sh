#!/usr/bin/env bash
# A temporary folder named by a relative path (KORVATMP or TMPDIR, with or
# without blanks around it and a closing slash) is the folder below the
# starting folder: after cd to another folder the session's temporary files
# are still made there (tempfile, preserve and restore work), c(tmpdir) names
# it absolutely, and the session's own folder inside it is removed at exit.
source "$(dirname "$0")/lib/common.sh" "$1"
mkdir sub
cat > job.do <<'DO'
display "start " c(tmpdir)
cd sub
tempfile f
capture file open h using "`f'", write
display "tempfile rc " _rc
capture file close h
set obs 3
generate x = _n
preserve
drop x
restore
display "restored " x[3]
display "after " c(tmpdir)
DO
# case: variable, its value, the folder it names below $work
cases=(
  "KORVATMP|  rel  |rel"
  "KORVATMP|rel/|rel"
  "KORVATMP|./deep/er|deep/er"
  "TMPDIR| rel |rel"
)
for c in "${cases[@]}"; do
  IFS='|' read -r var value dir <<< "$c"
  rm -rf rel deep
  mkdir -p "$dir"
  env -u KORVATMP -u TMPDIR "$var=$value" "$korva" -q < job.do > out.txt 2>&1
  has() { grep -qxF -- "$1" out.txt; }
  what="$var=\"$value\""
  check "$what: the temporary file is made after cd" has "tempfile rc 0"
  check "$what: preserve and restore after cd" has "restored 3"
  check "$what: c(tmpdir) is absolute at start" grep -q "^start $work/$dir/korva-" out.txt
  check "$what: c(tmpdir) names the same folder after cd" \
    test "$(sed -n 's/^start //p' out.txt)" = "$(sed -n 's/^after //p' out.txt)"
  check "$what: no error" bash -c '! grep -q "^r(" out.txt'
  check "$what: the session's folder is gone at exit" test -z "$(ls -A "$dir")"
  check "$what: nothing made below the other folder" test -z "$(ls -A sub)"
done
exit $fail
