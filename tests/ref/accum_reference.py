#!/usr/bin/python3
# Reference values of the matrix accumulation script tests
# (tests/scripts/matrix/accum.do, vecaccum.do, glsaccum.do), computed from
# the definitions with exact fractions (floats where square roots enter).
# Run by hand; the printed lower triangles are those the .log files show.
from fractions import Fraction as F
import math


def lower(name, m):
    print(name)
    for i, row in enumerate(m):
        print("  ", [float(v) if isinstance(v, F) else v for v in row[: i + 1]])


def accum(rows, w=None, aw=False):
    k = len(rows[0]) + 1
    ws = w or [F(1)] * len(rows)
    if aw:
        ws = [x / (sum(ws) / len(ws)) for x in ws]
    xs = [list(r) + [F(1)] for r in rows]
    return [[sum(wi * x[i] * x[j] for wi, x in zip(ws, xs)) for j in range(k)] for i in range(k)]


# accum.do
x = [[F(1)], [F(2)], [F(3)]]
lower("accum x", accum(x))
lower("accum x [aw=1..3]", accum(x, [F(1), F(2), F(3)], aw=True))
lower("accum x [fw=1..3]", accum(x, [F(1), F(2), F(3)]))
lower("accum x [iw=1,-.25,-.25]", accum(x, [F(1), F(-1, 4), F(-1, 4)]))

# vecaccum.do: y = 1..4, x = 2y
y = [F(i) for i in range(1, 5)]
xv = [2 * v for v in y]
w = [F(i) for i in range(1, 5)]
print("vecaccum", [sum(a * b for a, b in zip(y, xv)), sum(y)])
scale = sum(w) / 4
print("vecaccum aw", [sum(wi * a * b for wi, a, b in zip(w, y, xv)) / scale, sum(wi * a for wi, a in zip(w, y)) / scale])
print("vecaccum fw", [sum(wi * a * b for wi, a, b in zip(w, y, xv)), sum(wi * a for wi, a in zip(w, y))])
print("vecaccum L.y x", [sum(y[i - 1] * xv[i] for i in range(1, 4)), sum(y[i - 1] for i in range(1, 4))])

# glsaccum.do
g = [1, 1, 1, 2, 2, 3, 3]
X = [[F(i), F(i % 3)] for i in range(1, 8)]
e = [F(i - 4) for i in range(1, 8)]
rv = [0, -1, None, 2, 9, 9, 9]
W = [[2, 1, 0], [1, 3, 1], [0, 1, 4]]
V = [[1, 0, 0], [0, 1, 0], [0, 0, 1]]


def wrow(r, n):
    if r is None or r < 1:
        return 0
    return min(r, n) - 1


def pairs(xs, mult, Wof, use_rows=True):
    k = len(xs[0])
    m = [[0] * k for _ in range(k)]
    n = len(xs)
    for j in range(n):
        for i in range(n):
            if g[i] != g[j] or i > j:
                continue
            if use_rows:
                Wg = Wof(j)
                o = Wg[wrow(rv[j], 3)][wrow(rv[i], 3)] * mult[i] * mult[j]
            else:
                o = mult[i] * mult[j]
            for l in range(k):
                for q in range(l + 1):
                    if i != j:
                        m[l][q] += (xs[i][q] * xs[j][l] + xs[j][q] * xs[i][l]) * o
                    else:
                        m[l][q] += xs[i][q] * xs[j][l] * o
    return m


xc = [r + [F(1)] for r in X]
lower("glsaccum x z", pairs(xc, [1] * 7, lambda j: W))
wts = [1 + (i % 2) for i in range(1, 8)]
mean = sum(wts) / 7
sq = [math.sqrt(v / mean) for v in wts]
x1 = [[float(r[0]), 1.0] for r in X]
lower("glsaccum x [aw=w]", pairs(x1, sq, lambda j: W))
lower("glsaccum x glsmat(wn)", pairs([[r[0], F(1)] for r in X], [1] * 7, lambda j: V if g[j] == 2 else W))
lower("opaccum x z", pairs(xc, e, None, use_rows=False))
print("opaccum one per group", [[sum(v * v * a * b for v, a, b in zip(e, [r[0] for r in X] + [], [r[0] for r in X]))],
                                 [sum(v * v * r[0] for v, r in zip(e, X)), sum(v * v for v in e)]])
# L.x within the panels of g: observations 2, 3, 5, 7.
lag = [(F(1), e[1]), (F(2), e[2]), (F(4), e[4]), (F(6), e[6])]
grp = [1, 1, 2, 3]
k = 2
m = [[0] * k for _ in range(k)]
for j in range(4):
    for i in range(j + 1):
        if grp[i] != grp[j]:
            continue
        xi, xj = [lag[i][0], 1], [lag[j][0], 1]
        o = lag[i][1] * lag[j][1]
        for l in range(k):
            for q in range(l + 1):
                m[l][q] += ((xi[q] * xj[l] + xj[q] * xi[l]) if i != j else xi[q] * xj[l]) * o
lower("opaccum L.x", m)
