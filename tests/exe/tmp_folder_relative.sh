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
# A graph printed into a printer file after cd: the job's PDF is made in
# the session's temporary folder, the one the relative name gave at the
# start, and nothing is left in it or below the folder cd went to.
gui="$(dirname "$korva")/korva-gui"
if [ -x "$gui" ]; then
  cat > print.do <<'DO'
cd sub
set obs 5
generate y = _n
generate x = _n
graph7 y x, connect(l) title(printed graph)
capture noisily translate @Graph g.prn
display "rc " _rc
DO
  for value in rel " rel " "./rel/"; do
    rm -rf rel sub xdg && mkdir rel sub xdg && chmod 700 xdg
    # (The toolkit's runtime folder is kept out of the temporary one.)
    env -u DISPLAY -u KORVATMP TMPDIR="$value" XDG_RUNTIME_DIR="$work/xdg" timeout -s KILL 120 "$gui" -q -e do print.do < /dev/null > out.txt 2>&1
    what="TMPDIR=\"$value\", korva-gui"
    check "$what: the graph prints into its file after cd" grep -qx "rc 0" print.log
    check "$what: the file is the graph's PDF" bash -c "pdftotext sub/g.prn - | grep -q 'printed graph'"
    check "$what: the session's folder is gone at exit" test -z "$(ls -A rel)"
  done
else
  echo "skipping korva-gui: $gui not built"
fi
exit $fail
