#!/usr/bin/env bash
# What the end of a session does with the copies of the data: postfiles
# still open are written out (their buffered observations included) and
# closed, and the temporary files of snapshots and preserved data are gone
# with the session's temporary folder.
source "$(dirname "$0")/lib/common.sh" "$1"

cat > job.do <<'EOF'
set obs 2
gen x = _n
postfile h v using posted, replace
post h (1)
post h (2)
post h (3)
snapshot save
preserve
EOF
"$korva" -q < job.do > out.txt 2> err.txt
rc=$?
check "status 0 (got $rc)" test "$rc" -eq 0
check "nothing on standard error" test ! -s err.txt

# A second session reads the file the first one left.
printf 'use posted, clear\ndisplay "N=" _N " last=" v[_N]\n' > check.do
"$korva" -q < check.do > check.txt 2> err2.txt
check "the buffered posts reached the file" grep -qx "N=3 last=3" check.txt
check "no temporary folder is left" bash -c '! ls -d "$0"/korva-* >/dev/null 2>&1' "$work"
exit $fail
