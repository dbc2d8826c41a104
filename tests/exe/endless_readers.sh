#!/usr/bin/env bash
# Every reader of a named path given what never ends or never comes: a
# symbolic link to /dev/zero, one to /dev/urandom, a sparse file of 100 GB
# (a few bytes on disk, as tar keeps it) and a FIFO that no one writes to.
# A reader that needs a file refuses a device and a FIFO at once ("is not
# a regular file", r(601)); a stream reader reads them with Break polled in
# every loop, so that Break (SIGINT to the batch run) ends it within a
# second with r(1); a sparse file is read with Break polled too, or found
# wrong at its first bytes. In every case the do-file goes on, no file is
# left beside the input or the target (no temporary, no half-written
# output) and the folder holds no more than it did.
source "$(dirname "$0")/lib/common.sh" "$1"

# make_input KIND NAME: the input of a case.
make_input() {
  case $1 in
    zero) ln -s /dev/zero "$2" ;;
    rand) ln -s /dev/urandom "$2" ;;
    sparse) truncate -s 100G "$2" ;;
    fifo) mkfifo "$2" ;;
  esac
}

# run_case DIR: runs DIR/job.do in batch mode. Once the command has begun
# the run may end by itself within a second (a refusal, a file found
# wrong, a sparse file read to its end); else Break is sent, and the run
# must end within a second of it. DIR/status gets "ended", "broke" (ended
# at Break), "slow" (ended, but more than a second after Break) or "hung"
# (killed).
run_case() {
  local dir=$1 pid status i
  cd "$dir" || return
  "$korva" -q -b do job.do < /dev/null > batch.out 2>&1 &
  pid=$!
  for i in $(seq 600); do grep -q '^started' job.log 2> /dev/null && break; sleep 0.05; done
  status=ended
  for i in $(seq 20); do kill -0 "$pid" 2> /dev/null || break; sleep 0.05; done
  if kill -0 "$pid" 2> /dev/null; then
    kill -INT "$pid"
    status=slow
    for i in $(seq 20); do kill -0 "$pid" 2> /dev/null || { status=broke; break; }; sleep 0.05; done
    if [ "$status" = slow ]; then
      for i in $(seq 200); do kill -0 "$pid" 2> /dev/null || break; sleep 0.05; done
      if kill -0 "$pid" 2> /dev/null; then
        status=hung
        kill -KILL "$pid"
      fi
    fi
  fi
  wait "$pid" 2> /dev/null
  echo "$status" > status
}

# The table: label | input's name | the command (IN the input) | the
# return code for a link to /dev/zero, to /dev/urandom, a sparse file and
# a FIFO | what a command that ends with 0 may make (_zipfile leaves out
# what is no regular file, with a message, and makes the archive of the
# rest). A code of 1 is Break's: the reader must still be reading a second
# after it began, and end at Break.
cases=()
while IFS='|' read -r label name cmd zero rand sparse fifo made; do
  [ -n "$label" ] && cases+=("$label|$name|$cmd|$zero|$rand|$sparse|$fifo|$made")
done <<'CASES'
checksum|in.dat|checksum IN|601|601|0|601
filefilter|in.dat|filefilter IN out.bin, from(a) to(b)|601|601|1|601
_zipfile|in.txt|_zipfile out.zip IN|0|0|1|0|out.zip
copy|in.txt|copy IN out.txt|601|601|1|601
copy, text|in.txt|copy IN out.txt, text|601|601|1|601
confirm file|in.txt|confirm file IN|601|601|0|601
type|in.txt|type IN|601|601|1|601
do|in.do|do IN|601|601|1|601
use|in.dta|use IN, clear|601|601|610|601
insheet|in.csv|insheet using IN, clear|1|1|1|1
infile|in.raw|infile a using IN, clear|1|1|1|1
infix|in.raw|infix a 1-2 using IN, clear|611|1|611|1
infile, dictionary|in.raw|infile using dict.dct, using(IN) clear|611|1|611|1
xmluse|in.xml|xmluse IN, clear|601|601|1|601
fdause|in.xpt|fdause IN, clear|610|610|610|1
import excel|in.xlsx|import excel IN, clear|601|601|603|601
hexdump|in.txt|hexdump IN|1|1|1|1
translate|in.kmcl|translate IN out.txt, translator(kmcl2txt)|1|1|1|1
file read|in.txt|readall IN|1|1|1|1
Kavu fget|in.txt|kavu: fh = fopen("IN", "r"); while (fget(fh) != J(0, 0, "")) {}|1|1|1|1
fileread()|in.txt|display strlen(fileread("IN"))|0|0|0|1
_unzipfile|in.zip|_unzipfile IN|601|601|601|601
CASES

