#!/usr/bin/env bash
# Break (SIGINT in batch mode) while the multivariate normal built-ins work
# through rows that take seconds each (eight variables on a fine grid): the
# statement ends with --Break-- r(1) at the next row, on one thread as on
# several (as many as the machine has, up to four), instead of after every
# row is done.
lib=$(cd "$(dirname "$0")/lib" && pwd)
source "$lib/common.sh" "$1"

for procs in 1 4; do
  for call in "mvnormalderivqp(J(200, 8, .3), R8, dU, dR, 2000)" "p = mvnormalqp(J(200, 8, .3), R8, 2000)"; do
    cat > job.do <<EOF2
set obs 1
quietly set processors \`=min($procs, c(processors_max))'
kavu
dU = dR = .
R8 = (1,.1,.1,.1,.1,.1,.1,.1, 1,.1,.1,.1,.1,.1,.1, 1,.1,.1,.1,.1,.1, 1,.1,.1,.1,.1, 1,.1,.1,.1, 1,.1,.1, 1,.1, 1)
end
display "started"
kavu
$call
"next statement"
end
EOF2
    break_batch_job 1.5
    check "$procs processors, $call: the run ends soon after the Break" test "$break_ended" = 1
    check "$procs processors, $call: Break reported" grep -q "^r(1);" job.log
    check "$procs processors, $call: the block goes on" grep -q "^  next statement" job.log
    [ "$fail" = 0 ] || cat job.log
  done
done
exit $fail
