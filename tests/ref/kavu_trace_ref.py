#!/usr/bin/python3
"""Reference values of Kavu's trace_ABBAV(), trace_AVBV(), _DMD_PDmean_u()
and _DMD_GETvarsb_u() for tests/unit/kavu/builtins/matutil/kbi_trace_test.cpp, computed by
numpy from their definitions: trace(diag(v) (BA)'(BA)), 2 sum over i < j of
A[j,i] B[j,i] v_i v_j, the within-panel means of the rows with a nonzero
weight subtracted from those rows, and the columns of X times the bin
indicators of x against the cut points (np.digitize). Each case is the Kavu
statements, the global to read and its expected elements.

    kavu_trace_ref.py            rewrite the kept values
    kavu_trace_ref.py --check    exit 1 when the kept values differ
"""
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)
from _keep import keep  # noqa: E402

OUT = os.path.join(HERE, "..", "unit", "kavu", "builtins", "matutil", "kbi_trace_ref.inc")


def kmat(a):
    a = np.atleast_2d(np.asarray(a, dtype=float))
    return "(" + " \\ ".join(", ".join(repr(float(x)) for x in r) for r in a) + ")"


def cases():
    rng = np.random.default_rng(84)
    out = []
    for n in (1, 3, 6):
        A, B = rng.normal(size=(n, n)), rng.normal(size=(n, n))
        v = rng.uniform(0.5, 2, size=(n, 1))
        BA = B @ A
        abbav = np.trace(np.diagflat(v) @ BA.T @ BA)
        avbv = 2 * sum(A[j, i] * B[j, i] * v[i, 0] * v[j, 0] for i in range(n) for j in range(i + 1, n))
        setup = ["trA = %s" % kmat(A), "trB = %s" % kmat(B), "trv = %s" % kmat(v)]
        out.append(("abbav_%d" % n, setup + ["trR = trace_ABBAV(trA, trB, trv)"], "trR", [abbav]))
        out.append(("avbv_%d" % n, setup + ["trR = trace_AVBV(trA, trB, trv)"], "trR", [avbv]))

    # Three panels over 9 rows, weights with zeros (a NaN-free sample).
    X = rng.normal(size=(9, 2))
    w = np.array([1, 0, 2, 1, 1, 0, 3, 1, 0.5])
    P = np.array([[1, 3, 7], [4, 6, 0], [7, 9, 1]])
    Y = X.copy()
    for first, last in P[:, :2]:
        rows = [r for r in range(first - 1, last) if w[r] != 0]
        m = X[rows].mean(axis=0)
        Y[rows] -= m
    out.append(("pdmean", ["trX = %s" % kmat(X), "trm = J(1, 2, 9)",
                           "_DMD_PDmean_u(%s, trX, %s, trm)" % (kmat(P), kmat(w.reshape(-1, 1)))],
                "trX", list(Y.ravel())))
    out.append(("pdmean_m", [], "trm", list(m)))

    X = rng.normal(size=(7, 2))
    x = np.array([-1.0, 0.0, 0.5, 2.0, 2.5, 7.0, 3.0])
    q = np.array([0.0, 2.0, 3.0])
    s, d = len(q), X.shape[1]
    Z = np.full((7, (s + 1) * d + 1), 9.0)
    bins = np.digitize(x, q, right=True)  # 0 for x <= q[0], s above the last
    for i in range(7):
        Z[i, : (s + 1) * d] = 0
        Z[i, bins[i] * d:(bins[i] + 1) * d] = X[i]
    out.append(("getvarsb", ["trX = %s" % kmat(X), "trZ = J(7, %d, 9)" % Z.shape[1],
                             "_DMD_GETvarsb_u(trX, %s, %s, trZ)" % (kmat(x), kmat(q))], "trZ", list(Z.ravel())))
    return out


def generate():
    lines = ["// Written by tests/ref/kavu_trace_ref.py (numpy); do not edit.\n", "const TrCase tr_ref_cases[] = {\n"]
    for name, stmts, g, vals in cases():
        lines.append('    {"%s", {%s}, "%s", {%s}},\n' % (
            name, ", ".join('"%s"' % s.replace("\\", "\\\\") for s in stmts), g,
            ", ".join(repr(float(v)) for v in vals)))
    lines.append("};\n")
    return "".join(lines)


if __name__ == "__main__":
    sys.exit(keep(OUT, generate(), "numpy's traces and panel kernels"))
