#!/usr/bin/env bash
# The readers that take a file whole (do, run, include, an ado-file loaded
# by its command, dd_include, a dialog definition and the files it
# INCLUDEs, help files and the files their pages INCLUDE, a file page of
# the Viewer, Kavu libraries and object files, class files, business
# calendars, style and scheme files, graph files, which) refuse what is no
# regular file: a FIFO without a writer, a link to /dev/zero and a folder,
# found by name or along the ado-path, each with "is not a regular file"
# and r(601), at once and with the session going on. The readers that
# look for a file quietly (the Kavu function, class and calendar loaders,
# a help page's INCLUDE, the style catalogues) pass it over as one they
# could not use, and end as quickly. A regular do-file without end (a sparse file of zero bytes)
# gives way to Break (r(1)) and to SIGTERM. A graph file whose read fails
# says so (r(692)).
source "$(dirname "$0")/lib/common.sh" "$1"
has() { grep -aqF -- "$1" "$2"; }
mkdir adodir
printf 'VERSION 14\nPOSITION . . 100 100\nDIALOG main\nBEGIN\n' > dlg_head.txt
special() {  # special KIND PATH
  case $1 in
    fifo) mkfifo "$2" ;;
    zero) ln -s /dev/zero "$2" ;;
    folder) mkdir "$2" ;;
  esac
}
for k in fifo zero folder; do
  special $k sp_$k.do
  special $k in_$k.txt
  special $k adodir/ap_$k.do
  special $k adodir/zz$k.ado
  special $k adodir/dd_$k.txt
  special $k adodir/dl_$k.dlg
  special $k adodir/di_$k.idlg
  printf 'Title\n<<dd_include: in_%s.txt>>\n' $k > doc_$k.txt
  printf 'Title\n<<dd_include: nowhere/dd_%s.txt>>\n' $k > docap_$k.txt
  for f in adodir/zh$k.krhlp adodir/zo$k.hlp adodir/ii_$k.ihlp vw_$k.kmcl adodir/lk_$k.klib adodir/zk$k.ko \
    adodir/zl$k.class adodir/zc$k.krbcal adodir/color-zs$k.style adodir/scheme-zs$k.scheme gu_$k.gph au_$k.gph \
    adodir/zw$k.ado; do
    special $k $f
  done
  printf 'Title\nINCLUDE help ii_%s\nafter\n' $k > adodir/zi$k.krhlp
  { cat dlg_head.txt; printf '  INCLUDE di_%s\nEND\n' $k; } > adodir/dlinc_$k.dlg
done

