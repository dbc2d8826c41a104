#!/usr/bin/env bash
# Break stops an elementwise comparison of strings part-way through: a
# long text compared with each of a hundred thousand strings ends with the
# Break line and r(1) instead of running on to the end, and the statement's
# assignment is not made.
source "$(dirname "$0")/lib/common.sh" "$1"

while IFS='|' read -r what line; do
  printf 'kavu\ns = "a" :* 1e7\nR = J(100000, 1, "")\nprintf("started\\n")\n%s\nprintf("assigned %%g\\n", rows(x))\nend\n' "$line" > job.do
  break_batch_job
  check "$what: ends after Break" test "$break_ended" -eq 1
  check "$what: Break shown" grep -q -e '--Break--' job.log
  check "$what: Break ends the statement" sh -c "grep -A1 -e '--Break--' job.log | grep -q '^r(1);'"
  check "$what: no result assigned" sh -c '! grep -q "^assigned 100000" job.log'
done <<ROWS
equal|x = s :== R
not equal|x = R :!= s
ordered|x = s :< R
ROWS
exit $fail
