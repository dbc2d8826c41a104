#!/usr/bin/env bash
# A FIFO that no one opens at its other end, named where a command opens a
# file, reading or writing. The commands that need a file refuse it at
# once ("file NAME is not a regular file", r(601), or the built-in's own
# failure), before any Break is sent; the stream readers (infile, insheet,
# infix, translate, fdause, hexdump, file read, Kavu fopen "r",
# fileread()) wait for a writer and give way to Break (SIGINT to the batch
# run) with r(1). In every case the do-file goes on after the command and
# the FIFO is still there, neither written to, replaced nor removed. Each
# case runs in a batch session of its own in a folder of its own, under a
# kill guard, so a command that waits unheeded fails here instead of
# hanging. (The readers that take a file whole, do-files, help files,
# dialogs and the like, have their table in whole_file_readers.sh.)
source "$(dirname "$0")/lib/common.sh" "$1"
has() { grep -aqF -- "$1" "$2"; }
# A text and a picture of one pixel to start from.
printf 'some text\n' > plain.txt
python3 - <<'PY'
import struct, zlib
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 1, 1, 8, 2, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(b"\x00\xff\x00\x00")) + chunk(b"IEND", b"")
open("pic.png", "wb").write(png)
PY

# run_case DIR KIND: runs DIR/job.do in batch mode. KIND refused: the run
# must end by itself; KIND break: once the command has begun it must still
# wait a second later, and end after SIGINT. DIR/status gets "ended",
# "ended early" (a break case that did not wait) or "hung" (killed).
run_case() {
  local dir=$1 kind=$2 pid status=ended
  cd "$dir" || return
  "$korva" -q -b do job.do < /dev/null > batch.out 2>&1 &
  pid=$!
  if [ "$kind" = break ]; then
    for _ in $(seq 600); do grep -q '^started' job.log 2> /dev/null && break; sleep 0.1; done
    sleep 1
    if kill -0 "$pid" 2> /dev/null; then kill -INT "$pid"; else status="ended early"; fi
  fi
  for _ in $(seq 600); do kill -0 "$pid" 2> /dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2> /dev/null; then
    status=hung
    kill -KILL "$pid"
  fi
  wait "$pid" 2> /dev/null
  echo "$status" > status
}

# The table: label | the FIFOs made (NAME=FIFO: a symbolic link NAME to
# the FIFO) | the command | what the log must show (for a break case,
# nothing) | the return code (break: Break's r(1)).
cases=()
while IFS='|' read -r label fifos cmd what rc; do
  [ -n "$label" ] && cases+=("$label|$fifos|$cmd|$what|$rc")