# reader_case KIND LABEL COMMAND WHAT [RC]: COMMAND runs in a session of
# its own, which must end within the time bound with the message (WHAT)
# and r(601), or the return code RC.
reader_case() {
  local k=$1 label=$2 cmd=$3 what=$4 rc=${5:-601}
  printf 'global S_ADO "BASE;%s/adodir"\nset obs 1\ngenerate x = 1\ncapture noisily %s\ndisplay "rc=" _rc\ndisplay "still here"\n' \
    "$work" "$cmd" > job.do
  timeout -s KILL 30 "$korva" -q < job.do > out.txt 2>&1
  local status=$?
  check "$label $k: ends in time (status $status)" test $status -ne 137
  check "$label $k: says so" has "$what" out.txt
  check "$label $k: r($rc)" has "rc=$rc" out.txt
  check "$label $k: session goes on" has "still here" out.txt
}
for k in fifo zero folder; do
  reader_case $k "do" "do sp_$k" "file sp_$k.do is not a regular file"
  reader_case $k "run" "run sp_$k" "file sp_$k.do is not a regular file"
  reader_case $k "include" "include sp_$k" "file sp_$k.do is not a regular file"
  reader_case $k "include, adopath" "include nowhere/ap_$k, adopath" "adodir/ap_$k.do is not a regular file"
  reader_case $k "ado-file" "zz$k" "adodir/zz$k.ado is not a regular file"
  reader_case $k "dd_include" "_dyntext doc_$k.txt" "tag dd_include: not a regular file: in_$k.txt"
  reader_case $k "dd_include along the ado-path" "_dyntext docap_$k.txt" \
    "tag dd_include: not a regular file: nowhere/dd_$k.txt"
  reader_case $k "dialog definition" "_dialog create dl_$k" "adodir/dl_$k.dlg is not a regular file"
  reader_case $k "dialog INCLUDE" "_dialog create dlinc_$k" "adodir/di_$k.idlg is not a regular file"
  reader_case $k "help file" "chelp zh$k" "adodir/zh$k.krhlp is not a regular file"
  reader_case $k "old help file" "chelp zo$k" "adodir/zo$k.hlp is not a regular file"
  reader_case $k "help INCLUDE" "chelp zi$k" "INCLUDE help ii_$k" 0
  reader_case $k "Viewer file page" "view vw_$k.kmcl" "file vw_$k.kmcl is not a regular file" 0
  reader_case $k "Kavu library" "kavu: kavu describe using lk_$k" "adodir/lk_$k.klib is not a regular file"
  reader_case $k "Kavu object file" "kavu: zk$k()" "zk$k() not found" 3499
  reader_case $k "class file" ".a = .zl$k.new" "error occurred while loading zl$k.class" 4023
  reader_case $k "business calendar" "format x %tbzc$k" "could not load business calendar file zc$k.krbcal" 0
  reader_case $k "style catalogue" "stypop populate __STYLES color" "rc=0" 0
  reader_case $k "scheme catalogue" "stypop populate __STYLES scheme .scheme" "rc=0" 0
  reader_case $k "graph7 file" "graph7 using gu_$k" "file gu_$k.gph is not a regular file"
  reader_case $k "as-is graph file" "_asis use au_$k.gph" "file au_$k.gph is not a regular file"
  reader_case $k "which" "which zw$k" "adodir/zw$k.ado is not a regular file"
done

# A graph file whose reading fails (the process's own memory, a regular
# file whose first page is mapped by no one): graph7 and the as-is reader
# say so with r(692) rather than take the failure for the file's end.
ln -s /proc/self/mem mem.gph
for cmd in "graph7 using mem" "_asis use mem"; do
  printf 'capture noisily %s\ndisplay "rc=" _rc\n' "$cmd" > job.do
  "$korva" -q < job.do > out.txt 2>&1
  check "$cmd, failed read: says so" has "file mem.gph I/O error on read" out.txt
  check "$cmd, failed read: r(692)" has "rc=692" out.txt
done

# A regular do-file of zero bytes without end: the reader drops them, so
# no line ever ends; Break ends the do-file, SIGTERM the session.
truncate -s 1T endless.do
printf 'display "started"\ncapture noisily do endless\ndisplay "rc=" _rc\ndisplay "still here"\n' > job.do
break_batch_job
check "Break: the run ends" test "$break_ended" = 1
check "Break: r(1)" grep -qx "rc=1" job.log
check "Break: session goes on" grep -qx "still here" job.log

# A help file and a business calendar without end (sparse files of zero
# bytes, one line that never ends): Break ends the reading and the
# session goes on (batch mode shows help with loghelp on).
truncate -s 1T adodir/zendless.krhlp adodir/zendless.krbcal
while IFS='|' read -r label cmd want; do
  printf 'global S_ADO "BASE;%s/adodir"\nset loghelp on\nset obs 1\ngenerate x = 1\ndisplay "started"\ncapture noisily %s\ndisplay "rc=" _rc\ndisplay "still here"\n' \
    "$work" "$cmd" > job.do
  break_batch_job
  check "Break, $label: the run ends" test "$break_ended" = 1
  check "Break, $label: $want" grep -qx "$want" job.log
  check "Break, $label: session goes on" grep -qx "still here" job.log
done <<'CASES'
help file|chelp zendless|rc=1
business calendar|format x %tbzendless|rc=0
CASES

printf 'do endless\n' | "$korva" -q > term.out 2>&1 &
pid=$!
sleep 2
kill -TERM "$pid"
timeout -s KILL 20 tail --pid="$pid" -f /dev/null
check "SIGTERM: the session ends" bash -c "! kill -0 $pid 2> /dev/null"
kill -KILL "$pid" 2> /dev/null
wait "$pid" 2> /dev/null
exit $fail
