#!/usr/bin/env bash
# Break (SIGINT in batch mode) while tsrevar or fvrevar fills its new
# variables: the command ends with r(1), leaves none of them behind and no
# r(varlist).
lib=$(cd "$(dirname "$0")/lib" && pwd)
source "$lib/common.sh" "$1"
# The sanitizer build is many times slower: a quarter of the observations
# still keeps the command running well past the Break.
scale=1
under_sanitizer && scale=4

# Sixty new variables of eight million observations: several seconds of
# filling.
while IFS='|' read -r name cmd; do
  cat > job.do <<EOF2
set obs $((8000000 / scale))
gen long t = _n
tsset t
gen byte x = mod(_n, 100)
gen byte g = mod(_n, 60)
local k = c(k)
display "started"
capture noisily $cmd
display "rc=" _rc
display "same k=" (c(k) == \`k')
display "varlist=[\`r(varlist)']"
EOF2
  rm -f job.log
  break_batch_job 1.5
  check "$name: ends with r(1)" grep -qx "rc=1" job.log
  check "$name: no new variable left" grep -qx "same k=1" job.log
  check "$name: no r(varlist)" grep -qx "varlist=\[\]" job.log
done <<'CASES'
tsrevar|tsrevar L(1/20).x L(21/40).x L(41/60).x
fvrevar|fvrevar i.g
CASES
[ "$fail" = 0 ] || cat job.log
exit $fail
