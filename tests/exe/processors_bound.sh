#!/usr/bin/env bash
# One bound for the processors setting: the largest value shown as
# c(processors_max) is the one that set processors and the start-up switch
# -p take, one more is refused by both, and the machine's count
# c(processors_mach) is not below it. Only relations between the figures
# are checked, never the machine's own.
source "$(dirname "$0")/lib/common.sh" "$1"
printf 'display "max=" c(processors_max)\ndisplay "mach=" c(processors_mach)\n' > ask.do
"$korva" -q < ask.do > ask.out 2>&1
max=$(sed -n 's/^max=\([0-9][0-9]*\)$/\1/p' ask.out)
mach=$(sed -n 's/^mach=\([0-9][0-9]*\)$/\1/p' ask.out)
check "c(processors_max) is a number" test -n "$max"
check "c(processors_mach) is a number" test -n "$mach"
max=${max:-1} mach=${mach:-1}
check "c(processors_mach) is not below c(processors_max)" test "$mach" -ge "$max"

# set processors at the bound and past it.
printf 'capture set processors %d\ndisplay "at=" _rc " " c(processors)\ncapture set processors %d\ndisplay "past=" _rc " " c(processors)\n' \
  "$max" $((max + 1)) > set.do
"$korva" -q < set.do > set.out 2>&1
check "set processors takes c(processors_max)" grep -qx "at=0 $max" set.out
check "set processors refuses one more" grep -qx "past=198 $max" set.out

# The start-up switch at the bound and past it.
printf 'display "now=" c(processors)\n' > now.do
"$korva" -q "-p$max" < now.do > p_at.out 2>&1
check "-p takes c(processors_max) (status $?)" grep -qx "now=$max" p_at.out
"$korva" -q "-p$((max + 1))" < now.do > p_past.out 2>&1
status=$?
check "-p refuses one more (status $status)" test $status -eq 2
check "-p past the bound runs nothing" bash -c "! grep -q '^now=' p_past.out"
exit $fail
