#!/usr/bin/env bash
# The reference values of the multivariate normal second derivatives are
# still what the quadrature gives (their script recomputes and compares them,
# --check); it takes minutes, so it runs beside the other reference checks.
source "$(dirname "$0")/lib/common.sh" "$1"
ref=$(cd "$(dirname "$0")/../ref" && pwd)
check "reference values of kbi_mvnd2_ref.py" /usr/bin/python3 "$ref/kbi_mvnd2_ref.py" --check
exit $fail
