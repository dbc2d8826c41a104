#!/usr/bin/env bash
# update all end to end in a fake installation whose program file is this
# korva: the restart of the user's instance with -OnUpdateRestart, the
# swap of the program file while another process runs the old one, the
# refusals before anything is written (a renamed program 2101, another
# running copy 2102), a checksum that does not match (the old program stays),
# a documentation file another process holds locked (608), the order of the
# installations and their locks, and the restarted instance refusing any
# command but the update it was handed.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib/common.sh" "$1"
py=/usr/bin/python3
bg=()
trap 'for p in "${bg[@]}"; do kill "$p" 2>/dev/null; done; rm -rf "$work"' EXIT

mkdir -p inst/ado/base && touch inst/iskorva.150 && printf '03 Feb 2020\n' > inst/ado/base/update
link_korva() { rm -f inst/korva; ln "$korva" inst/korva 2>/dev/null || cp "$korva" inst/korva; }
link_korva
export KORVA_HOME="$work/inst"
zipit() {  # zipit ARCHIVE NAME=FILE...: an archive of those files under those names
  "$py" - "$@" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    for m in sys.argv[2:]:
        name, path = m.split("=", 1)
        z.write(path, name)
PY
}
# site NAME: an update for every component at 10 Mar 2020; the new program
# is a script that tells it is the new one.
site() {
  local u=$1/upd
  mkdir -p $u/ado $u/docs $u/utilities/linux64 $u/linux64_vx
  printf '1510 upd/\n' > $1/korva.upd
  for d in ado docs utilities/linux64 linux64_vx; do printf '10 Mar 2020\n' > $u/$d/update; done
  printf '10Mar2020 n.ado n.ado\n' > $u/ado/contents
  printf 'program n\nend\n' > $u/ado/n.ado
  printf '10Mar2020 manual.txt manual.txt\n' > $u/docs/contents
  printf 'manual\n' > $u/docs/manual.txt
  printf '10Mar2020 tool.txt tool.txt\n' > $u/utilities/linux64/contents
  printf 'tool\n' > $u/utilities/linux64/tool.txt
  printf '#!/bin/sh\necho "new korva $*"\n' > bin.tmp
  zipit $u/linux64_vx/korva.zip korva.bin=bin.tmp
  set -- $(cksum < bin.tmp)
  printf '1 %s %s\n' "$2" "$1" > $u/linux64_vx/korva.bin.sum
}
site s1
S=$work/s1
wait_for() {  # wait_for FILE TEXT: up to 30 s for TEXT to appear in FILE
  for _ in $(seq 300); do grep -qF -- "$2" "$1" 2>/dev/null && return 0; sleep 0.1; done
  return 1
}

# --- refusals before anything is written ---------------------------------------------
mv inst/korva inst/korva2
printf 'update all, from(%s) silent\n' "$S" | inst/korva2 -q > renamed.out 2>&1
check "2101: renamed program" grep -q 'The current executable is "korva2", however it should be "korva"' renamed.out
check "2101: code" grep -qx "r(2101);" renamed.out
mv inst/korva2 inst/korva
mkfifo other.in
inst/korva -q < other.in > other.out 2>&1 &
bg+=($!)
exec 7> other.in
sleep 0.5
printf 'update all, from(%s) silent\n' "$S" | inst/korva -q > running.out 2>&1
check "2102: another copy runs" grep -q 'Another running instance of "korva" has been detected' running.out
check "2102: code" grep -qx "r(2102);" running.out
check "refusals: nothing downloaded" test ! -e inst/.tmp
check "refusals: program untouched" test inst/korva -ef "$korva"

# --- the restart and the swap while the other copy keeps running --------------------
# The site checked last travels with the rebuilt command.
printf 'update query, from(%s)\nupdate all, exit nobincheck\n' "$S" | inst/korva -q > user.out 2>&1
check "restart: the user's instance ends" grep -qx ". exit, clear" user.out
check "restart: the restarted instance finished" wait_for user.out "The update has completed."
check "restart: the rebuilt command" grep -qF ". update all, nobincheck exit from(\"$S\")" user.out
sleep 1
check "restart: all installed" grep -qx "All files were successfully installed." user.out
check "restart: new program in place" bash -c "'$work/inst/korva' x | grep -qx 'new korva x'"
check "restart: the old program kept as korva_old" test inst/korva_old -ef "$korva"
check "restart: nothing left beside it" bash -c "! ls -a '$work/inst' | grep -q '^\.korva-'"
check "restart: components installed" \
  test -f inst/ado/base/n/n.ado -a -f inst/docs/manual.txt -a -f inst/utilities/tool.txt
check "restart: levels recorded" grep -qx "10 Mar 2020" inst/utilities/update
check "restart: temporary area gone" test ! -e inst/.tmp
check "restart: no lock left" bash -c "! find '$work/inst' -name locked | grep -q ."
printf 'display 6*7\nexit\n' >&7
exec 7>&-
wait "${bg[0]}"
check "swap: the running copy went on working" grep -qx "42" other.out

