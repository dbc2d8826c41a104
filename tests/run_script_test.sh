#!/usr/bin/env bash
# Runs one script test: the do-file goes to korva on standard input, in a
# fresh working folder, and what korva prints must equal NAME.log beside it.
# The working folder's path is written WORK in what is compared (messages
# and log headers show absolute paths); a sed script NAME.sed beside the
# test, when there is one, is applied as well (e.g. to dates and times).
set -u
korva=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
dofile=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
expected=${dofile%.do}.log
[ -f "$expected" ] || { echo "missing expected log $expected"; exit 1; }
# Without a fresh folder (a full disk) the test stops: an empty name would
# make it run in, and then remove, the folder it was started in.
tmp=$(mktemp -d) || { echo "script test failed: no temporary folder"; exit 1; }
work=$(cd "$tmp" && pwd -P) || exit 1
trap 'rm -rf "$work"' EXIT
cp "$dofile" "$work/"
srcdir=$(dirname "$dofile")
# Fixtures beside the test (NAME.*) come along.
base=$(basename "${dofile%.do}")
for f in "$srcdir/$base".*; do
  case "$f" in *.do|*.log|*.files|*.expect|*.sed|*.batch|*.setup) ;; *) [ -e "$f" ] && cp -r "$f" "$work/" ;; esac
done
# A fixture folder NAME.files/ is copied into the working folder itself;
# its do-files are kept as NAME.do.in there (so that they are not taken for
# tests) and become NAME.do in the copy.
if [ -d "$srcdir/$base.files" ]; then
  cp -r "$srcdir/$base.files/." "$work/"
  find "$work" -name '*.do.in' | while read -r f; do mv "$f" "${f%.in}"; done
fi
cd "$work"
# A set-up script NAME.setup beside the test is sourced in the working
# folder before korva starts ($srcdir names the test's folder); it may make
# fixtures and export variables for the run.
if [ -f "$srcdir/$base.setup" ]; then
  . "$srcdir/$base.setup" || { echo "script test failed: $base.setup failed"; exit 1; }
fi
# -q: no banner or notes. The settings file and temporary files stay inside
# the test's folder. The C locale makes the default function locale (read
# from the environment at start-up) the same on every machine.
# A marker NAME.batch runs the test in batch mode instead: korva -q -b do
# NAME.do with no input, NAME.log written by the run is what is compared,
# and the exit status must be the number the marker holds (0 when empty);
# nothing may appear on standard output.
if [ -f "$srcdir/$base.batch" ]; then
  LC_ALL=C.UTF-8 HOME="$work" KORVA_TEST=1 KORVA_PREFS="$work/settings" KORVATMP="$work" \
    "$korva" -q -b do "$base.do" < /dev/null > stdout.txt 2> stderr.txt
  rc=$?
  want_rc=$(tr -d ' \n' < "$srcdir/$base.batch")
  if [ "$rc" != "${want_rc:-0}" ]; then
    echo "script test failed: batch run ended with status $rc, expected ${want_rc:-0}"
    [ -s stderr.txt ] && { echo "stderr:"; cat stderr.txt; }
    exit 1
  fi
  [ -f "$base.log" ] || { echo "script test failed: the batch run wrote no $base.log"; exit 1; }
  if [ -s stdout.txt ]; then
    echo "script test failed: the batch run wrote to standard output:"; cat stdout.txt; exit 1
  fi
  mv "$base.log" actual.log
else
  LC_ALL=C.UTF-8 HOME="$work" KORVA_TEST=1 KORVA_PREFS="$work/settings" KORVATMP="$work" \
    "$korva" -q < "$(basename "$dofile")" > actual.log 2> stderr.txt
  rc=$?
fi
filter="$srcdir/$base.sed"
normalise() {  # normalise FILE: the file as it is compared
  if [ -f "$filter" ]; then
    sed -e "s|$work|WORK|g" "$1" | sed -f "$filter"
  else
    sed -e "s|$work|WORK|g" "$1"
  fi
}
normalise actual.log > actual.cmp
if ! diff -u "$expected" actual.cmp; then
  echo "script test failed: output differs from $expected (exit code $rc)"
  [ -s stderr.txt ] && { echo "stderr:"; cat stderr.txt; }
  exit 1
fi
# Files the run must have written: NAME.expect/FILE equals FILE in the
# working folder.
if [ -d "$srcdir/$base.expect" ]; then
  for f in $(cd "$srcdir/$base.expect" && find . -type f); do
    if [ ! -f "$work/$f" ] || ! normalise "$work/$f" | diff -u "$srcdir/$base.expect/$f" -; then
      echo "script test failed: file $f differs from $base.expect/$f"
      exit 1
    fi
  done
fi
# The sanitizer's note that it does not fully follow the separate stacks of
# very deep Kavu calls (makecontext/swapcontext) is not output of the test.
sed -i '/ASan doesn.t fully support makecontext\/swapcontext/d' stderr.txt
grep -q '[^[:space:]]' stderr.txt || : > stderr.txt
if [ -s stderr.txt ]; then
  echo "unexpected output on stderr:"; cat stderr.txt; exit 1
fi
exit 0
