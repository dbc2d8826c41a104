# Shared set-up of the executable tests, sourced with the korva path as $1:
# a fresh working folder (removed at exit) that is also HOME, the settings
# file and the temporary folder, and `check DESCRIPTION COMMAND...`, which
# records a failure in $fail without stopping the script.
set -u
korva=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export HOME="$work" KORVA_PREFS="$work/settings" KORVATMP="$work"
fail=0
check() {  # check DESCRIPTION CONDITION...
  local what=$1; shift
  if ! "$@"; then echo "FAILED: $what"; fail=1; fi
}
