#!/usr/bin/env bash
# Break (SIGINT in batch mode) while tsrevar fills its copies: the command
# ends with r(1), leaves no copy behind and no r(varlist).
lib=$(cd "$(dirname "$0")/lib" && pwd)
source "$lib/common.sh" "$1"
# The sanitizer build is many times slower: a quarter of the observations
# still keeps the command running well past the Break.
scale=1
under_sanitizer && scale=4

# Sixty copies of eight million observations: several seconds of filling.
cat > job.do <<EOF2
set obs $((8000000 / scale))
gen long t = _n
tsset t
gen byte x = mod(_n, 100)
local k = c(k)
display "started"
capture noisily tsrevar L(1/20).x L(21/40).x L(41/60).x
display "rc=" _rc
display "same k=" (c(k) == \`k')
display "varlist=[\`r(varlist)']"
EOF2
break_batch_job 1.5
check "batch: tsrevar ends with r(1)" grep -qx "rc=1" job.log
check "batch: no copy left" grep -qx "same k=1" job.log
check "batch: no r(varlist)" grep -qx "varlist=\[\]" job.log
[ "$fail" = 0 ] || cat job.log
exit $fail
