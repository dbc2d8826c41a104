#!/usr/bin/env bash
# The nesting bounds hold on a small stack too: 1,000 nested blocks, an
# expression 2,400 levels deep and a match 20,000 levels deep, run in batch
# mode under stack limits of 256 KiB to 8 MiB, either run or are refused
# with their messages (blocks: "too little stack is left", expressions:
# "expression too long", the matcher: "match too complex" and no match), and
# the run ends with its status, never with a signal. The desktop runs its kernel on the main
# thread too, whose stack is this limit.
source "$(dirname "$0")/lib/common.sh" "$1"

python3 -c "
n = 1000
open('blocks.do', 'w').write('if 1 {\n' * n + 'display \"reached\"\n' + '}\n' * n)
open('expr.do', 'w').write('display ' + '-' * 2398 + '1\n')
open('match.do', 'w').write('display \"match \" regexm(20000*\"a\", \"^(a)*\$\")\n')
"
# The sanitizer build needs room of its own below the kernel's frames.
sizes="256 384 512 1024 8192"
under_sanitizer && sizes="2048 4096 8192"
for kib in $sizes; do
  for f in blocks expr match; do
    rm -f "$f.log"
    (ulimit -s "$kib"; "$korva" -q -b do "$f.do" < /dev/null > /dev/null 2>&1)
    rc=$?
    check "$f under a stack of $kib KiB: ended with a status, not a signal (got $rc)" test "$rc" -le 1
    case $f in
      blocks) check "$f, $kib KiB: ran or refused" bash -c \
        'grep -qx reached blocks.log || grep -q "blocks nested too deeply: too little stack is left" blocks.log' ;;
      expr) check "$f, $kib KiB: ran or refused" bash -c 'grep -qx 1 expr.log || grep -qx "expression too long" expr.log' ;;
      match) check "$f, $kib KiB: refused" bash -c \
        'grep -qx "match regexp: match too complex" match.log && grep -qx 0 match.log' ;;
    esac
  done
done

# The desktop's batch mode, which runs the same kernel on its main thread:
# 30,000 nested blocks are refused, the run ends with status 1.
gui="$(dirname "$korva")/korva-gui"
if [ -x "$gui" ]; then
  python3 -c "
n = 30000
open('deep.do', 'w').write('if 1 {\n' * n + 'display \"reached\"\n' + '}\n' * n)
"
  env -u DISPLAY "$gui" -q -b do deep.do < /dev/null > /dev/null 2>&1
  rc=$?
  check "korva-gui, 30,000 nested blocks: status 1 (got $rc)" test "$rc" -eq 1
  check "korva-gui, 30,000 nested blocks: refused" grep -q "blocks nested too deeply: at most 1000" deep.log
  check "korva-gui, 30,000 nested blocks: nothing ran" bash -c '! grep -qx reached deep.log'
fi
exit $fail
