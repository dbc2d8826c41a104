#!/usr/bin/env bash
# A settings file far beyond what settings take (1.1 GB of a sparse file,
# one just past the bound of 16 MB, one of 1,000,001 values in 11 MB),
# under a virtual-memory limit of 1 GB above the session's size at rest:
# the session starts with the built-in settings, `set ..., permanently` is
# refused with the file's message and r(603) (the setting holds for the
# session), the session goes on, and the file is left as it was (same
# size, same bytes at its start and end, not rewritten). A file within
# the bounds is read and rewritten as before.
source "$(dirname "$0")/lib/common.sh" "$1"
export LC_ALL=C.UTF-8 KORVA_TEST=1

cat > perm.do <<'EOF2'
capture noisily set more on, permanently
display "rc " _rc
display "alive " c(more)
EOF2

run() {  # run NAME [LIMIT]: perm.do in a fresh session; NAME.out, NAME.rc
  local name=$1 limit=${2:-}
  if [ -n "$limit" ]; then
    ( ulimit -v "$limit"; timeout 60 "$korva" -q < perm.do > "$name.out" 2>&1 )
  else
    timeout 60 "$korva" -q < perm.do > "$name.out" 2>&1
  fi
  echo $? > "$name.rc"
}

limit=
if under_sanitizer; then
  echo "skipped under the sanitizer build: the runs under ulimit -v"
else
  base=$(session_size_kb)
  check "session size read (${base:-none})" test -n "${base:-}"
  limit=$(( ${base:-200000} + 1000000 ))
fi

# The table: label | how the file is made | its size in bytes.
while IFS='|' read -r label make size; do
  [ -n "$label" ] || continue
  rm -f settings settings.lock
  eval "$make"
  sum=$( (head -c 4096 settings; tail -c 4096 settings) | md5sum)
  stamp=$(stat -c %Y settings)
  run "$label" "$limit"
  check "$label: status 0 (got $(cat "$label.rc"))" test "$(cat "$label.rc")" -eq 0
  check "$label: the file's message" grep -q 'is larger than a settings file can be' "$label.out"
  check "$label: r(603)" grep -qx 'rc 603' "$label.out"
  check "$label: the session goes on" grep -qx 'alive on' "$label.out"
  check "$label: the size kept" test "$(stat -c %s settings)" -eq "$size"
  check "$label: the bytes kept" test "$( (head -c 4096 settings; tail -c 4096 settings) | md5sum)" = "$sum"
  check "$label: not rewritten" test "$(stat -c %Y settings)" -eq "$stamp"
done <<'CASES'
sparse 1.1 GB|truncate -s 1100000000 settings|1100000000
entries of 16 MB and one byte|python3 -c "t = '[set_w]\n' + ''.join('k%07d=1\n' % i for i in range(1000000)); t += 'x' * (16777217 - len(t)); open('settings', 'w').write(t)"|16777217
1,000,001 values|python3 -c "open('settings', 'w').write('[set_w]\n' + ''.join('k%07d=1\n' % i for i in range(1000001)))"|11000019
CASES

# Within the bound the value is recorded beside what the file held.
rm -f settings settings.lock
python3 -c "open('settings', 'w').write('[set_w]\n' + ''.join('k%07d=1\n' % i for i in range(300000)))"
run within "$limit"
check "within: status 0" test "$(cat within.rc)" -eq 0
check "within: recorded" grep -qx 'rc 0' within.out
check "within: the value in the file" grep -qx 'more=[0-9]*' settings
check "within: the other entries kept" test "$(grep -c '^k[0-9]*=1$' settings)" -eq 300000

if [ "$fail" -ne 0 ]; then
  for f in *.out; do echo "== $f"; cat "$f"; done
fi
exit "$fail"
