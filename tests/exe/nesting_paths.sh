#!/usr/bin/env bash
# Every path by which a command runs commands shares one bound: a program
# that calls itself, a do-file that runs itself, a class program that calls
# itself, a Kavu function that runs itself through korva() (and _korva()),
# a command run by a Kavu statement, and a mix of programs and Kavu that
# calls itself through both, each stop with a return code at the same
# depth (the innermost command's r(1000), "system limit exceeded"), under
# stack limits of 256 KiB and 8 MiB. The batch run ends with its status,
# never a signal; the next command runs and the data are as before.
source "$(dirname "$0")/lib/common.sh" "$1"

cat > self.do <<'EOF2'
global depth = $depth + 1
do self
EOF2
mkdir clsdir
cat > clsdir/rec.class <<'EOF2'
class rec {
    double n = 0
}
program deeper
    .n = `.n' + 1
    global depth = `.n'
    .deeper
end
EOF2

# name | the lines that start the recursion | the code that ends it (a
# path that counts its depth in $depth is checked against the bound)
cat > paths.txt <<'EOF2'
program|program f\nglobal depth = $depth + 1\nf\nend\ncapture noisily f|1000
do-file|capture noisily do self|1000
class program|global S_ADO "clsdir;BASE"\n.r = .rec.new\ncapture noisily .r.deeper|1000
korva()|kavu: void f() korva("kavu: f()")\ncapture noisily kavu: f()|3598
korva(), counted|kavu: void f() { korva("global depth = \\$depth + 1"); korva("kavu: f()"); }\ncapture noisily kavu: f()|3598
_korva()|kavu: real scalar h() return(_korva("kavu: exit(h())"))\ncapture noisily kavu: exit(h())|1000
program and Kavu|program gk\nglobal depth = $depth + 1\nkavu: korva("gk")\nend\ncapture noisily gk|3598
EOF2

sizes="256 8192"
under_sanitizer && sizes="4096 8192"
depths=""
while IFS='|' read -r name lines code; do
  for kib in $sizes; do
    {
      printf 'set obs 3\ngenerate x = _n\nglobal depth 0\n'
      printf '%b\n' "$lines"
      printf 'display "rc " _rc " depth $depth"\ncount\ndisplay "next " _N " " x[3]\n'
    } > run.do
    rm -f run.log
    (ulimit -s "$kib"; timeout 120 "$korva" -q -b do run.do < /dev/null > /dev/null 2>&1)
    rc=$?
    check "$name, stack $kib KiB: ended with a status, not a signal (got $rc)" test "$rc" -le 1
    check "$name, stack $kib KiB: stopped with r($code)" grep -q "^rc $code depth" run.log
    check "$name, stack $kib KiB: the limit named" grep -q "^system limit exceeded - see manual" run.log
    check "$name, stack $kib KiB: the session went on with its data" grep -qx "next 3 3" run.log
    d=$(sed -n "s/^rc $code depth \([0-9]*\)$/\1/p" run.log)
    case $lines in *depth*)
      check "$name, stack $kib KiB: stopped within the bound (depth ${d:-none})" test -n "$d" -a "${d:-0}" -gt 1 -a "${d:-999}" -le 64 ;;
    esac
    [ "$kib" = 8192 ] && depths="$depths $name=$d"
    [ "$fail" -ne 0 ] && { echo "== $name $kib"; tail -30 run.log; }
  done
done < paths.txt
echo "depths at 8 MiB:$depths"
exit "$fail"
