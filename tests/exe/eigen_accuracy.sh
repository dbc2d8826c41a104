#!/usr/bin/env bash
# matrix symeigen, matrix svd, matrix eigenvalues and matrix dissimilarity
# agree with numpy and scipy: eigh, svd (sorted values, reconstruction,
# orthogonality), eigvals (as sets) and pdist for the continuous and the
# boolean measures.
source "$(dirname "$0")/lib/common.sh" "$1"
check "the decompositions and dissimilarities agree with numpy and scipy" /usr/bin/python3 "$(dirname "$0")/lib/eigen_accuracy.py" "$korva"
exit $fail
