#!/usr/bin/env bash
# The reference values kept beside the tests are still what numpy and scipy
# give: every tests/ref/*.py script recomputes its values and compares them
# with the kept ones (--check).
source "$(dirname "$0")/lib/common.sh" "$1"
ref=$(cd "$(dirname "$0")/../ref" && pwd)
# The second derivatives' reference takes minutes of quadrature: it runs as a
# test of its own (ref_values_slow.sh), beside this one.
for script in "$ref"/[!_]*.py; do
  [ "$(basename "$script")" = kbi_mvnd2_ref.py ] && continue
  check "reference values of $(basename "$script")" /usr/bin/python3 "$script" --check
done
exit $fail
