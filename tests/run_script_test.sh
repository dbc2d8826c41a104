#!/usr/bin/env bash
# Runs one script test: the do-file goes to korva on standard input, in a
# fresh working folder, and what korva prints must equal NAME.log beside it.
set -u
korva=$1
dofile=$2
expected=${dofile%.do}.log
[ -f "$expected" ] || { echo "missing expected log $expected"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$dofile" "$work/"
srcdir=$(dirname "$dofile")
# Fixtures beside the test (NAME.*) come along.
base=$(basename "${dofile%.do}")
for f in "$srcdir/$base".*; do
  case "$f" in *.do|*.log) ;; *) [ -e "$f" ] && cp -r "$f" "$work/" ;; esac
done
cd "$work"
# -q: no banner or notes. The settings file and temporary files stay inside
# the test's folder.
HOME="$work" KORVA_TEST=1 KORVA_PREFS="$work/settings" KORVATMP="$work" \
  "$korva" -q < "$(basename "$dofile")" > actual.log 2> stderr.txt
rc=$?
if ! diff -u "$expected" actual.log; then
  echo "script test failed: output differs from $expected (exit code $rc)"
  [ -s stderr.txt ] && { echo "stderr:"; cat stderr.txt; }
  exit 1
fi
if [ -s stderr.txt ]; then
  echo "unexpected output on stderr:"; cat stderr.txt; exit 1
fi
exit 0
