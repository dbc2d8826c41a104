#!/usr/bin/env bash
# The reference values kept beside the tests are still what numpy and scipy
# give: every tests/ref/*.py script recomputes its values and compares them
# with the kept ones (--check).
source "$(dirname "$0")/lib/common.sh" "$1"
ref=$(cd "$(dirname "$0")/../ref" && pwd)
for script in "$ref"/[!_]*.py; do
  check "reference values of $(basename "$script")" /usr/bin/python3 "$script" --check
done
exit $fail
