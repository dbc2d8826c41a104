#!/usr/bin/env bash
# A settings file of 200,000 sections: a session starts, reads its
# preferences, writes the file at its end and starts again in linear time
# (quadratic reading took minutes at this size), and every section and
# value survives the rewrite.
source "$(dirname "$0")/lib/common.sh" "$1"
awk 'BEGIN { print "[set_w]"; print "adosize=650"
  for (i = 0; i < 200000; i++) { print "[Section" i "]"; print "value=" i } }' > settings
printf '%s\n' 'display "`: set adosize'"'"'"' 'set adosize 700, permanently' 'exit' > job.do
start=$SECONDS
timeout -s KILL 300 "$korva" -q < job.do > first.out 2>&1
printf '%s\n' 'display "`: set adosize'"'"'"' 'exit' > job2.do
timeout -s KILL 300 "$korva" -q < job2.do > second.out 2>&1
took=$((SECONDS - start))
# Linear reading takes seconds, quadratic minutes; the sanitizer build runs
# everything several times slower, the linear reading as well.
limit=30
under_sanitizer && limit=120
check "two sessions within $limit s (took $took s)" test "$took" -lt "$limit"
check "the stored value is read" grep -qx "650" first.out
check "the new value is recorded" grep -q "(set adosize preference recorded)" first.out
check "the second session reads it" grep -qx "700" second.out
check "every section is kept" test "$(grep -c '^\[Section' settings)" = 200000
check "each with its value" grep -A1 -x '\[Section199999\]' settings | grep -qx "value=199999"
exit $fail
