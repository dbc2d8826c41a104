#!/usr/bin/env bash
# Runs one QtTest program of the desktop.
#   run_qt_test.sh offscreen|xvfb|dbus PROGRAM [args]
# offscreen: Qt's offscreen platform, no display needed.
# xvfb: a private X server through xvfb-run (skipped, 77, where none starts).
# dbus: the offscreen platform on a private session bus (dbus-run-session).
# Each run gets its own settings file and temporary folder, so that no test
# reads or writes the user's preferences.
set -u
mode=$1; shift
work=$(mktemp -d "${TMPDIR:-/tmp}/korva-qt.XXXXXX")
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/run"
export KORVA_PREFS="$work/settings" KORVATMP="$work/tmp"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR" "$KORVATMP"
chmod 700 "$XDG_RUNTIME_DIR"
export KORVA_QT_TEST_WORK="$work"
case $mode in
  offscreen)
    QT_QPA_PLATFORM=offscreen "$@" ;;
  dbus)
    command -v dbus-run-session >/dev/null || { echo "dbus-run-session not found"; exit 77; }
    QT_QPA_PLATFORM=offscreen dbus-run-session -- "$@" ;;
  xvfb)
    command -v xvfb-run >/dev/null || { echo "xvfb-run not found"; exit 77; }
    QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1600x1000x24" "$@" ;;
  *) echo "unknown mode $mode"; exit 2 ;;
esac
