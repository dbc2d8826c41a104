#!/usr/bin/env bash
# The column widths of a PDF table are copied into a work buffer before
# they are checked; under a virtual-memory limit that leaves no room for
# the copy of a 1.2 GB row, _pdf_table_set_columnwidths() answers -3900
# without a message, the statement goes on and the table keeps its widths.
source "$(dirname "$0")/lib/common.sh" "$1"
export LC_ALL=C.UTF-8 KORVA_TEST=1
if under_sanitizer; then
  echo "skipped: the sanitizer build cannot run under ulimit -v"
  exit 77
fi

cat > job.do <<'EOF2'
kavu
t = _pdf_table_new(1, 3)
w = J(1, 150000000, 0)
r = _pdf_table_set_columnwidths(t, w); "answer " + strofreal(r)
w = J(0, 0, .)
"widths " + strofreal(_pdf_table_set_columnwidths(t, (0.2, 0.3, 0.5)))
end
EOF2

base=$(session_size_kb)
check "session size read (${base:-none})" test -n "${base:-}"
( ulimit -v $(( ${base:-200000} + 1500000 )); timeout 120 "$korva" -q < job.do > job.out 2>&1 )
check "the session ends normally" test $? -eq 0
check "the built-in answers -3900" grep -qx '  answer -3900' job.out
check "no message and no stop" bash -c '! grep -qE "r\(3900\)|insufficient|working space" job.out'
check "the table is still there" grep -qx '  widths 0' job.out
[ "$fail" = 0 ] || cat job.out
exit $fail
