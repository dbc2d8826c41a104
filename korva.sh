#!/usr/bin/env bash
# Builds the korva executable if needed (only what it runs: not the tests,
# test plug-ins or benchmarks) and starts it: with no argument the
# interactive session in this terminal; with arguments they go to korva
# (e.g. -b file.do). With --gui first, builds and starts the desktop
# program korva-gui instead, handing it the arguments that follow.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
if [ "${1:-}" = "--gui" ]; then
  shift
  "$here/scripts/setup.sh" "$here/build" --target korva-gui >&2
  exec "$here/build/korva-gui" "$@"
fi
"$here/scripts/setup.sh" "$here/build" --target korva >&2
exec "$here/build/korva" "$@"
