#!/usr/bin/python3
"""Reference coefficients of the natural cubic spline for the version-7
series unit test (tests/unit/graphics/legacy/spline_ref.inc). The second
derivatives at the knots solve the full (dense) interpolation system with
numpy.linalg.solve, the end conditions being a zero second derivative at
the first and last knot; b, c, d follow from them as the polynomial pieces
y_i + b t + c t^2 + d t^3 on each interval.

    spline_ref.py            rewrite the kept values
    spline_ref.py --check    exit 1 when the kept values differ
"""
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)
from _keep import keep  # noqa: E402

INC = os.path.join(HERE, "..", "unit", "graphics", "legacy", "spline_ref.inc")


def natural(x, y):
    n = len(x)
    h = np.diff(x)
    # Unknowns: the second derivatives M_0 .. M_{n-1}.
    A = np.zeros((n, n))
    r = np.zeros(n)
    A[0, 0] = 1
    A[n - 1, n - 1] = 1
    for i in range(1, n - 1):
        A[i, i - 1] = h[i - 1]
        A[i, i] = 2 * (h[i - 1] + h[i])
        A[i, i + 1] = h[i]
        r[i] = 6 * ((y[i + 1] - y[i]) / h[i] - (y[i] - y[i - 1]) / h[i - 1])
    M = np.linalg.solve(A, r)
    b = np.zeros(n)
    c = M / 2
    d = np.zeros(n)
    for i in range(n - 1):
        b[i] = (y[i + 1] - y[i]) / h[i] - h[i] * (2 * M[i] + M[i + 1]) / 6
        d[i] = (M[i + 1] - M[i]) / (6 * h[i])
    return b, c, d


def fmt(v):
    return "{" + ", ".join(repr(float(a)) for a in v) + "}"


def build():
    rng = np.random.default_rng(20261228)
    lines = ["// Written by tests/ref/spline_ref.py: knots x, y, then b, c, d of each interval."]
    for case in range(12):
        n = int(rng.integers(2, 15))
        x = np.cumsum(rng.uniform(0.2, 3.0, n))
        y = rng.normal(0, 5, n)
        b, c, d = natural(x, y)
        lines.append("{%s, %s, %s, %s, %s}," % (fmt(x), fmt(y), fmt(b[:-1]), fmt(c[:-1]), fmt(d[:-1])))
    return "\n".join(lines) + "\n"


if __name__ == "__main__":
    sys.exit(keep(INC, build(), "the reference spline coefficients"))
