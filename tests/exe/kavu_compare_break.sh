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
  [ "$fail" = 0 ] || { echo "-- $what: the log's end, and what the program said:"; tail -n 12 job.log; cat batch.out; }
done <<ROWS
equal|x = s :== R
not equal|x = R :!= s
ordered|x = s :< R
ROWS

# A text repeated a million times is the text a million times over; each
# element goes by its count (a fraction cut off, a negative count empty, an
# empty text empty whatever the count). The same for * with a scalar count.
printf 'kavu\ns = "ab" :* 1e6\nprintf("%%g %%g\\n", strlen(s), strlen(subinstr(s, "ab", "")))\nt = ("x", "", "ab", "ab") :* (3, 1e9, 2.7, -1)\nprintf("%%s|%%s|%%s|%%s\\n", t[1], t[2], t[3], t[4])\nu = ("xyz", "", "c") * 1e6\nprintf("%%g %%g %%g %%g\\n", strlen(u[1]), strlen(subinstr(u[1], "xyz", "")), strlen(u[2]), strlen(u[3]))\nend\n' > rep.do
"$korva" -q -b do rep.do < /dev/null > /dev/null 2>&1
check "repeat: the length and the text" grep -qx "2000000 0" rep.log
check "repeat: each element by its count" grep -qx "xxx||abab|" rep.log
check "repeat by *: each element" grep -qx "3000000 0 0 1000000" rep.log

# Break taken only after a statement that does not look for it has ended
# (filling a large matrix, one to a line) is reported with the Break line
# and r(1), not as a file that ends inside Kavu mode.
{ printf 'kavu\nprintf("started\\n")\n'; for _ in $(seq 60); do echo 'x = J(2e7, 1, 0)'; done
  printf 'printf("after\\n")\nend\ndisplay "next"\n'; } > job.do
break_batch_job 0.05
check "Break after a statement: ends" test "$break_ended" -eq 1
check "Break after a statement: the Break line and r(1)" sh -c "grep -A1 -e '--Break--' job.log | grep -q '^r(1);'"
check "Break after a statement: not as a missing end" sh -c '! grep -q "end statement missing" job.log'
[ "$fail" = 0 ] || { echo "-- the log's end, and what the program said:"; tail -n 12 job.log; cat batch.out; }
exit $fail
