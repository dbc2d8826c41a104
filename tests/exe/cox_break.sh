#!/usr/bin/env bash
# Break (SIGINT in batch mode) while cox fits and fills its residual
# variables: the command ends with r(1) and the data are as before (the
# same _datasignature, none of the new variables left behind).
lib=$(cd "$(dirname "$0")/lib" && pwd)
source "$lib/common.sh" "$1"
# The sanitizer build is many times slower: a quarter of the observations
# still keeps the command running well past the Break.
scale=1
under_sanitizer && scale=4

# 100,000 distinct times: the score residuals walk the risk set at each
# failure time, for about a minute at this size.
cat > job.do <<EOF2
set seed 61
set obs $((1000000 / scale))
gen double t = ceil(runiform() * 100000)
gen double x1 = rnormal()
gen byte d = runiform() < .7
local k = c(k)
_datasignature
display "started"
capture noisily cox t x1, dead(d) mgale(mg) esr(e*) basechazard(bc) nolog
display "rc=" _rc
_datasignature
capture confirm new variable mg e1 bc
display "new=" _rc
display "same k=" (c(k) == \`k')
EOF2
break_batch_job 1.5
sigs=$(grep -E '^ *[0-9]+:[0-9]+\([0-9]+\):[0-9]+:[0-9]+ *$' job.log | sort -u | wc -l)
check "batch: cox ends with r(1)" grep -qx "rc=1" job.log
check "batch: the same signature before and after" test "$sigs" = 1
check "batch: no new variable left" grep -qx "new=0" job.log
check "batch: the variable count is as before" grep -qx "same k=1" job.log
[ "$fail" = 0 ] || cat job.log
exit $fail