done <<'CASES'
confirm file|ff.txt|confirm file ff.txt|file ff.txt is not a regular file|601
confirm file, quoted|ff.txt|confirm file "ff.txt"|file ff.txt is not a regular file|601
graph use|fg.gph|graph use fg.gph|file fg.gph is not a regular file|601
import excel|fx.xlsx|import excel fx.xlsx, clear|file fx.xlsx is not a regular file|601
import excel, .xls|fx.xls|import excel fx.xls, clear|file fx.xls is not a regular file|601
use|fu.dta|use fu.dta, clear|file fu.dta is not a regular file|601
use without the ending|fu.dta|use fu, clear|file fu.dta is not a regular file|601
use, a link to a FIFO|lu.dta=fifo|use lu, clear|file lu.dta is not a regular file|601
_describe using|fu.dta|_describe using fu.dta|file fu.dta is not a regular file|601
_merge using|fu.dta|_merge using fu.dta|file fu.dta is not a regular file|601
copy|fc.txt|copy fc.txt copy_out.txt|file fc.txt is not a regular file|601
copy, text|fc.txt|copy fc.txt copy_out.txt, text|file fc.txt is not a regular file|601
checksum|fs.txt|checksum fs.txt|file fs.txt is not a regular file|601
type|ft.txt|type ft.txt|ft.txt is not a regular file|601
filefilter|ff.txt|filefilter ff.txt out.txt, from("a") to("b")|file ff.txt is not a regular file|601
_unzipfile|fz.zip|_unzipfile fz.zip|file fz.zip is not a regular file|601
doedit|fd.do|doedit fd.do|file fd.do is not a regular file|601
projmanager|fp.krpr|projmanager fp.krpr|file fp.krpr is not a regular file|601
plugin|fp.plugin|program myplug, plugin using("fp.plugin")|fp.plugin is not a regular file|601
file open, read write|ft.txt|file open h using ft.txt, read write|file ft.txt is not a regular file|601
Kavu fopen, rw|ft.txt|kavu: fopen("ft.txt", "rw")|file ft.txt is not a regular file|601
Kavu workbook load, .xlsx|fx.xlsx|kavu: _xlbkload(1, "fx.xlsx")|the file is not a regular file|9901
Kavu workbook load, .xls|fx.xls|kavu: _xlbkload(0, "fx.xls")|the file is not a regular file|9901
Kavu workbook picture|fp.png|kavu: st = .; h = _xlbkcreate(1); p = _xlbkaddpicture(h, "fp.png", st); printf("status %g\n", st)|status 9|0
Kavu ufileconv, source|ft.txt|kavu: printf("%g\n", ufileconv("ft.txt", "o.txt", "utf-8", "utf-8", "stop", "stop", "", 0, 0, 0))|file ft.txt is not a regular file|0
PDF picture|fp.png|kavu: h = _pdf_new(); printf("result %g\n", _pdf_add_image(h, "fp.png"))|result -6015|0
set haverdll|fs.so|set haverdll "fs.so"|fs.so is not a valid path.|601
set java_vmpath|fs.so|set java_vmpath "fs.so"|fs.so is not a valid path.|601
log using, replace|fl.log|log using fl.log, replace text|fl.log is not a regular file|601
log using|fl.log|log using fl.log, text|fl.log is not a regular file|601
log using, append|fl.log|log using fl.log, append text|fl.log is not a regular file|601
log using, KMCL|fl.kmcl|log using fl.kmcl, replace|fl.kmcl is not a regular file|601
log using, a link to a FIFO|ll.log=fifo|log using ll.log, replace text|ll.log is not a regular file|601
cmdlog using|fl.txt|cmdlog using fl.txt, replace|fl.txt is not a regular file|601
file open, write replace|ft.txt|file open h using ft.txt, write replace|file ft.txt is not a regular file|601
file open, write|ft.txt|file open h using ft.txt, write|file ft.txt is not a regular file|601
file open, write append|ft.txt|file open h using ft.txt, write append|file ft.txt is not a regular file|601
Kavu fopen, w|ft.txt|kavu: fopen("ft.txt", "w")|file ft.txt is not a regular file|601
Kavu fopen, a|ft.txt|kavu: fopen("ft.txt", "a")|file ft.txt is not a regular file|601
outsheet, replace|fo.csv|outsheet using fo.csv, replace|file fo.csv is not a regular file|601
outsheet|fo.csv|outsheet using fo.csv|file fo.csv is not a regular file|601
outsheet, a link to a FIFO|lo.csv=fifo|outsheet using lo.csv, replace|file lo.csv is not a regular file|601
outfile|fo.raw|outfile using fo.raw, replace|file fo.raw is not a regular file|601
_export_delimited|fo.csv|_export_delimited using fo.csv, replace|file fo.csv is not a regular file|601
fdasave|fo.xpt|fdasave fo.xpt, replace|file fo.xpt is not a regular file|601
xmlsave|fo.xml|xmlsave fo.xml, replace|file fo.xml is not a regular file|601
save, replace|fo.dta|save fo.dta, replace|file fo.dta is not a regular file|601
save|fo.dta|save fo.dta|file fo.dta is not a regular file|601
copy to, replace|fo.txt|copy ../plain.txt fo.txt, replace|file fo.txt is not a regular file|601
copy to|fo.txt|copy ../plain.txt fo.txt|file fo.txt is not a regular file|601
copy to, append|fo.txt|copy ../plain.txt fo.txt, append|file fo.txt is not a regular file|601
filefilter to|fo.txt|filefilter ../plain.txt fo.txt, from("a") to("b") replace|file fo.txt is not a regular file|601
checksum, save|plain.sum|checksum ../plain.txt, save replace|file plain.sum is not a regular file|601
graph save|fg.gph|graph save fg.gph, replace|file fg.gph is not a regular file|601
graph export|fg.svg|graph export fg.svg, replace|file fg.svg is not a regular file|601
_asis save|fg.gph|_asis save fg.gph, replace|file fg.gph is not a regular file|601
graph7, saving()|fg.gph|graph7 x x, saving(fg, replace)|file fg.gph is not a regular file|601
_label save|fl.do|_label save using fl.do, replace|file fl.do is not a regular file|601
postfile|fo.dta|postfile h a using fo.dta, replace|file fo.dta is not a regular file|601
translate to|fo.txt|translate ../plain.txt fo.txt, translator(kmcl2txt) replace|file fo.txt is not a regular file|601
translate to a printer file|fo.prn|translate ../plain.txt fo.prn, translator(txt2prn) replace|file fo.prn is not a regular file|601
_zipfile|fo.zip|_zipfile fo.zip ../plain.txt, overwrite|file fo.zip is not a regular file|601
filewrite()|fo.txt|display filewrite("fo.txt", "abc", 1)|-601|0
Kavu ufileconv, target|fo.txt|kavu: printf("%g\n", ufileconv("../plain.txt", "fo.txt", "utf-8", "utf-8", "stop", "stop", "", 0, 0, 0))|file fo.txt is not a regular file|0
Kavu workbook save|fo.xlsx|kavu: st = .; h = _xlbkcreate(1); r = _xlbkaddsheet(h, "S"); r = _xlbksaveex(h, "fo.xlsx", st); printf("status %g\n", st)|status 3|0
Kavu workbook picture out|fo.png|kavu: st = .; h = _xlbkcreate(1); p = _xlbkaddpicture(h, "../pic.png", st); printf("result %g\n", _xlbkgetpicture(h, p, "fo.png", st))|result -1|0
PDF save|fo.pdf|kavu: h = _pdf_new(); printf("result %g\n", _pdf_save(h, "fo.pdf"))|result -6085|0
kavu kosave|kf.ko|kavu_kosave kf(), replace|file kf.ko is not a regular file|601
kavu klib create|lk.klib|kavu_klib create lk, replace|lk.klib is not a regular file|601
xmluse|fi.xml|xmluse fi.xml, clear|file fi.xml is not a regular file|601
insheet|fi.csv|insheet using fi.csv, clear||break
insheet, a link to a FIFO|li.csv=fifo|insheet using li.csv, clear||break
infile|fi.raw|infile a b using fi.raw, clear||break
infix|fi.raw|infix a 1-2 using fi.raw, clear||break
infile, dictionary|fi.dct|infile using fi.dct, clear||break
fdause|fi.xpt|fdause fi.xpt, clear||break
fdadescribe|fi.xpt|fdadescribe fi.xpt||break
translate|fi.kmcl|translate fi.kmcl out.txt, translator(kmcl2txt)||break
hexdump|fi.txt|hexdump fi.txt||break
file open, read|fi.txt|file open h using fi.txt, read||break
Kavu fopen, r|fi.txt|kavu: fopen("fi.txt", "r")||break
fileread()|fi.txt|display fileread("fi.txt")||break
CASES

