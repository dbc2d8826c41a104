#!/usr/bin/env bash
# Break (SIGINT in batch mode) while LAPACK computes, which it does without
# polling for Break: the Break stops the caller as soon as the library
# returns.
# - matrix eigenvalues ends with r(1) and leaves neither result (an older
#   matrix of the result's name is gone too, as the command replaces it
#   before the computation).
# - a Kavu built-in ends its statement with --Break-- r(1); the block goes
#   on with its next statement.
lib=$(cd "$(dirname "$0")/lib" && pwd)
source "$lib/common.sh" "$1"
# About ten seconds of DGEEV on one thread here. The library is not built
# with the sanitizer, so its sanitizer build needs no smaller size. The
# library does not poll for Break, so the run ends only when it returns: on
# a loaded machine that can be minutes after the Break.
n=3000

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
break_batch_job 1.5 600
check "matrix eigenvalues: the run ends after the Break" test "$break_ended" = 1
check "matrix eigenvalues: ends with r(1)" grep -qx "rc=1" job.log
check "matrix eigenvalues: no real parts left" grep -qx "re=111" job.log
check "matrix eigenvalues: no imaginary parts left" grep -qx "im=111" job.log
[ "$fail" = 0 ] || cat job.log
cp job.log eigenvalues.log

cat > job.do <<EOF2
set obs 1
kavu
A = runiform($n, $n)
X = .
L = .
end
display "started"
kavu
_eigen_la(0, A, X, L, ., 1)
"next statement"
end
display "rc=" _rc
EOF2
break_batch_job 1.5 600
check "Kavu: the run ends after the Break" test "$break_ended" = 1
check "Kavu: the built-in ends with r(1)" grep -qx "r(1);" job.log
check "Kavu: the block goes on" grep -qx "  next statement" job.log
check "Kavu: the block ends normally" grep -qx "rc=0" job.log
[ "$fail" = 0 ] || cat job.log
exit $fail
