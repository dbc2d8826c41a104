#!/usr/bin/env bash
# Break inside a block of a do-file under capture: the block is read to its
# close brace and passed over, capture takes the code 1, and the file goes
# on after the block; none of the block's later lines runs, and its close
# brace is not taken for a command. Each case: the block's head, what is
# inside it before the Break, and the lines that close it.
source "$(dirname "$0")/lib/common.sh" "$1"

run_case() {  # run_case NAME HEAD INNER_OPEN INNER_CLOSE TAIL
  local name=$1 head=$2 inner_open=$3 inner_close=$4 tail=$5
  {
    printf '%s\n' "$head" "$inner_open" '  noisily display "started"' '  sleep 30000' \
      '  display "not run"' "$inner_close" '  display "not run either"' '}' "$tail"
    printf '%s\n' 'display "after the block, rc=" _rc'
  } | grep -v '^$' > job.do
  rm -f job.log
  break_batch_job 0.5
  check "$name: the run ended" test "$break_ended" = 1
  check "$name: the file went on after the block" grep -qx 'after the block, rc=1' job.log
  check "$name: no line of the block ran after the Break" bash -c '! grep -q "^not run" job.log'
  check "$name: no brace ran as a command" bash -c '! grep -q "is not a valid command name" job.log'
  check "$name: no r(199)" bash -c '! grep -qx "r(199);" job.log'
}

run_case "capture noisily block" 'capture noisily {' '' '' ''
run_case "capture block" 'capture {' '' '' ''
run_case "inner if block" 'capture noisily {' '  if 1 {' '  }' ''
run_case "older rules" 'version 7: capture noisily {' '' '' 'version 15.1'
exit $fail
