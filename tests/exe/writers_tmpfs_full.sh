#!/usr/bin/env bash
# Writers that replace a file (or add to one), on a small file system that
# is full: each fails with its code, the old file keeps its bytes
# (checksum) and no temporary file is left beside it. Needs the right to
# mount a tmpfs; where that is not permitted the test is skipped.
source "$(dirname "$0")/lib/common.sh" "$1"
full="$work/full"
mkdir "$full"
mount -t tmpfs -o size=2m tmpfs "$full" 2> /dev/null || exit 77
trap 'umount "$full" 2> /dev/null; rm -rf "$work"' EXIT
has() { grep -qF -- "$1" out.txt; }
no_temp() { ! ls -a "$full" | grep -q '^\.korva-'; }

# The sources live outside the full file system.
cat > "$work/src.kmcl" <<'KMCL'
{com}. display "a line"
{res}a line
KMCL
for i in $(seq 1 400); do echo "{txt}line $i of the log, long enough to need more than one page"; done >> "$work/src.kmcl"
cat > "$work/graph.do" <<'DO'
clear
set obs 2000
gen x = _n
gen y = mod(_n * 37, 101)
graph7 y x
DO

# Old files of one page each, then the file system filled to the last byte.
cases=(svg eps ps png tif txt tps pdf ko gph)
for k in "${cases[@]}"; do printf 'old %s file\n' "$k" > "$full/old.$k"; done
printf 'old library\n' > "$full/lold.klib"
dd if=/dev/zero of="$full/fill" bs=4k 2> /dev/null || true
sums=$(cd "$full" && cksum old.* lold.klib)

# writer_case LABEL COMMANDS RESULT (the failure's line in the output)
writer_case() {
  local label=$1 cmds=$2 code=$3
  { cat "$work/graph.do"; echo "cd \"$full\""; printf '%s\n' "$cmds"; echo 'display "rc " _rc'; } > job.do
  "$korva" -q < job.do > out.txt 2>&1
  check "$label: $code" has "$code"
  check "$label: old files unchanged" test "$(cd "$full" && cksum old.* lold.klib)" = "$sums"
  check "$label: no temporary file" no_temp
}
writer_case "Graph2svg" "capture translate @Graph old.svg, replace" "rc 693"
writer_case "Graph2eps" "capture translate @Graph old.eps, replace" "rc 693"
writer_case "Graph2ps" "capture translate @Graph old.ps, replace" "rc 693"
writer_case "Graph2png" "capture translate @Graph old.png, replace" "rc 693"
writer_case "Graph2tif" "capture translate @Graph old.tif, replace" "rc 693"
writer_case "graph save" "capture graph save old.gph, replace" "rc 699"
writer_case "_asis save" "capture _asis save old, replace" "rc 699"
writer_case "graph7, saving()" "capture graph7 y x, saving(old, replace)" "rc 699"
writer_case "kmcl2txt" "capture translate \"$work/src.kmcl\" old.txt, replace" "rc 693"
writer_case "kmcl2ps" "capture translate \"$work/src.kmcl\" old.tps, replace translator(kmcl2ps)" "rc 693"
writer_case "copy" "capture copy \"$work/src.kmcl\" old.txt, replace" "rc 699"
writer_case "copy, append" "capture copy \"$work/src.kmcl\" old.txt, append" "rc 699"
# The Kavu writers, in one block each: the built-in's code, or the command's.
kavu_case() {
  writer_case "$1" "$(printf '%s\n' kavu 'real scalar old(real scalar x) return(x + 1)' "$2" end)" "$3"
}
kavu_case "_pdf_save" 'h = _pdf_new(); q = _pdf_paragraph_new()
for (i = 1; i <= 400; i++) _pdf_paragraph_add_string(q, "<%%>words " + strofreal(i) + " fill the pages ")
_pdf_add_paragraph(h, q); printf("pdf %g\n", _pdf_save(h, "old.pdf"))' "pdf -6002"
kavu_case "kosave" "kavu kosave old, replace" "r(693);"
kavu_case "klib_create" "kavu klib create lold, replace" "r(693);"

# A log added to on the full file system: the first write that finds no
# room is reported once, the log stops (off) and the session goes on.
{ echo "cd \"$full\""; printf '%s\n' 'log using added, text append' 'display "this write fails"' \
    'display "no second report"' 'log query' 'log close'; } > job.do
"$korva" -q < job.do > out.txt 2>&1
check "log, append: one report" test "$(grep -c "error writing to log file $full/added.log; log stopped" out.txt)" -eq 1
check "log, append: the session goes on" grep -qx "no second report" out.txt
check "log, append: the log is off" has "log:  $full/added.log, off"
rm -f "$full/added.log"

# The same file as input and output is refused before anything is written.
printf '{txt}one line\n' > same.kmcl
cp same.kmcl same.before
printf 'capture noisily translate same.kmcl same.kmcl, replace translator(kmcl2txt)\ndisplay "rc " _rc\n' > job.do
"$korva" -q < job.do > out.txt 2>&1
check "same file: r(602)" has "rc 602"
check "same file: message" has "is the file being translated"
check "same file: unchanged" cmp -s same.kmcl same.before
exit $fail
