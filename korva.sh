#!/usr/bin/env bash
# Builds the korva executable if needed (only what it runs: not the tests,
# test plug-ins or benchmarks) and starts it: with no argument the
# interactive session in this terminal; with arguments they go to korva
# (e.g. -b file.do).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
"$here/scripts/setup.sh" "$here/build" --target korva >&2
exec "$here/build/korva" "$@"
