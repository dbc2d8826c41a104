#!/usr/bin/env bash
# A full temporary folder (a small tmpfs filled to its last byte): graph7,
# whose drawing is kept in a temporary file, and serset create, whose
# serset is, fail with "insufficient disk space" and r(699) instead of
# returning 0 with the drawing lost or r(691) without a word; the session
# goes on. Needs the right to mount a tmpfs; where that is not permitted
# the test is skipped.
source "$(dirname "$0")/lib/common.sh" "$1"
full="$work/full"
mkdir "$full"
mount -t tmpfs -o size=1m tmpfs "$full" 2> /dev/null || exit 77
trap 'umount "$full" 2> /dev/null; rm -rf "$work"' EXIT
dd if=/dev/zero of="$full/fill" bs=4k 2> /dev/null || true

cat > job.do <<'DO'
clear
set obs 20000
gen x = mod(_n * 37, 1001)
gen y = mod(_n * 91, 997)
capture noisily graph7 y x
display "graph7 rc " _rc
capture noisily serset create x y
display "serset rc " _rc
serset dir
display "still here " _N
DO
KORVATMP="$full" "$korva" -q < job.do > out.txt 2>&1
has() { grep -qxF -- "$1" out.txt; }
check "graph7: r(699)" has "graph7 rc 699"
check "serset create: r(699)" has "serset rc 699"
check "the message, once for each" test "$(grep -cxF 'insufficient disk space' out.txt)" -eq 2
check "no serset left" bash -c '! grep -q "observations on" out.txt'
check "the session goes on" has "still here 20000"

# With room in the temporary folder both succeed.
rm -f "$full/fill"
KORVATMP="$full" "$korva" -q < job.do > out.txt 2>&1
check "room: graph7 r(0)" has "graph7 rc 0"
check "room: serset create r(0)" has "serset rc 0"
exit $fail