# Each case in a folder of its own, four sessions at a time.
kinds=(zero rand sparse fifo)
n=0
for c in "${cases[@]}"; do
  IFS='|' read -r label name cmd zero rand sparse fifo made <<< "$c"
  for kind in "${kinds[@]}"; do
    n=$((n + 1))
    d="$work/case$n"
    mkdir "$d"
    make_input "$kind" "$d/$name"
    printf 'dictionary {\n  a %%2f\n}\n' > "$d/dict.dct"
    {
      printf 'set obs 3\ngenerate x = _n\ngenerate str2 s = "s" + string(_n)\n'
      printf 'quietly _datasignature\nlocal before `r(datasignature)'"'"'\n'
      printf 'program readall\n  file open h using `0'"'"', read\n  file read h line\n  while r(eof) == 0 {\n    file read h line\n  }\nend\n'
      printf 'display "started"\ncapture noisily %s\ndisplay "rc=" _rc\n' "${cmd//IN/$name}"
      printf 'quietly _datasignature\ndisplay "kept=" ("`r(datasignature)'"'"'" == "`before'"'"'")\n'
      printf 'display "still here"\n'
    } > "$d/job.do"
    ls -A "$d" | sort > "$work/before$n.lst"
    (run_case "$d") &
    [ $((n % 4)) -eq 0 ] && wait
  done
done
wait

n=0
for c in "${cases[@]}"; do
  IFS='|' read -r label name cmd zero rand sparse fifo made <<< "$c"
  want=("$zero" "$rand" "$sparse" "$fifo")
  for k in 0 1 2 3; do
    n=$((n + 1))
    d="case$n"
    what="$label, ${kinds[$k]}"
    st=$(cat "$d/status")
    if [ "${want[$k]}" = 1 ]; then
      check "$what: reads until Break, then ends within a second ($st)" test "$st" = broke
    else
      check "$what: ends by itself ($st)" test "$st" = ended
    fi
    got=$(sed -n 's/^rc=//p' "$d/job.log")
    check "$what: r(${want[$k]}) (got r(${got:-none}))" test "$got" = "${want[$k]}"
    check "$what: the do-file goes on" grep -qx "still here" "$d/job.log"
    case $label in
      use|insheet|infile*|infix|xmluse|fdause|import*) check "$what: the data as before" grep -qx "kept=1" "$d/job.log" ;;
    esac
    ls -A "$d" | grep -vx -e status -e job.log -e batch.out | { if [ "$got" = 0 ] && [ -n "$made" ]; then grep -vx "$made"; else cat; fi; } | sort > "$work/after$n.lst"
    check "$what: nothing left beside ($(comm -13 "$work/before$n.lst" "$work/after$n.lst" | tr '\n' ' '))" \
      cmp -s "$work/before$n.lst" "$work/after$n.lst"
    used=$(du -sk --exclude=job.log --exclude=batch.out "$d" | cut -f1)
    check "$what: the folder holds ${used} KB besides the log" test "$used" -lt 1024
  done
done
# A FIFO whose writer sends a few lines and then nothing, the FIFO held
# open: the stream readers wait for more in steps that heed Break, which
# ends each with r(1).
while IFS='|' read -r label name cmd; do
  d="$work/stall_${name%.*}"
  mkdir "$d"
  mkfifo "$d/$name"
  {
    printf 'program readall\n  file open h using `0'"'"', read\n  file read h line\n  while r(eof) == 0 {\n    file read h line\n  }\nend\n'
    printf 'display "started"\ncapture noisily %s\ndisplay "rc=" _rc\ndisplay "still here"\n' "${cmd//IN/$name}"
  } > "$d/job.do"
  (printf 'line one\nline two\n'; sleep 30) > "$d/$name" &
  writer=$!
  run_case "$d"
  kill "$writer" 2> /dev/null
  wait "$writer" 2> /dev/null
  cd "$work"
  check "$label, a FIFO that stalls: ends at Break within a second ($(cat "$d/status"))" test "$(cat "$d/status")" = broke
  check "$label, a FIFO that stalls: r(1)" grep -qx "rc=1" "$d/job.log"
  check "$label, a FIFO that stalls: the do-file goes on" grep -qx "still here" "$d/job.log"
done <<'CASES'
file read|fr.txt|readall IN
Kavu fget|kf.txt|kavu: fh = fopen("IN", "r"); while (fget(fh) != J(0, 0, "")) {}
hexdump|hx.txt|hexdump IN
hexdump, analyze|ha.txt|hexdump IN, analyze
hexdump, from()|hf.txt|hexdump IN, from(5)
insheet|is.csv|insheet using IN, clear
infile|if.raw|infile str8 a using IN, clear
CASES

