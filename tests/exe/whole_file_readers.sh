#!/usr/bin/env bash
# The readers that take a file whole (do, run, include, an ado-file loaded
# by its command, dd_include, a dialog definition and the files it
# INCLUDEs) refuse what is no regular file: a FIFO without a writer, a link
# to /dev/zero and a folder, found by name or along the ado-path, each
# with "is not a regular file" and r(601), at once and with the session
# going on. A regular do-file without end (a sparse file of zero bytes)
# gives way to Break (r(1)) and to SIGTERM.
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
  { cat dlg_head.txt; printf '  INCLUDE di_%s\nEND\n' $k; } > adodir/dlinc_$k.dlg
done

# reader_case KIND LABEL COMMAND WHAT: COMMAND runs in a session of its own,
# which must end within the time bound with the message and r(601).
reader_case() {
  local k=$1 label=$2 cmd=$3 what=$4
  printf 'global S_ADO "BASE;%s/adodir"\ncapture noisily %s\ndisplay "rc=" _rc\ndisplay "still here"\n' "$work" "$cmd" > job.do
  timeout -s KILL 30 "$korva" -q < job.do > out.txt 2>&1
  local status=$?
  check "$label $k: ends in time (status $status)" test $status -ne 137
  check "$label $k: says so" has "$what" out.txt
  check "$label $k: r(601)" has "rc=601" out.txt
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
done

# A regular do-file of zero bytes without end: the reader drops them, so
# no line ever ends; Break ends the do-file, SIGTERM the session.
truncate -s 1T endless.do
printf 'display "started"\ncapture noisily do endless\ndisplay "rc=" _rc\ndisplay "still here"\n' > job.do
break_batch_job
check "Break: the run ends" test "$break_ended" = 1
check "Break: r(1)" grep -qx "rc=1" job.log
check "Break: session goes on" grep -qx "still here" job.log

printf 'do endless\n' | "$korva" -q > term.out 2>&1 &
pid=$!
sleep 2
kill -TERM "$pid"
timeout -s KILL 20 tail --pid="$pid" -f /dev/null
check "SIGTERM: the session ends" bash -c "! kill -0 $pid 2> /dev/null"
kill -KILL "$pid" 2> /dev/null
wait "$pid" 2> /dev/null
exit $fail
