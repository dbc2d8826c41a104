#!/usr/bin/env bash
# The database library's records as a stranger may give them: an
# observation count far beyond the record's periods, and periods that span
# the whole int32 range. haver use and the Kavu series fetch size their
# value areas by the periods asked for, not by the count; periods that are
# not dates of the calendar are not asked for; a refused allocation is a
# return code and a failed load leaves the data in memory as they were.
# The session runs under a memory limit of 1.5 GB above its idle size, so
# that an area sized by the count (8 GB) is refused rather than filled.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib/common.sh" "$1"
export LC_ALL=C.UTF-8 KORVA_TEST=1

under_sanitizer && { echo "skipped: the sanitizer build reserves more than the limit"; exit 77; }
stub="$(dirname "$korva")/test_plugins/libhaverstub.so"
[ -e "$stub" ] || { echo "skipped: $stub not built"; exit 77; }
ln -s "$stub" libhaverstub.so
idle=$(session_size_kb)
[ -n "$idle" ] || { echo "skipped: the session's size could not be read"; exit 77; }

# name frequency first-period last-period count
cat > recordsdb <<'EOF'
HUGEN 10 100 101 1000000000
HUGESPAN 10 -2147483648 2147483647 2
EOF

# Each row: what it checks | the commands | the line the run must show.
rows=(
  "count beyond the periods, haver use|haver use HUGEN using recordsdb, clear|rc 0: 2 2 1 2 2001"
  "count beyond the periods, tin|haver use HUGEN using recordsdb, clear tin(2001,)|rc 0: 1 2 1 . 2001"
  "int32 span, tin inside the calendar|haver use HUGESPAN using recordsdb, clear tin(2000,2001)|rc 0: 2 2 1 2 2001"
  "int32 span, whole series: refused, no data left|haver use HUGESPAN using recordsdb, clear|rc 909: 0 0"
  "int32 span, data in memory kept|set obs 3\ngenerate keep = _n\ncapture noisily haver use HUGESPAN using recordsdb, clear\ndisplay \"rc \" _rc \": \" _N \" \" c(k) \" \" keep[3]\nexit, clear|rc 909: 3 1 3"
  "count beyond the periods, Kavu fetch|FETCH HUGEN . .|fetch 0: 1 2 ."
  "int32 span, Kavu fetch without bounds|FETCH HUGESPAN . .|fetch 5: . . ."
  "int32 span, Kavu fetch with bounds|FETCH HUGESPAN 2000 2001|fetch 0: 1 2 ."
)

for row in "${rows[@]}"; do
  IFS='|' read -r what cmds want <<< "$row"
  {
    echo 'set haverdll "./libhaverstub.so"'
    case "$cmds" in
      FETCH*)
        read -r _ series lo hi <<< "$cmds"
        printf 'set obs 3\ngenerate double t = 1999 + _n\ngenerate byte m = 0\n'
        printf 'kavu:\n_check_for_haver_dll()\nkr_numscalar("rc", _haver_load_data("recordsdb", "%s", "x", %s, %s, 10, ., 1, 2))\nend\n' \
          "$series" "$lo" "$hi"
        printf 'capture confirm variable x\n'
        printf 'if _rc generate x = .\n'
        printf 'display "fetch " rc ": " x[1] " " x[2] " " x[3]\n'
        ;;
      *\\n*) printf '%b\n' "$cmds" ;;
      *)
        printf 'capture noisily %s\n' "$cmds"
        printf 'if _rc display "rc " _rc ": " _N " " c(k)\n'
        printf 'else display "rc 0: " _N " " c(k) " " %s[1] " " %s[2] " " time[_N]\n' \
          "$(sed 's/haver use \([A-Z]*\).*/\1/' <<< "$cmds")" "$(sed 's/haver use \([A-Z]*\).*/\1/' <<< "$cmds")"
        ;;
    esac
  } > job.do
  ( ulimit -v $(( idle + 1500000 )); timeout 120 "$korva" -q < job.do > out.txt 2>&1 )
  check "$what (saw: $(grep -E '^(rc|fetch) ' out.txt | tail -1))" grep -qxF "$want" out.txt
done

exit $fail
