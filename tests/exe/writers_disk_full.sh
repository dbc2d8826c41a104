#!/usr/bin/env bash
# The text, transport, XML and graph writers, copy, the label and printer
# files and the encoding converter under a file-size limit (the writes
# past it fail, as on a full disk): each reports its failure with its
# code, the file it was to replace (or add to) stays as it was, and no
# temporary file is left.
source "$(dirname "$0")/lib/common.sh" "$1"
has() { grep -qF -- "$1" out.txt; }
no_temp() { ! ls -a | grep -q '^\.korva-'; }

cat > make.do <<'DO'
set obs 200000
gen double x = _n / 7
gen str20 s = "value " + string(_n)
DO
# writer_case COMMAND FILE CODE MESSAGE
writer_case() {
  local cmd=$1 file=$2 code=$3 msg=$4
  printf 'old contents\n' > "$file"
  cp "$file" before.txt
  { cat make.do; echo "$cmd"; } > job.do
  # Writes past 256 KiB fail (with the signal ignored, as EFBIG).
  (trap '' XFSZ; ulimit -f 256; exec "$korva" -q < job.do > out.txt 2>&1)
  check "$cmd: message" has "$msg"
  check "$cmd: r($code)" has "r($code);"
  check "$cmd: old file kept" cmp -s "$file" before.txt
  check "$cmd: no temporary file" no_temp
}
writer_case "outsheet using f.out, replace" f.out 699 "insufficient disk space"
writer_case "_export_delimited using f.csv, replace" f.csv 699 "insufficient disk space"
writer_case "outfile using f.raw, replace" f.raw 699 "insufficient disk space"
writer_case "outfile using f.dct, dictionary replace" f.dct 699 "insufficient disk space"
writer_case "xmlsave f.xml, replace" f.xml 693 "I/O error on write"
writer_case "fdasave f.xpt, replace" f.xpt 693 "I/O error on write"
# Sources larger than the limit: a file of 1 MiB, a text of 1.5 MB and
# value labels whose do-file takes some 600 KB.
truncate -s 1M big.bin
python3 -c "
with open('big.txt', 'w') as f:
    for i in range(30000): f.write('line %d of a long text, written to fill the file\n' % i)"
printf 'forvalues i = 1/12000 {\n    label define big `i'"'"' "the label of value number `i'"'"'", add\n}\n' > labels.do
writer_case "copy big.bin f.out, replace" f.out 699 "insufficient disk space"
writer_case "copy big.bin f.out, append" f.out 699 "insufficient disk space"
writer_case "translate big.txt f.out, translator(txt2prn) replace" f.out 693 "I/O error on write"
writer_case $'quietly do labels\n_label save big using f.do, replace' f.do 691 "I/O error"
# The encoding converter's built-in says so and returns -1.
printf 'old contents\n' > f.out
cp f.out before.txt
printf 'kavu: printf("result %%g\\n", ufileconv("big.txt", "f.out", "utf-8", "utf-16", "stop", "stop", "", 0, 0, 0))\n' > job.do
(trap '' XFSZ; ulimit -f 256; exec "$korva" -q < job.do > out.txt 2>&1)
check "ufileconv: message" has "failed to write to the output file"
check "ufileconv: result -1" has "result -1"
check "ufileconv: old file kept" cmp -s f.out before.txt
check "ufileconv: no temporary file" no_temp
# The graph savers under a limit of 8 KiB: the drawing of 2,500 points (some
# 13 KB) stays in the display list's block in memory, so only the graph
# file passes the limit.
cat > graph.do <<'DO'
set obs 2500
gen x = _n
gen y = mod(_n * 37, 101)
DO
# graph_case LABEL COMMANDS
graph_case() {
  local label=$1 cmds=$2
  printf 'old graph\n' > g.gph
  cp g.gph before.txt
  { cat graph.do; printf '%s\n' "$cmds"; } > job.do
  (trap '' XFSZ; ulimit -f 8; exec "$korva" -q < job.do > out.txt 2>&1)
  check "$label: message" has "insufficient disk space"
  check "$label: r(699)" has "r(699);"
  check "$label: old file kept" cmp -s g.gph before.txt
  check "$label: no temporary file" no_temp
}
graph_case "graph save" $'graph7 y x\ngraph save g.gph, replace'
graph_case "_asis save" $'graph7 y x\n_asis save g, replace'
graph_case "graph7, saving()" 'graph7 y x, saving(g, replace)'
# Without a file to replace, a failed writing leaves none.
rm -f f.out
{ cat make.do; echo "outsheet using f.out"; } > job.do
(trap '' XFSZ; ulimit -f 256; exec "$korva" -q < job.do > out.txt 2>&1)
check "new file: r(699)" has "r(699);"
check "new file: none left" test ! -e f.out
check "new file: no temporary file" no_temp
exit $fail
