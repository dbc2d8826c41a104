#!/usr/bin/python3
"""Reference values of Kavu's matrix operators for
tests/unit/kavu/vm/kv_arith_test.cpp, computed by numpy: matrix products (real
and complex), Kronecker products and symmetric inverses. Each case is
written as the Kavu expression of its operands and the expected result
(row-major; complex results as real then imaginary parts).

    kavu_ops_ref.py            rewrite the kept values
    kavu_ops_ref.py --check    exit 1 when the kept values differ
"""
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)
from _keep import keep  # noqa: E402

OUT = os.path.join(HERE, "..", "unit", "kavu", "vm", "kv_ops_ref.inc")


def grid(r, c, f):
    return np.array([[f(i, j) for j in range(c)] for i in range(r)], dtype=float)


def kavu_text(m):
    """A Kavu literal of a real or complex matrix."""
    rows = []
    for row in m:
        cells = []
        for x in row:
            if np.iscomplexobj(m):
                im = float(x.imag)
                cells.append("(%r%s%ri)" % (float(x.real), "-" if im < 0 else "+", abs(im)))
            else:
                cells.append("%r" % float(x))
        rows.append(", ".join(cells))
    return "(" + " \\\\ ".join(rows) + ")"


def values(m):
    flat = np.asarray(m).reshape(-1)
    if np.iscomplexobj(m):
        parts = [float(x.real) for x in flat] + [float(x.imag) for x in flat]
    else:
        parts = [float(x) for x in flat]
    return ", ".join("%r" % x for x in parts)


def case(expr, result):
    r, c = result.shape
    return '    {"%s", %d, %d, %d, {%s}},\n' % (expr, r, c, 1 if np.iscomplexobj(result) else 0, values(result))


def generate():
    A = grid(4, 3, lambda i, j: (i + 1) * 0.75 - (j + 2) ** 1.5 / 3)
    B = grid(3, 5, lambda i, j: np.sin(i + 2 * j) * 4)
    Z = grid(3, 2, lambda i, j: i - j * 1.25) + 1j * grid(3, 2, lambda i, j: 0.5 * i * j - 1)
    W = grid(2, 3, lambda i, j: np.cos(i * 3 + j) * 2)
    K1 = grid(2, 2, lambda i, j: i * 2 + j + 1.5)
    K2 = grid(2, 3, lambda i, j: (j - i) * 0.5)
    KZ = np.array([[1 + 2j, -0.5j]])
    S = grid(4, 4, lambda i, j: 1.0 / (i + j + 1)) + 0.5 * np.eye(4)
    out = "// Written by tests/ref/kavu_ops_ref.py (numpy); do not edit.\n"
    out += case("%s * %s" % (kavu_text(A), kavu_text(B)), A @ B)
    out += case("%s * %s" % (kavu_text(B.T), kavu_text(A.T)), B.T @ A.T)
    out += case("%s * %s" % (kavu_text(Z), kavu_text(W)), Z @ W)
    out += case("%s * %s" % (kavu_text(W), kavu_text(Z)), W @ Z)
    out += case("%s # %s" % (kavu_text(K1), kavu_text(K2)), np.kron(K1, K2))
    out += case("%s # %s" % (kavu_text(KZ), kavu_text(K1)), np.kron(KZ, K1))
    out += case("invsym(%s)" % kavu_text(S), np.linalg.inv(S))
    out += case("invsym((4, 2 \\\\ 2, 3))", np.linalg.inv(np.array([[4.0, 2], [2, 3]])))
    return out


if __name__ == "__main__":
    sys.exit(keep(OUT, generate(), "numpy's matrix products and inverses"))
