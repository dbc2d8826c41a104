#!/usr/bin/env bash
# Every writer against what may already stand where it writes: a symbolic
# link to a file of value, a dangling link, a FIFO, a folder and a link to
# a device. One rule
# holds for all: a link, dangling or not, is an existing entry, refused
# without replace ("already exists", r(602)) and replaced as a link with it,
# the file it names never written, made or changed; a writer that adds to
# the end refuses a link ("is not a regular file", r(601)); a FIFO or a
# folder, or a link to a device, is refused by every writer (r(601), "is
# not a regular file") and stays as it was. Each writer runs in a batch session of its own in a
# folder of its own, under a kill guard, so one that waits on the FIFO
# fails here instead of hanging. The batch log itself follows the table:
# a link, a FIFO or a folder of the log's name stops the start-up (status
# 2, the reason on standard error), a regular one is written again, and
# one that is a hard link to another file is replaced (the log made
# beside it and renamed), the other file keeping its bytes.
source "$(dirname "$0")/lib/common.sh" "$1"
has() { grep -aqF -- "$1" "$2"; }
printf 'some text\n' > plain.txt
printf 'precious\n' > precious.txt
printf '# A title\n\nsome text\n' > in.md

# The four entries of a case folder, one of each kind below.
kinds="link dangling fifo folder device"
make_entry() {  # make_entry KIND NAME (in the case's work folder)
  case $1 in
    link) ln -s ../precious.txt "$2" ;;
    dangling) ln -s ../absent.txt "$2" ;;
    fifo) mkfifo "$2" ;;
    folder) mkdir "$2" ;;
    device) ln -s /dev/null "$2" ;;
  esac
}
# The outcome the rule gives: ok, 602 or 601.
outcome() {  # outcome KIND MODE
  case $1:$2 in
    folder:rw) echo 603 ;;
    fifo:* | folder:* | device:* | *:append | *:rw) echo 601 ;;
    *:new) echo 602 ;;
    *:replace | *:overwrite) echo ok ;;
  esac
}

# The table: label | the file's name, @ standing for the kind of entry |
# the command, @ standing for the same | mode (new, replace, append, rw
# for reading and writing, which opens a folder and finds that it cannot be
# written: "could not be opened for read/write", r(603), or overwrite for
# the PDF writers, which replace an existing file without being told) |
# what the log
# shows for the three outcomes, ok;602;601, where "std" is the file
# paragraph and the return code that every command gives (rc=0; "file NAME
# already exists" and rc=602; "file NAME is not a regular file" and rc=601).
cases=()
while IFS='|' read -r label file cmd mode want; do
  [ -n "$label" ] && cases+=("$label|$file|$cmd|$mode|$want")
