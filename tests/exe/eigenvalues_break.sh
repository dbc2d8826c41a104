#!/usr/bin/env bash
# Break (SIGINT in batch mode) while LAPACK computes the eigenvalues of a
# large matrix: matrix eigenvalues ends with r(1), and neither result is
# left behind (an older matrix of the result's name is gone too, as the
# command replaces it before the computation).
lib=$(cd "$(dirname "$0")/lib" && pwd)
source "$lib/common.sh" "$1"
# About ten seconds of DGEEV on one thread; a quarter of the work under the
# sanitizer build still runs well past the Break.
n=3000
under_sanitizer && n=1900

cat > job.do <<EOF2
set obs 1
kavu: kr_matrix("A", runiform($n, $n))
matrix re = (1)
display "started"
capture noisily matrix eigenvalues re im = A
display "rc=" _rc
capture confirm matrix re
display "re=" _rc
capture confirm matrix im
display "im=" _rc
EOF2
break_batch_job 1.5
check "batch: the run ends after the Break" test "$break_ended" = 1
check "batch: matrix eigenvalues ends with r(1)" grep -qx "rc=1" job.log
check "batch: no real parts left" grep -qx "re=111" job.log
check "batch: no imaginary parts left" grep -qx "im=111" job.log
[ "$fail" = 0 ] || cat job.log
exit $fail
