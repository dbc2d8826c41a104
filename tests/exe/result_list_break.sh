#!/usr/bin/env bash
# Break stops a listing of stored results part way through: a long run of
# scalars or macros of r() or e(), or of global scalars, ends with the
# Break line and r(1) before all of them are shown, and the rest of the
# do-file is skipped.
source "$(dirname "$0")/lib/common.sh" "$1"

# Break is sent as soon as the log shows "started": the listing that follows
# takes a fraction of a second, so the wait for that line polls finely.
break_at_start() {
  rm -f job.log
  "$korva" -q -b do job.do < /dev/null > batch.out 2>&1 &
  local pid=$!
  for _ in $(seq 6000); do grep -q '^started' job.log 2> /dev/null && break; sleep 0.005; done
  kill -INT "$pid"
  timeout -s KILL 60 tail --pid="$pid" -f /dev/null
  break_ended=1
  if kill -0 "$pid" 2> /dev/null; then
    break_ended=0
    kill -KILL "$pid"
  fi
  wait "$pid" 2> /dev/null
}

n=600000
while IFS='|' read -r what class set list; do
  cat > job.do <<DO
program define mk$([ "$class" = - ] || echo ", $class")
  forvalues i = 1/$n {
    $set m\`i' $([ "${set##* }" = local ] && echo '"x"' || echo '= 1')
  }
end
mk
display "started"
$list
display "not reached"
DO
  break_at_start
  check "$what: ends after Break" test "$break_ended" -eq 1
  check "$what: Break shown" grep -q -e '--Break--' job.log
  check "$what: listing stopped part way" test "$(grep -cE 'm[0-9]+\)? +[=:] ' job.log)" -lt "$n"
  check "$what: rest of the do-file skipped" sh -c '! grep -q "^not reached" job.log'
done <<ROWS
scalars of r()|rclass|return scalar|return list
macros of r()|rclass|return local|return list
scalars of e()|eclass|ereturn scalar|ereturn list
global scalars|-|scalar|scalar list
ROWS
exit $fail