done <<'CASES'
save|@.dta|save @.dta|new|std
save, replace|@.dta|save @.dta, replace|replace|std
log using|@.log|log using @.log, text|new|std
log using, replace|@.log|log using @.log, text replace|replace|std
log using, append|@.log|log using @.log, text append|append|std
log using, KMCL|@.kmcl|log using @.kmcl, replace|replace|std
cmdlog using|@.txt|cmdlog using @.txt|new|std
cmdlog using, replace|@.txt|cmdlog using @.txt, replace|replace|std
cmdlog using, append|@.txt|cmdlog using @.txt, append|append|std
file open, write|@.txt|file open h using @.txt, write|new|std
file open, write replace|@.txt|file open h using @.txt, write replace|replace|std
file open, write append|@.txt|file open h using @.txt, write append|append|std
file open, read write|@.txt|file open h using @.txt, read write|rw|std
outsheet|@.csv|outsheet using @.csv|new|std
outsheet, replace|@.csv|outsheet using @.csv, replace|replace|std
outfile|@.raw|outfile using @.raw|new|std
outfile, replace|@.raw|outfile using @.raw, replace|replace|std
_export_delimited|@.csv|_export_delimited using @.csv|new|std
_export_delimited, replace|@.csv|_export_delimited using @.csv, replace|replace|std
fdasave|@.xpt|fdasave @.xpt|new|std
fdasave, replace|@.xpt|fdasave @.xpt, replace|replace|std
xmlsave|@.xml|xmlsave @.xml|new|std
xmlsave, replace|@.xml|xmlsave @.xml, replace|replace|std
_label save|@.do|_label save using @.do|new|std
_label save, replace|@.do|_label save using @.do, replace|replace|std
postfile|@.dta|postfile p a using @.dta|new|std
postfile, replace|@.dta|postfile p a using @.dta, replace|replace|std
copy|@.txt|copy ../../plain.txt @.txt|new|std
copy, replace|@.txt|copy ../../plain.txt @.txt, replace|replace|std
copy, append|@.txt|copy ../../plain.txt @.txt, append|append|std
filefilter|@.txt|filefilter ../../plain.txt @.txt, from("a") to("b")|new|std
filefilter, replace|@.txt|filefilter ../../plain.txt @.txt, from("a") to("b") replace|replace|std
checksum, save|@.sum|checksum ../../plain.txt, saving(@.sum)|new|std
checksum, save replace|@.sum|checksum ../../plain.txt, saving(@.sum, replace)|replace|std
translate|@.txt|translate ../../plain.txt @.txt, translator(kmcl2txt)|new|std
translate to PDF|@.pdf|translate ../../plain.txt @.pdf, translator(txt2pdf)|overwrite|std
translate, replace|@.txt|translate ../../plain.txt @.txt, translator(kmcl2txt) replace|replace|std
translate to a printer file|@.prn|translate ../../plain.txt @.prn, translator(txt2prn) replace|replace|std
graph save|@.gph|graph save @.gph|new|std
graph save, replace|@.gph|graph save @.gph, replace|replace|std
graph export|@.svg|graph export @.svg|new|std
graph export, replace|@.svg|graph export @.svg, replace|replace|std
graph export, PNG|@.png|graph export @.png|new|std
graph export, PNG replace|@.png|graph export @.png, replace|replace|std
graph export, PDF|@.pdf|graph export @.pdf|overwrite|std
graph export, PDF replace|@.pdf|graph export @.pdf, replace|replace|std
graph export, EPS|@.eps|graph export @.eps|new|std
graph export, EPS replace|@.eps|graph export @.eps, replace|replace|std
graph export, PostScript replace|@.ps|graph export @.ps, replace|replace|std
_asis save, replace|@.gph|_asis save @.gph, replace|replace|std
graph7, saving()|@.gph|graph7 x x, saving(@, replace)|replace|std
_zipfile|@.zip|_zipfile @.zip ../../plain.txt|new|rc=0;rc=602;std
_zipfile, overwrite|@.zip|_zipfile @.zip ../../plain.txt, overwrite|replace|std
filewrite()|@.txt|display "result " filewrite("@.txt", "abc", 0)|new|result 3;result -602;result -601
filewrite(), replace|@.txt|display "result " filewrite("@.txt", "abc", 1)|replace|result 3;result -602;result -601
filewrite(), append|@.txt|display "result " filewrite("@.txt", "abc", 2)|append|result 3;result -602;result -601
Kavu fopen, w|@.txt|kavu: fclose(fopen("@.txt", "w"))|new|std
Kavu fopen, a|@.txt|kavu: fclose(fopen("@.txt", "a"))|append|std
Kavu fopen, rw|@.txt|kavu: fclose(fopen("@.txt", "rw"))|rw|std
Kavu ufileconv, target|@.txt|kavu: printf("result %g\n", ufileconv("../../plain.txt", "@.txt", "utf-8", "utf-8", "stop", "stop", "", 0, 0, 0))|replace|result 0;;result 601
Kavu workbook save|@.xlsx|kavu: st = .; h = _xlbkcreate(1); r = _xlbkaddsheet(h, "S"); r = _xlbksaveex(h, "@.xlsx", st); printf("status %g\n", st)|replace|status 0;;status 3
kavu kosave|@.ko|kavu_kosave @()|new|std
kavu kosave, replace|@.ko|kavu_kosave @(), replace|replace|std
kavu klib create|l@.klib|kavu_klib create l@|new|std
kavu klib create, replace|l@.klib|kavu_klib create l@, replace|replace|std
Kavu docx save|@.docx|kavu: d = _docx_new(); printf("result %g\n", _docx_save(d, "@.docx"))|new|result 0;result -6;result -5
Kavu docx save, replace|@.docx|kavu: d = _docx_new(); printf("result %g\n", _docx_save(d, "@.docx", 1))|replace|result 0;;result -5
Kavu Markdown to HTML|@.html|kavu: printf("result %g\n", _dyndoc_tohtml("../../in.md", "@.html", 0))|new|result 0;result -1;result -1
Kavu Markdown to HTML, replace|@.html|kavu: printf("result %g\n", _dyndoc_tohtml("../../in.md", "@.html", 1))|replace|result 0;;result -1
PDF save|@.pdf|kavu: h = _pdf_new(); printf("result %g\n", _pdf_save(h, "@.pdf"))|replace|result 0;;result -6085
CASES

