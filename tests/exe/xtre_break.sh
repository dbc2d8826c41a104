#!/usr/bin/env bash
# Break (SIGINT in batch mode) while _GetAdap searches the modes of a
# million small panels, serially and on two processors: the command ends
# with r(1) (the search polls once per panel; the integrand callbacks alone
# never reach the poll stride on panels of three observations).
lib=$(cd "$(dirname "$0")/lib" && pwd)
source "$lib/common.sh" "$1"
scale=1
under_sanitizer && scale=4

for p in 1 2; do
  cat > job.do <<EOF2
quietly set processors \`=min($p, c(processors_max))'
set seed 7
set obs $((3000000 / scale))
generate long id = ceil(_n/3)
generate double x1 = rnormal()
generate byte yb = runiform() < .4
generate double sh = .
generate double hh = .
matrix b = (.4, .2, -.2)
display "started"
capture noisily _GetAdap yb x1, shat(sh) hh(hh) ivar(id) b(b) logit
display "rc=" _rc
EOF2
  break_batch_job 1.5
  check "processors $p: _GetAdap ends with r(1)" grep -qx "rc=1" job.log
  check "processors $p: the run ended after the Break" test "$break_ended" = 1
done
[ "$fail" = 0 ] || cat job.log
exit $fail