# Each case in a folder of its own, four sessions at a time.
n=0
for c in "${cases[@]}"; do
  IFS='|' read -r label fifos cmd what rc <<< "$c"
  n=$((n + 1))
  mkdir "case$n"
  (cd "case$n" && for f in $fifos; do
    case $f in
      *=*) mkfifo "${f#*=}" && ln -s "${f#*=}" "${f%%=*}" ;;
      *) mkfifo "$f" ;;
    esac
  done)
  {
    printf 'set obs 3\ngenerate x = _n\ngenerate y = _n\ngraph7 y x\n'
    case $label in
      "kavu kosave") printf 'kavu\nreal scalar kf() return(1)\nend\n' ;;
      "kavu klib create") printf 'kavu\nreal scalar kl() return(1)\nend\n' ;;
    esac
    printf 'display "started"\ncapture noisily %s\ndisplay "rc=" _rc\ndisplay "still here"\n' "$cmd"
  } > "case$n/job.do"
  kind=refused
  [ "$rc" = break ] && kind=break
  (run_case "$work/case$n" "$kind") &
  [ $((n % 4)) -eq 0 ] && wait
done
wait

n=0
for c in "${cases[@]}"; do
  IFS='|' read -r label fifos cmd what rc <<< "$c"
  n=$((n + 1))
  d="case$n"
  if [ "$rc" = break ]; then
    check "$label: waits, then ends at Break ($(cat "$d/status"))" test "$(cat "$d/status")" = ended
    check "$label: r(1)" grep -qx "rc=1" "$d/job.log"
  else
    check "$label: ends at once ($(cat "$d/status"))" test "$(cat "$d/status")" = ended
    check "$label: says so" has "$what" "$d/job.log"
    check "$label: r($rc)" grep -qx "rc=$rc" "$d/job.log"
  fi
  check "$label: the do-file goes on" grep -qx "still here" "$d/job.log"
  for f in $fifos; do check "$label: ${f%%=*} still a FIFO" test -p "$d/${f%%=*}"; done
  case $label in copy*) check "$label: no target made" test ! -e "$d/copy_out.txt" ;; esac
done

# A regular file is read, copied and written as usual.
while IFS='|' read -r label cmd want; do
  printf 'capture noisily %s\ndisplay "rc=" _rc\n' "$cmd" > job.do
  timeout -s KILL 60 "$korva" -q < job.do > out.txt 2>&1
  check "$label: $want" has "$want" out.txt
done <<'CASES'
confirm file of a regular file|confirm file plain.txt|rc=0
copy of a regular file|copy plain.txt copied.txt|rc=0
checksum of a missing file|checksum nothere.txt|file nothere.txt not found
CASES
check "copy of a regular file: copied" cmp plain.txt copied.txt
exit $fail