# A FIFO whose writer sends 39 bytes and ends is listed and analysed whole,
# as the same bytes in a file are; a FIFO cannot be positioned, so from()
# reads past the bytes before the start.
printf '0123456789abcdef0123456789ABCDEF\nlast\r\n' > piped.txt
while IFS='|' read -r label opts first; do
  d="$work/piped_$label"
  mkdir "$d"
  mkfifo "$d/in.txt"
  printf 'display "started"\nhexdump in.txt%s\ndisplay "rc=" _rc " size=" r(filesize)\nhexdump ../piped.txt%s\n' \
    "$opts" "$opts" > "$d/job.do"
  cat piped.txt > "$d/in.txt" &
  writer=$!
  run_case "$d"
  wait "$writer" 2> /dev/null
  cd "$work"
  # The two listings (of the FIFO and of the file) in job.log.
  awk '/^\. hexdump in.txt/ {w = 1; next} /^\. / {w = 0} w' "$d/job.log" > "$d/fifo.out"
  awk '/^\. hexdump \.\.\/piped.txt/ {w = 1; next} /^\. / {w = 0} w' "$d/job.log" > "$d/file.out"
  check "$label, a FIFO written whole: ends by itself ($(cat "$d/status"))" test "$(cat "$d/status")" = ended
  check "$label, a FIFO written whole: r(0)" grep -q "^rc=0" "$d/job.log"
  check "$label, a FIFO written whole: the same as the file" cmp -s "$d/fifo.out" "$d/file.out"
  check "$label, a FIFO written whole: shows $first" grep -Eq "$first" "$d/fifo.out"
done <<'CASES'
listing||^ +0 \| 3031 3233
from(17)|, from(17)|^ +10 \| 3031 3233
from(33)|, from(33)|^ +20 \| 0a6c 6173 740d 0a
analyze|, analyze|^  Total +39$
CASES

# Break while a reader that stays open (a file handle, a Kavu file) waits on
# such a FIFO ends that read only: the lines that had come before Break are
# not dropped, the same handle reads them next, and then the end once the
# writer is done. The table: label | the open | the read that Break ends |
# each later read (printf %b: \n ends a line) | what the three later reads show.
while IFS='|' read -r label open first each want; do
  d="$work/kept_${label// /_}"
  mkdir "$d"
  mkfifo "$d/kept.txt"
  printf '%s\ndisplay "started"\ncapture noisily %s\ndisplay "rc=" _rc\nforvalues i = 1/3 {\n  %b\n}\n' \
    "$open" "$first" "$each" > "$d/job.do"
  (printf 'line one\nline two\n'; sleep 6) > "$d/kept.txt" &
  writer=$!
  run_case "$d"
  wait "$writer" 2> /dev/null
  cd "$work"
  got=$(grep '^got=' "$d/job.log" | tr '\n' ' ')
  check "$label, Break on a FIFO that stalls: r(1)" grep -qx "rc=1" "$d/job.log"
  check "$label, after Break: the lines that had come, then the end ($got)" test "$got" = "$want"
done <<'CASES'
file read|file open h using kept.txt, read|file read h line|file read h line\n  display `"got=[`line']"' r(status)|got=[line one]unix got=[line two]unix got=[]eof 
Kavu fget|kavu: fh = fopen("kept.txt", "r")|kavu: fget(fh)|kavu: l = fget(fh); printf("got=[%s]\\n", length(l) ? l : "EOF")|got=[line one] got=[line two] got=[EOF] 
CASES

# A line of more fields than variables may be (20,000,000 in 40 MB) is
# refused (r(103)) as soon as its count passes the limit, not after all
# its fields are held: under a limit of 300 MB above the session's size
# at rest (the fields of the whole line took 860 MB).
if under_sanitizer; then
  echo "skipped under the sanitizer build: the run under ulimit -v"
else
  /usr/bin/python3 -c "open('wide.csv', 'w').write('1,' * 20000000 + '1\n')"
  printf 'set obs 3\ncapture noisily insheet using wide.csv, clear\ndisplay "rc=" _rc " N=" _N\n' > wide.do
  base=$(session_size_kb)
  check "session size read (${base:-none})" test -n "${base:-}"
  ( ulimit -v $(( ${base:-200000} + 300000 )); timeout -s KILL 60 "$korva" -q < wide.do > wide.out 2>&1 )
  check "insheet of a line of 20,000,000 fields: too many variables, r(103)" grep -qx "rc=103 N=3" wide.out
fi
exit $fail