# run_case DIR: runs DIR/job.do in batch mode under the kill guard; DIR/status
# gets "ended" or "hung" (killed).
run_case() {
  local dir=$1 pid status=ended
  cd "$dir/w" || return
  "$korva" -q -b do ../job.do < /dev/null > ../batch.out 2>&1 &
  pid=$!
  for _ in $(seq 600); do kill -0 "$pid" 2> /dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2> /dev/null; then
    status=hung
    kill -KILL "$pid"
  fi
  wait "$pid" 2> /dev/null
  echo "$status" > ../status
}

n=0
for c in "${cases[@]}"; do
  IFS='|' read -r label file cmd mode want <<< "$c"
  n=$((n + 1))
  d="case$n"
  mkdir -p "$d/w"
  printf 'precious\n' > "$d/precious.txt"
  {
    printf 'set obs 3\ngenerate x = _n\ngenerate y = _n\ngraph7 y x\n'
    # Functions to save, named as the entries.
    case $label in
      kavu*) printf 'kavu\n'; for k in $kinds; do printf 'real scalar %s() return(1)\n' "$k"; done; printf 'end\n' ;;
    esac
    for k in $kinds; do
      (cd "$d/w" && make_entry "$k" "${file//@/$k}")
      # Each command gets a clean slate: no handle, log or post left open.
      printf 'display "case %s"\ncapture noisily %s\ndisplay "rc=" _rc\n' "$k" "${cmd//@/$k}"
      printf 'capture file close h\ncapture log close\ncapture cmdlog close\ncapture postclose p\n'
    done
    printf 'display "still here"\n'
  } > "$d/job.do"
  (run_case "$work/$d") &
  [ $((n % 4)) -eq 0 ] && wait
done
wait

# The log of one kind: the lines from its "case" line up to the next one.
section() { sed -n "/^case $1\$/,/^case /p" "$2"; }
n=0
for c in "${cases[@]}"; do
  IFS='|' read -r label file cmd mode want <<< "$c"
  n=$((n + 1))
  d="case$n"
  check "$label: ends by itself ($(cat "$d/status"))" test "$(cat "$d/status")" = ended
  check "$label: the do-file goes on" grep -qx "still here" "$d/w/job.log"
  check "$label: the linked file untouched" test "$(cat "$d/precious.txt")" = precious
  check "$label: no file made through the dangling link" test ! -e "$d/absent.txt"
  IFS=';' read -r want_ok want_602 want_601 <<< "$want"
  for k in $kinds; do
    name=${file//@/$k}
    f="$d/w/$name"
    section "$k" "$d/w/job.log" > "$d/$k.out"
    o=$(outcome "$k" "$mode")
    case $o in
      ok)
        w=${want_ok:-std}
        [ "$w" = std ] && w="rc=0"
        check "$label, $k: done ($w)" has "$w" "$d/$k.out"
        check "$label, $k: a file of its own now" bash -c "test -f '$f' && test ! -L '$f'"
        ;;
      602)
        w=${want_602:-std}
        if [ "$w" = std ]; then
          check "$label, $k: already exists" has "$name already exists" "$d/$k.out"
          w="rc=602"
        fi
        check "$label, $k: refused ($w)" has "$w" "$d/$k.out"
        ;;
      603)
        check "$label, $k: cannot be written" has "$name could not be opened for read/write" "$d/$k.out"
        check "$label, $k: refused (rc=603)" has "rc=603" "$d/$k.out"
        ;;
      601)
        w=${want_601:-std}
        if [ "$w" = std ]; then
          check "$label, $k: not a regular file" has "$name is not a regular file" "$d/$k.out"
          w="rc=601"
        fi
        check "$label, $k: refused ($w)" has "$w" "$d/$k.out"
        ;;
    esac
    if [ "$o" != ok ]; then
      case $k in
        link) check "$label, $k: still the link" test "$(readlink "$f")" = ../precious.txt ;;
        dangling) check "$label, $k: still the link" test "$(readlink "$f")" = ../absent.txt ;;
        device) check "$label, $k: still the link" test "$(readlink "$f")" = /dev/null ;;
        fifo) check "$label, $k: still a FIFO" test -p "$f" ;;
        folder) check "$label, $k: still an empty folder" bash -c "test -d '$f' && test -z \"\$(ls -A '$f')\"" ;;
      esac
    fi
  done
