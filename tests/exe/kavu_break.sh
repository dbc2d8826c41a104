#!/usr/bin/env bash
# Break in Kavu mode: Ctrl-C while a statement loops ends that statement with
# the Break line and r(1); the mode goes on, the next statement runs as usual
# and end leaves the mode.
source "$(dirname "$0")/lib/common.sh" "$1"

(printf 'kavu\nx = 0\nwhile (1) x = x + 1\n'; sleep 4; printf 'x > 0\nend\ndisplay "next"\n') |
  "$korva" -q > break.out 2>&1 &
pid=$!
sleep 2
kill -INT "$pid"
wait "$pid"
rc=$?
cat > break.expected <<'EOF'

. kavu
------------------------------------------------- kavu (type end to exit) -----
: x = 0

: while (1) x = x + 1
--Break--
r(1);

: x > 0
  1

: end
-------------------------------------------------------------------------------

. display "next"
next

. 
EOF
check "kavu break: status 0 (got $rc)" test "$rc" -eq 0
check "kavu break: output" diff -u break.expected break.out
exit $fail
