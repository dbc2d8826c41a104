#!/usr/bin/env bash
# The Word-document writers on a small file system that is full: saving over
# an old document and merging into one fail with the file code (-5), the old
# document keeps its bytes and no temporary file is left beside it. Needs a
# Java virtual machine and the right to mount a tmpfs; skipped without them.
source "$(dirname "$0")/lib/common.sh" "$1"
[ -f "${JAVA_HOME:-/usr/lib/jvm/default-java}/lib/server/libjvm.so" ] || exit 77
full="$work/full"
mkdir "$full"
mount -t tmpfs -o size=2m tmpfs "$full" 2> /dev/null || exit 77
trap 'umount "$full" 2> /dev/null; rm -rf "$work"' EXIT
has() { grep -qF -- "$1" out.txt; }
no_temp() { ! ls -a "$full" | grep -q '\.part$'; }

# A one-line old document on the small file system, a long source beside it.
cat > make.do <<DO
kavu
d = _docx_new()
_docx_paragraph_new(d, "the old document")
printf("old %g\n", _docx_save(d, "$full/old.docx"))
s = _docx_new()
for (i = 1; i <= 3000; i++) _docx_paragraph_new(s, "line " + strofreal(i) + " of a source long enough to need many blocks")
printf("src %g\n", _docx_save(s, "$work/src.docx"))
end
DO
"$korva" -q < make.do > out.txt 2>&1
check "old document written" has "old 0"
check "source written" has "src 0"
dd if=/dev/zero of="$full/fill" bs=4k 2> /dev/null || true
sum=$(cksum < "$full/old.docx")

cat > job.do <<DO
kavu
printf("merge %g\n", _docx_merge("$full/old.docx", "$work/src.docx"))
d = _docx_load("$work/src.docx")
printf("save %g\n", _docx_save(d, "$full/old.docx", 1))
end
DO
"$korva" -q < job.do > out.txt 2>&1
check "merge into a full disk: -5" has "merge -5"
check "save over on a full disk: -5" has "save -5"
check "old document unchanged" test "$(cksum < "$full/old.docx")" = "$sum"
check "no temporary file" no_temp
[ $fail = 0 ] || cat out.txt
exit $fail
