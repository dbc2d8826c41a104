#!/usr/bin/env python3
"""Reference values of tests/scripts/matrix/accum_engine.do, computed with
numpy from the definitions: X'WX with the constant last, deviations from
the weighted means, products within the groups of an absorbed variable,
analytic weights scaled to the observation count, and y'WX."""
import numpy as np

n = np.arange(1, 13, dtype=float)
x = np.mod(n * 7, 5) + n / 4
y = np.mod(n * 3, 7) - 2
g = np.mod(n, 3) + 1
h = np.where(n <= 6, 1, 2)
w = np.mod(n, 4) + 1


def ind(v, levels):
    return [np.where(v == l, 1.0, 0.0) for l in levels]


def accum(cols, wt=None, dev=False, absorb=None, cons=True):
    X = np.column_stack(cols)
    N = len(X)
    wt = np.ones(N) if wt is None else wt * N / wt.sum()
    C = X.copy()
    if dev:
        C = C - (wt @ X) / wt.sum()
    if absorb is not None:
        for k in np.unique(absorb):
            s = absorb == k
            C[s] -= (wt[s] @ X[s]) / wt[s].sum()
    M = C.T @ (C * wt[:, None])
    if cons:
        s = wt @ X
        M = np.block([[M, s[:, None]], [s[None, :], np.array([[wt.sum()]])]])
    return M


def show(title, M):
    print(title)
    np.set_printoptions(precision=8, suppress=True, linewidth=150)
    print(np.tril(M))


g1, g2, g3 = ind(g, [1, 2, 3])
h1, h2 = ind(h, [1, 2])
# Base levels read 0.
z = np.zeros(12)
show("i.g x", accum([z, g2, g3, x]))
show("x i.g#c.y, noconstant (1b.g#c.y is kept)", accum([x, g1 * y, g2 * y, g3 * y], cons=False))
show("x i.h y, deviations", accum([x, z, h2, y], dev=True))
sel = g == 2
print("x ibn.g if g == 2, deviations: (x,x) =", accum([x[sel]], dev=True)[0, 0])
show("x y, absorb(g)", accum([x, y], absorb=g))
show("x i.h, absorb(g)", accum([x, z, h2], absorb=g))
show("i.g x [aw=w]", accum([z, g2, g3, x], wt=w.astype(float)))
show("x y [aw=w], absorb(h)", accum([x, y], wt=w.astype(float), absorb=h))
print("vecaccum y i.g x:", np.column_stack([z, g2, g3, x, np.ones(12)]).T @ y)
sw = w * 12 / w.sum()
print("vecaccum y i.g#c.x [aw=w]:", np.column_stack([g1 * x, g2 * x, g3 * x, np.ones(12)]).T @ (y * sw))
Lx = np.concatenate([[np.nan], x[:-1]])
s = slice(1, 12)
print("vecaccum y L.x i.h (obs 2..12):", np.column_stack([Lx[s], z[s], h2[s], np.ones(11)]).T @ y[s])
M = np.column_stack([Lx[s], x[s], z[s], h2[s], np.ones(11)])
show("L.x x i.h (obs 2..12)", M.T @ M)
