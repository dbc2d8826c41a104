#!/usr/bin/env bash
# Builds Korva if needed and starts it: with no argument the interactive
# session in this terminal; with arguments they go to korva (e.g. -b file.do).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
"$here/scripts/setup.sh" "$here/build" >&2
exec "$here/build/korva" "$@"
