#!/bin/sh
# Reference values of checksum_test.cpp and of the script test
# tests/scripts/files/checksum_files, from the coreutils cksum utility: the
# files the unit test makes, made the same way here, and the script test's
# fixtures. Run by hand; the tests hold the numbers it printed.
set -eu
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
printf '' > "$d/empty"
printf 'a' > "$d/a"
printf 'The quick brown fox jumps over the lazy dog' > "$d/fox"
head -c 100000 /dev/zero > "$d/zeros"
python3 - "$d" <<'PY'
import sys
d = sys.argv[1]
with open(d + '/sparse', 'wb') as f:   # data at both ends of a 4 GiB hole
    f.write(b'head data')
    f.seek(4294967296 + 2)
    f.write(b'tail')
with open(d + '/holefirst', 'wb') as f:   # a hole first, data, a hole last
    f.seek(5000000)
    f.write(b'mid')
    f.truncate(9000000)
PY
for f in empty a fox zeros sparse holefirst; do cksum "$d/$f" | sed "s|$d/||"; done
cd "$(dirname "$0")/../../scripts/files/checksum_files.files"
cksum empty.txt h.txt sub/x.ado y.tar.gz "with blank.txt"
