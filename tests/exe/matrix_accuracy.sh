#!/usr/bin/env bash
# inv(), invsym(), cholesky(), det(), products and corr() agree with numpy
# on random, near-singular and Hilbert(8) inputs within tolerances scaled by
# the condition number.
source "$(dirname "$0")/lib/common.sh" "$1"
check "the matrix functions agree with numpy" /usr/bin/python3 "$(dirname "$0")/lib/matrix_accuracy.py" "$korva"
exit $fail
