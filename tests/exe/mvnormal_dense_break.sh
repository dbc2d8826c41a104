#!/usr/bin/env bash
# Break (SIGINT in batch mode) during one multivariate normal probability of
# many dimensions with a dense correlation matrix, whose reduction runs for
# hours: the second-derivative built-ins, a single gradient row and a single
# probability row end with --Break-- r(1) soon after the Break, and the
# block's next statement runs.
lib=$(cd "$(dirname "$0")/lib" && pwd)
source "$lib/common.sh" "$1"

calls=(
  "x = mvnormal_df2dlimit(J(1, 14, .2), R, 0, 0)"
  "x = mvnormal_df2dlimitcorr(J(1, 14, .2), R, 0, 1, 2)"
  "mvnormal_df2dcorr(J(1, 14, .2), R, 0, 1, J(1, 91, 0))"
  "mvnormal_dfdcorr2(J(1, 13, .2), R[1..13, 1..13], 0, 1, J(1, 91, 0))"
  "mvnormalderiv(J(1, 14, .2), vechR, dU, dR)"
  "x = mvnormal(J(1, 14, .2), vechR)"
  "x = mvnormal(J(1, 14, -.2), J(1, 14, .2), vechR)"
)
for call in "${calls[@]}"; do
  cat > job.do <<EOF2
set processors 1
kavu
dU = dR = .
R = .3 * J(14, 14, 1) + .7 * I(14)
vechR = J(1, 105, 0); p = 1
for (k = 1; k <= 14; k++) for (j = k; j <= 14; j++) { vechR[p] = R[j, k]; p++ }
end
display "started"
kavu
$call
"next statement"
end
EOF2
  break_batch_job 1.5
  check "$call: the run ends soon after the Break" test "$break_ended" = 1
  check "$call: Break reported" grep -q "^r(1);" job.log
  check "$call: the block goes on" grep -q "^  next statement" job.log
  [ "$fail" = 0 ] || cat job.log
done
exit $fail
