#!/usr/bin/env bash
# Failures that need the system's help: a zip archive whose writing fails
# (the file-size limit stops it) keeps the archive it was to replace and
# leaves no temporary file; a file handle on a pipe cannot seek.
source "$(dirname "$0")/lib/common.sh" "$1"
has() { grep -qF -- "$1" out.txt; }

# --- a failed _zipfile, overwrite keeps the old archive ------------------------
printf 'old\n' > old.txt
printf '_zipfile x.zip old.txt\n' > make.do
"$korva" -q < make.do > out.txt 2>&1
check "old archive made" has "successfully zipped x.zip"
cp x.zip before.zip
head -c 400000 /dev/urandom > big.bin
printf '_zipfile x.zip big.bin, overwrite\n' > job.do
# Writes past 128 KiB fail (with the signal ignored, as EFBIG).
(trap '' XFSZ; ulimit -f 128; exec "$korva" -q < job.do > out.txt 2>&1)
check "failed write reported" has "could not perform zip"
check "failed write: 691" has "r(691);"
check "failed write: old archive kept" cmp -s x.zip before.zip
check "failed write: no temporary file" bash -c '! ls x.zip.~* 2>/dev/null | grep -q .'

# --- seeking a handle on a pipe ---------------------------------------------------
mkfifo pipe
# The writer keeps the pipe open while korva reads it.
(sleep 5 > pipe) &
writer=$!
cat > seek.do <<'EOF'
file open p using pipe, read
file seek p query
display r(loc)
file seek p 0
file seek p 5
file seek p eof
file seek p tof
file close p
EOF
"$korva" -q < seek.do > out.txt 2>&1
kill "$writer" 2>/dev/null
wait "$writer" 2>/dev/null
check "pipe: unknown position is missing" grep -qx "\." out.txt
check "pipe: cannot seek to 0" has "file handle p:  cannot seek to 0"
check "pipe: cannot seek to 5" has "file handle p:  cannot seek to 5"
check "pipe: eof is an I/O error" has "r(691);"
exit $fail
