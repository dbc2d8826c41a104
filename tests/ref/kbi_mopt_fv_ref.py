"""Reference values of the optimiser's Hessian blocks and score sums over
factor-variable designs (tests/scripts/kavu/mopt_fv.inc): a small dataset
with missing values, and sum_t w_t d_t x1_t' x2_t formed with numpy over
indicator matrices built here, for the designs i.group, c.x#i.group,
i.a#i.b and the plain variables x z. Base levels are columns of zeros
(i.group: level 1; i.a#i.b: the cell a = 1, b = 1); c.x#i.group
has one slope column per group. Observations whose design values are
missing in either design, or whose weighted d is 0, are left out (the
sums' skip flag). Run with --check to compare with the kept file."""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(__file__))
from _keep import keep  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "scripts", "kavu", "mopt_fv.inc")


def kmat(name, a):
    a = np.atleast_2d(np.asarray(a, dtype=float))
    rows = [", ".join(repr(float(x)) for x in r) for r in a]
    return "kavu: %s = (%s)\n" % (name, " \\ ".join(rows))


def cell(v):
    return "." if np.isnan(v) else repr(float(v))


def main():
    rng = np.random.RandomState(86)
    n = 18
    group = np.array([1 + i % 3 for i in range(n)], dtype=float)
    a = np.array([1 + (i // 3) % 2 for i in range(n)], dtype=float)
    b = np.array([1 + (i * 7 // 5) % 3 for i in range(n)], dtype=float)
    x = np.round(rng.normal(size=n), 3)
    z = np.round(rng.normal(size=n), 3)
    w = rng.randint(1, 4, size=n).astype(float)
    d = np.round(rng.uniform(-2, 2, size=n), 3)
    group[4] = np.nan
    x[8] = np.nan
    a[13] = np.nan
    # d0: d with zeros where some design value is missing.
    d0 = d.copy()
    d0[[4, 8, 13]] = 0

    def dummies(v, levels, base):
        m = np.column_stack([(v == lv).astype(float) for lv in levels])
        m[:, [i for i, lv in enumerate(levels) if lv in base]] = 0
        m[np.isnan(v)] = np.nan
        return m

    G = dummies(group, [1, 2, 3], [1])
    XG = dummies(group, [1, 2, 3], []) * x[:, None]
    AB = np.column_stack([((a == i) & (b == j)).astype(float) * (i != 1 or j != 1)
                          for i in (1, 2) for j in (1, 2, 3)])
    AB[np.isnan(a) | np.isnan(b)] = np.nan
    P = np.column_stack([x, z])

    def block(X1, c1, X2, c2, wt, dd):
        one = np.ones((n, 1))
        parts1 = ([X1] if X1 is not None else []) + ([one] if c1 else [])
        parts2 = ([X2] if X2 is not None else []) + ([one] if c2 else [])
        A1, A2 = np.hstack(parts1), np.hstack(parts2)
        f = dd * (wt if wt is not None else 1.0)
        keep_rows = (f != 0) & ~np.isnan(A1).any(axis=1) & ~np.isnan(A2).any(axis=1)
        A1, A2, f = A1[keep_rows], A2[keep_rows], f[keep_rows]
        return (A1 * f[:, None]).T @ A2

    names = ("group", "a", "b", "x", "z", "w", "d", "d0")
    out = ["drop _all\n", "input " + " ".join("double " + v for v in names) + "\n"]
    for i in range(n):
        out.append(" ".join(cell(v) for v in (group[i], a[i], b[i], x[i], z[i], w[i], d[i], d0[i])) + "\n")
    out.append("end\n")
    out.append(kmat("RGXG", block(G, 1, XG, 1, w, d)))
    out.append(kmat("RABP", block(AB, 0, P, 1, None, d)))
    out.append(kmat("RPAB", block(P, 1, AB, 1, w, d)))
    out.append(kmat("RcG", block(None, 1, G, 1, w, d)))
    out.append(kmat("RXGc", block(XG, 1, None, 1, w, d)))
    out.append(kmat("RGAB", block(G, 0, AB, 0, w, d)))
    out.append(kmat("RGXG0", block(G, 1, XG, 1, w, d0)))
    out.append(kmat("RXGAB2", block(XG, 0, AB, 1, w, np.full(n, 2.0))))
    # The score sum and the diagonal block of one design: its block with
    # itself, the score sum as the block with the constant alone.
    out.append(kmat("RvG", block(None, 1, G, 1, w, d)))
    GX = np.column_stack([G, x])
    out.append(kmat("RxxGX", block(GX, 1, GX, 1, w, d)))
    return keep(OUT, "".join(out), "numpy")


if __name__ == "__main__":
    sys.exit(main())
