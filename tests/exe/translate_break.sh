#!/usr/bin/env bash
# Break while translate reads its source (a pipe that stalls): the command
# returns r(1), prints no report and leaves no partial output file, for the
# text, PostScript and printer-file translators alike.
lib=$(cd "$(dirname "$0")/lib" && pwd)
source "$lib/common.sh" "$1"
for target in out.txt out.ps out.prn; do
  rm -f src.log job.log "$target"
  mkfifo src.log
  case $target in
    out.txt) opts="translator(kmcl2txt)" ;;
    out.ps) opts="translator(txt2ps)" ;;
    *) opts="translator(txt2prn)" ;;
  esac
  printf 'display "started"\ncapture noisily translate src.log %s, %s\ndisplay "rc=" _rc\n' "$target" "$opts" > job.do
  # The writer sends a few blocks, then stalls until after the Break.
  { for i in $(seq 1 200); do printf 'line %d of the source\n' "$i"; done; sleep 3; } > src.log &
  writer=$!
  break_batch_job
  wait "$writer"
  check "$target: Break gives r(1)" grep -qx "rc=1" job.log
  check "$target: no report" bash -c '! grep -q "written in" job.log'
  check "$target: no partial file" test ! -e "$target"
done
exit $fail
