#!/usr/bin/env bash
# Runs one QtTest program of the desktop.
#   run_qt_test.sh offscreen|xvfb|dbus PROGRAM [args]
# offscreen: Qt's offscreen platform, no display needed.
# xvfb: a private X server (skipped, 77, where none starts). The server picks
# its own free display number (-displayfd): xvfb-run -a guesses one, and two
# runs started together can take the same number, the second then failing
# with "Authorization required".
# xvfbwm: the same X server with a window manager (openbox, where it is
# installed), for the tests that send real X events with xdotool.
# dbus: the offscreen platform on a private session bus (dbus-run-session).
# Each run gets its own home folder, settings file, caches and temporary
# folder, so that no test reads or writes the user's preferences or what a
# test beside it left there (a chooser's history, a cache, a file under ~);
# its X server, and with it its clipboard, is its own too.
set -u
mode=$1; shift
work=$(mktemp -d "${TMPDIR:-/tmp}/korva-qt.XXXXXX")
xpid=
trap '[ -n "$xpid" ] && kill "$xpid" 2>/dev/null; rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
export XDG_RUNTIME_DIR="$work/run" KORVA_PREFS="$work/settings" KORVATMP="$work/tmp"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR" "$KORVATMP"
chmod 700 "$XDG_RUNTIME_DIR"
export KORVA_QT_TEST_WORK="$work"
case $mode in
  offscreen)
    QT_QPA_PLATFORM=offscreen "$@" ;;
  dbus)
    command -v dbus-run-session >/dev/null || { echo "dbus-run-session not found"; exit 77; }
    QT_QPA_PLATFORM=offscreen dbus-run-session -- "$@" ;;
  xvfb|xvfbwm)
    command -v Xvfb >/dev/null || { echo "Xvfb not found"; exit 77; }
    if [ "$mode" = xvfbwm ]; then
      command -v xdotool >/dev/null || { echo "xdotool not found"; exit 77; }
    fi
    Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
    xpid=$!
    # The server writes its display number once it accepts clients; a
    # loaded machine may take many seconds to start it.
    for _ in $(seq 1200); do
      [ -s "$work/display" ] && break
      kill -0 "$xpid" 2>/dev/null || break
      sleep 0.1
    done
    if [ ! -s "$work/display" ]; then
      cat "$work/xvfb.log"; echo "Xvfb did not start"; exit 77
    fi
    display=":$(head -n 1 "$work/display")"
    if [ "$mode" = xvfbwm ] && command -v openbox >/dev/null; then
      wmpid=
      trap '[ -n "$wmpid" ] && kill "$wmpid" 2>/dev/null; [ -n "$xpid" ] && kill "$xpid" 2>/dev/null; rm -rf "$work"' EXIT
      # The manager owns the screen once it has set its check window. A
      # loaded machine may take many seconds to start it: the wait ends on
      # that condition, and a test never runs without the manager it was
      # started for. A manager that could not open the display (seen on a
      # loaded machine) is started again, 20 times at the most.
      wm_up=
      starts=0
      for _ in $(seq 1200); do
        if [ -z "$wmpid" ] || ! kill -0 "$wmpid" 2>/dev/null; then
          [ "$starts" -ge 20 ] && break
          DISPLAY=$display openbox --config-file /dev/null >>"$work/wm.log" 2>&1 &
          wmpid=$!
          starts=$((starts + 1))
        fi
        if DISPLAY=$display xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; then
          wm_up=1
          break
        fi
        sleep 0.1
      done
      if [ -z "$wm_up" ]; then
        cat "$work/wm.log"; echo "the window manager did not start"; exit 1
      fi
    fi
    DISPLAY=$display QT_QPA_PLATFORM=xcb "$@" ;;
  *) echo "unknown mode $mode"; exit 2 ;;
esac
