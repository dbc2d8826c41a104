#!/usr/bin/env bash
# Break pressed while breaks are held (nobreak) waits and is delivered when
# the held command ends: the protected lines still run, and then the line
# ends with r(1), so that the do-file stops there, or capture takes 1. A
# break prefix inside the held part takes the waiting request at once.
# Each case: the lines around the Break (sent once "started" is logged),
# the lines that must show and those that must not.
source "$(dirname "$0")/lib/common.sh" "$1"

run_case() {  # run_case NAME JOB_LINES SHOWN NOT_SHOWN (lines joined by |)
  local name=$1 lines=$2 shown=$3 hidden=$4 line
  tr '|' '\n' <<< "$lines" > job.do
  rm -f job.log
  break_batch_job 0.5
  check "$name: the run ended" test "$break_ended" = 1
  IFS='|' read -ra want <<< "$shown"
  for line in "${want[@]}"; do
    check "$name: shows [$line]" grep -qxF -e "$line" job.log
  done
  IFS='|' read -ra unwanted <<< "$hidden"
  for line in "${unwanted[@]}"; do
    check "$name: does not show [$line]" bash -c '! grep -qxF -e "$1" job.log' _ "$line"
  done
}

run_case "nobreak command" \
  'display "started"|nobreak sleep 3000|display "not reached"' \
  '--Break--|r(1);' 'not reached'
run_case "nobreak block" \
  'display "started"|nobreak {|sleep 3000|display "held lines run"|break sleep 1|display "skipped"|}|display "not reached"' \
  'held lines run|--Break--' 'skipped|not reached'
run_case "nobreak program" \
  'program define held|sleep 3000|display "program goes on"|end|display "started"|nobreak held|display "not reached"' \
  'program goes on|--Break--' 'not reached'
run_case "captured" \
  'display "started"|capture nobreak sleep 3000|display "rc=" _rc' \
  'rc=1' '--Break--'
exit $fail
