#!/usr/bin/env bash
# Memory a Kavu value gives up is free again once the statement that freed
# it has ended: under a virtual-memory limit that leaves room for one
# 320 MB matrix, a freed one of that size does not stand in the way of the
# next, whether that is a Kavu matrix of another size, a dataset variable
# or a matrix made after `kavu drop` at the command line.
source "$(dirname "$0")/lib/common.sh" "$1"
export LC_ALL=C.UTF-8 KORVA_TEST=1

if under_sanitizer; then
  echo "skipped under the sanitizer build: the run under ulimit -v"
  exit 77
fi
base=$(session_size_kb)
check "session size read (${base:-none})" test -n "${base:-}"
limit=$(( ${base:-200000} + 520000 ))

cat > freed.do <<'EOF2'
kavu: x = J(5000, 8000, 1)
kavu: x = 0
capture noisily kavu: y = J(5000, 8001, 1)
display "kavu after kavu: " _rc
kavu: y = 0
set obs 40000000
capture noisily generate double v = 1
display "variable after kavu: " _rc
drop v
kavu: z = J(5000, 8000, 2)
kavu kavu drop z
capture noisily kavu: w = J(5000, 8002, 1)
display "kavu after drop: " _rc
EOF2
( ulimit -v "$limit"; timeout 120 "$korva" -q < freed.do > freed.out 2>&1 )
rc=$?
check "limited run: status 0 (got $rc)" test "$rc" -eq 0
for line in "kavu after kavu: 0" "variable after kavu: 0" "kavu after drop: 0"; do
  check "shows [$line]" grep -qxF -e "$line" freed.out
done
[ "$fail" = 0 ] || cat freed.out
exit $fail
