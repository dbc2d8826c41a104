#!/usr/bin/env bash
# Break ends a dialog whose start-up actions would run for ever: scripts
# whose lines run scripts, and PROGRAM loops that call PROGRAMs (a call
# succeeds whatever the PROGRAM did), each multiply their work at every
# level of nesting. The _dialog command ends with r(1) and the session goes
# on.
source "$(dirname "$0")/lib/common.sh" "$1"
mkdir adodir
# runaway NAME BLOCKS: a dialog whose start-up script runs the script or
# PROGRAM "top" of the blocks given after its page.
runaway() {
  {
    printf 'VERSION 14.0\nPOSITION . . 300 200\n'
    printf 'DIALOG main\nBEGIN\n  CHECKBOX ck 10 10 100 ., default(1)\nEND\n'
    printf '%b' "$2"
  } > "adodir/$1.dlg"
}
lines=$(printf '  script top\\n%.0s' $(seq 40))
runaway scripts "SCRIPT main_PREINIT\nBEGIN\n  script top\nEND\nSCRIPT top\nBEGIN\n${lines}END\n"
runaway calls "SCRIPT main_PREINIT\nBEGIN\n  program top\nEND\nPROGRAM top\nBEGIN\n  while main.ck {\n    call program top\n  }\nEND\n"
for name in scripts calls; do
  printf 'global S_ADO "BASE;%s/adodir"\ndisplay "started"\ncapture noisily _dialog show %s\ndisplay "rc=" _rc\ndisplay "still here"\n' \
    "$work" "$name" > job.do
  rm -f job.log
  break_batch_job
  check "$name: Break ends the run" test "$break_ended" = 1
  check "$name: r(1)" grep -qx "rc=1" job.log
  check "$name: the session goes on" grep -qx "still here" job.log
done
exit $fail