done

# A link planted where the document writer makes its part file before the
# rename is removed as a link: the document is not written through it.
mkdir part && cd part
ln -s ../precious.txt .x.docx.part
printf 'kavu: d = _docx_new()\nkavu: printf("result %%g\\n", _docx_save(d, "x.docx", 1))\n' > job.do
timeout -s KILL 60 "$korva" -q < job.do > out.txt 2>&1
check "docx part file: saved" has "result 0" out.txt
check "docx part file: the linked file untouched" test "$(cat ../precious.txt)" = precious
check "docx part file: a document of its own" bash -c 'test -f x.docx && test ! -L x.docx && test ! -e .x.docx.part'
cd "$work"

# The batch log, for -b, -e and -s (a KMCL log), and for korva-gui -b and -e
# where it is built: a link, a dangling link, a FIFO or a folder of its name
# is not opened: start-up fails with status 2 and says why on standard
# error; the linked file keeps its text and the dangling link makes none.
mkdir batch && cd batch
printf 'display "the job ran"\n' > j.do
gui="$(dirname "$korva")/korva-gui"
runs="-b -e -s"
if [ -x "$gui" ]; then runs="$runs gui-b gui-e"; else echo "skipping korva-gui: $gui not built"; fi
for run in $runs; do
  exe=$korva sw=$run
  case $run in gui*) exe=$gui sw=${run#gui} ;; esac
  log=j.log
  [ "$sw" = -s ] && log=j.kmcl
  for k in $kinds; do
    rm -rf "$log"
    make_entry "$k" "$log"
    timeout -s KILL 60 "$exe" -q $sw do j.do < /dev/null > out.txt 2> err.txt
    rc=$?
    check "batch log $run, $k: start-up fails (status $rc)" test "$rc" -eq 2
    check "batch log $run, $k: says so" has "unable to open \`$log' (file $log is not a regular file)" err.txt
    check "batch log $run, $k: the linked file untouched" test "$(cat ../precious.txt)" = precious
    check "batch log $run, $k: nothing made through a link" test ! -e ../absent.txt
    case $k in
      link | dangling) check "batch log $run, $k: still the link" test -L "$log" ;;
      fifo) check "batch log $run, $k: still a FIFO" test -p "$log" ;;
      folder) check "batch log $run, $k: still a folder" test -d "$log" ;;
    esac
  done
  # A regular log of the job's name is written again.
  rm -rf "$log"
  printf 'an old log\n' > "$log"
  timeout -s KILL 60 "$exe" -q $sw do j.do < /dev/null > out.txt 2> err.txt
  rc=$?
  check "batch log $run, regular: status 0 (got $rc)" test "$rc" -eq 0
  check "batch log $run, regular: the new log" has "the job ran" "$log"
  check "batch log $run, regular: the old text gone" bash -c "! grep -q 'an old log' '$log'"
  # A hard link to another file: that file keeps its text, the log is a
  # file of its own, with the permissions the old one had.
  rm -rf "$log"
  printf 'precious\n' > other.txt
  chmod 640 other.txt
  ln other.txt "$log"
  timeout -s KILL 60 "$exe" -q $sw do j.do < /dev/null > out.txt 2> err.txt
  rc=$?
  check "batch log $run, hard link: status 0 (got $rc)" test "$rc" -eq 0
  check "batch log $run, hard link: the new log" has "the job ran" "$log"
  check "batch log $run, hard link: the other file untouched" test "$(cat other.txt)" = precious
  check "batch log $run, hard link: a file of its own" test "$(stat -c %h "$log")" = 1
  check "batch log $run, hard link: the old permissions" test "$(stat -c %a "$log")" = 640
  check "batch log $run, hard link: no temporary file left" bash -c '! ls -a | grep -q "^\.korva-"'
done
exit $fail