# --- the restarted instance run directly: order, locks, checksums, locked files ----
reset_inst() {
  rm -rf inst/ado/base/* inst/docs inst/utilities inst/.tmp inst/korva_old inst/korva_old2
  printf '03 Feb 2020\n' > inst/ado/base/update
  link_korva
}
restarted() {  # restarted NAME COMMAND: the restarted instance's run into NAME.out
  inst/korva -q -OnUpdateRestart "$2" < /dev/null > "$1.out" 2>&1
}
reset_inst
mkdir -p inst/utilities && printf 'locked' > inst/utilities/locked
restarted lock "update all, nobincheck exit from(\"$S\")"
check "lock: a held lock stops the utilities (689)" grep -qx "r(689);" lock.out
check "lock: the lock file left as it was" grep -qx locked inst/utilities/locked
check "lock: nothing later downloaded" test ! -e inst/.tmp/docs -a ! -e inst/.tmp/ado
rm inst/utilities/locked
# The utilities' .old folder cannot be made: the program, installed first,
# stays; documentation and ado files keep their level.
printf 'in the way' > inst/utilities/.old
restarted order "update all, detail nobincheck exit from(\"$S\")"
check "order: the utilities fail" grep -qx "r(603);" order.out
check "order: the program installed before them" bash -c "'$work/inst/korva' | grep -q 'new korva'"
check "order: documentation and ado files not installed" test ! -e inst/docs/manual.txt -a ! -e inst/ado/base/n/n.ado
check "order: no lock left" bash -c "! find '$work/inst' -name locked | grep -q ."
rm inst/utilities/.old
link_korva
restarted order2 "update all, detail nobincheck exit from(\"$S\")"
grep '^installing\|^All files' order2.out > order2.cmp
printf '%s\n' "installing executable files" "installing utility files" "installing documentation files" \
  "installing ado files" "All files were successfully installed." > order2.want
check "order: the rest installed in order" diff -u order2.want order2.cmp
check "order: downloads reused" grep -qx "utility files previously downloaded" order2.out

reset_inst
printf 'set checksum on, permanently\n' | "$korva" -q > /dev/null 2>&1
printf '1 5 12345\n' > s1/upd/linux64_vx/korva.bin.sum
restarted sum "update all, nobincheck exit justme from(\"$S\")"
check "checksum: mismatch reported" grep -q "checksums do not" sum.out
check "checksum: could not copy" grep -qx "Could not copy korva.bin to korva" sum.out
check "checksum: 695" grep -qx "r(695);" sum.out
check "checksum: the old program untouched" test inst/korva -ef "$korva"
check "checksum: no new file left beside it" bash -c "! ls -a '$work/inst' | grep -q '^\.korva-'"
printf 'set checksum off, permanently\n' | "$korva" -q > /dev/null 2>&1
restarted justme "update all, detail nobincheck exit justme from(\"$S\")"
check "justme: one program file" grep -qx "executable file previously downloaded" justme.out

reset_inst
mkdir -p inst/docs && printf 'old manual\n' > inst/docs/manual.txt
"$py" -c 'import fcntl, sys, time
f = open(sys.argv[1], "r+"); fcntl.lockf(f, fcntl.LOCK_EX)
open(sys.argv[2], "w").close(); time.sleep(60)' inst/docs/manual.txt held &
bg+=($!)
for _ in $(seq 100); do [ -e held ] && break; sleep 0.1; done
restarted locked "update all, nobincheck exit from(\"$S\")"
check "608: the locked file named" grep -q "manual.txt is locked." locked.out
check "608: code" grep -qx "r(608);" locked.out
check "608: the file not replaced" grep -qx "old manual" inst/docs/manual.txt
kill "${bg[1]}" 2>/dev/null

# --- a kept copy that cannot be moved aside: nothing swapped, nothing renamed ---------
reset_inst
mkdir -p inst/korva_old2/kept && printf 'old\n' > inst/korva_old
printf 'set debug on\nset update_oride on\nupdate executable, from(%s) justme\n' "$S" | inst/korva -q > blocked.out 2>&1
check "blocked: could not move" grep -qx "Could not move korva_old to korva_old2" blocked.out
check "blocked: 695" grep -qx "r(695);" blocked.out
check "blocked: the program untouched" test inst/korva -ef "$korva"
check "blocked: the folder in the way kept its name and content" test -d inst/korva_old2/kept
check "blocked: nothing left under another name" bash -c "! ls -a '$work/inst' | grep -q 'KRU\|^\.korva-'"
rm -rf inst/korva_old2 inst/korva_old

# --- update executable: the swap, the notice, and the new program started at the end ---
reset_inst
printf 'set debug on\nset update_oride on\nupdate executable, from(%s) justme\n' "$S" | inst/korva -q > exe.out 2>&1
check "update executable: installed" grep -qx "executable files successfully installed." exe.out
check "update executable: the notice" grep -qx "The update has been installed." exe.out
check "update executable: the new program started" wait_for exe.out "new korva"
check "update executable: the old one kept" test inst/korva_old -ef "$korva"

# --- the restarted instance runs only the update it was handed ------------------------
reset_inst
for cmd in 'display "ran"' 'update all, detail"; display "ran' 'update all, from("/x") ; display "ran"'; do
  inst/korva -q -OnUpdateRestart "$cmd" < /dev/null > refused.out 2>&1
  check "refused: $cmd" bash -c "! grep -q ran '$work/refused.out' && grep -q 'is not an update' '$work/refused.out'"
done
[ $fail = 0 ] || for f in renamed running user lock order order2 sum justme locked blocked exe; do echo "--- $f"; cat $f.out; done
exit $fail
