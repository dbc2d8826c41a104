#!/usr/bin/env bash
# korva-gui on its own X server under a window manager: a command typed in
# the Command window ends while the main window is minimised. At the prompt
# the window's title then says that the program needs the user's attention
# and the window manager marks the window as asking for it; once the user
# restores the window and types, the line runs whole and the title is the
# normal one again. Skipped (77) without the desktop program, Xvfb,
# openbox, xdotool or xprop.
lib=$(cd "$(dirname "$0")/lib" && pwd)
source "$lib/common.sh" "$1"
gui=$(cd "$(dirname "$korva")" && pwd)/korva-gui
[ -x "$gui" ] || { echo "no korva-gui beside $korva"; exit 77; }
for tool in Xvfb openbox xdotool xprop; do
  command -v "$tool" > /dev/null || { echo "$tool not found"; exit 77; }
done

xpid= wmpid= gpid=
# Each process started here ends (and is waited for) before the folder goes.
trap 'for p in $gpid $wmpid $xpid; do kill "$p" 2> /dev/null; wait "$p" 2> /dev/null; done; rm -rf "$work"' EXIT
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3> display.txt 2> xvfb.log &
xpid=$!
for _ in $(seq 600); do [ -s display.txt ] && break; sleep 0.1; done
[ -s display.txt ] || { echo "Xvfb did not start"; exit 77; }
export DISPLAY=":$(head -n 1 display.txt)"
openbox --config-file /dev/null > wm.log 2>&1 &
wmpid=$!
for _ in $(seq 600); do xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q "window id" && break; sleep 0.1; done

mkdir -p gui_home
HOME=$work/gui_home QT_QPA_PLATFORM=xcb "$gui" > gui.out 2>&1 &
gpid=$!
win=
for _ in $(seq 600); do
  win=$(xdotool search --onlyvisible --pid "$gpid" --name "Korva" 2> /dev/null | head -n 1)
  [ -n "$win" ] && break
  sleep 0.1
done
[ -n "$win" ] || { echo "FAILED: the main window did not come up"; cat gui.out; exit 1; }

# wait_for PROPERTY PATTERN: until xprop shows the main window's property
# matching the pattern (20 s at the most); 0 when it did.
wait_for() {
  for _ in $(seq 200); do
    xprop -id "$win" "$1" 2> /dev/null | grep -qE "$2" && return 0
    sleep 0.1
  done
  return 1
}
# typed TEXT: the text typed into the focused Command window, and Return.
typed() {
  xdotool windowactivate --sync "$win" > /dev/null 2>&1
  xdotool type --delay 20 "$1"
  xdotool key Return
}

normal=$(xprop -id "$win" _NET_WM_NAME)
typed "log using typed.txt, text replace"
for _ in $(seq 100); do [ -f typed.txt ] && break; sleep 0.1; done
# The command is still running when the window goes down.
typed "sleep 4000"
xdotool windowminimize "$win"
check "the window manager minimised the window" wait_for WM_STATE "Iconic"
check "the title asks for attention at the prompt" wait_for _NET_WM_NAME "needs your attention"
check "the window manager marks the window" wait_for _NET_WM_STATE "_NET_WM_STATE_DEMANDS_ATTENTION"
# The user comes back and types: the line runs whole, the title is normal.
typed "display 40+2"
typed "log close"
for _ in $(seq 100); do grep -qx "42" typed.txt 2> /dev/null && break; sleep 0.1; done
check "the line typed after coming back ran" bash -c 'grep -qx ". display 40+2" typed.txt && grep -qx "42" typed.txt'
check "the title is the normal one again" wait_for _NET_WM_NAME "^$(printf '%s' "$normal" | sed 's/[][\.*^$()+?{}|]/\\&/g')\$"
[ "$fail" -ne 0 ] && { xprop -id "$win" _NET_WM_NAME _NET_WM_STATE WM_STATE; cat typed.txt; cat gui.out; }
exit $fail
