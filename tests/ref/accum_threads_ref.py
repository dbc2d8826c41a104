#!/usr/bin/python3
# Reference values of tests/scripts/matrix/accum_threads.do: the elements it
# prints of the cross products of the list x1 x2 i.g c.x1#i.h z1-z10 c.x2#i.h
# z11-z22 i.w c.z1#i.g c.z2#i.h c.z4#i.g c.z3#i.w, plain, centred at
# the weighted means and centred within the groups of a, for each weight kind,
# summed with math.fsum. Run by hand; the lines printed are those of the log.
import math
from decimal import Decimal, ROUND_HALF_UP
import numpy as np

n = np.arange(1, 3001)
x1 = (n * 37 % 101) / 8 - 4
x2 = (n * 53 % 89) / 16
g = n * 7 % 5 + 1
h = n * 11 % 3 + 1
a = n * 13 % 29 + 1
w = (n % 4 + 1).astype(float)
wa = ((n * 17 % 23) + 1) / 4
z = [(n * (j + 3) * 7 % (50 + j)) / 4 for j in range(1, 23)]
# Columns: x1 x2 i.g c.x1#i.h z1-z10 c.x2#i.h z11-z22 i.w c.z1#i.g c.z2#i.h
# c.z4#i.g c.z3#i.w (base columns read 0), then the constant.
cols = [x1, x2, 0 * x1] + [(g == k).astype(float) for k in range(2, 6)] + [0 * x1] + [x1 * (h == k) for k in (2, 3)]
cols += z[:10] + [0 * x1] + [x2 * (h == k) for k in (2, 3)] + z[10:]
cols += [0 * x1] + [(w == k).astype(float) for k in (2, 3, 4)]
for v, f, levels in ((z[0], g, 5), (z[1], h, 3), (z[3], g, 5), (z[2], w, 4)):
    cols += [0 * x1] + [v * (f == k) for k in range(2, levels + 1)]
X = np.column_stack(cols)


def fsum_prod(u, v, wt):
    return math.fsum(u * v * wt)


def element(mode, wt, i, j):
    """Element (i, j), 1-based, of the 57 x 57 result with the constant last."""
    if mode == "" or i == 57 or j == 57:
        u = X[:, i - 1] if i <= 56 else np.ones(len(n))
        v = X[:, j - 1] if j <= 56 else np.ones(len(n))
        return fsum_prod(u, v, wt)
    if mode == "deviations":
        u = X[:, i - 1] - math.fsum(X[:, i - 1] * wt) / math.fsum(wt)
        v = X[:, j - 1] - math.fsum(X[:, j - 1] * wt) / math.fsum(wt)
        return fsum_prod(u, v, wt)
    u = X[:, i - 1].copy()
    v = X[:, j - 1].copy()
    for k in np.unique(a):
        s = a == k
        u[s] -= math.fsum(X[s, i - 1] * wt[s]) / math.fsum(wt[s])
        v[s] -= math.fsum(X[s, j - 1] * wt[s]) / math.fsum(wt[s])
    return fsum_prod(u, v, wt)


def g10(x):
    """x in %16.7g form; a value exactly halfway rounds away from zero, as the
    display formats do. A value within 1e-11 of halfway would print either way
    at the rounding of the sums: such an element is refused here."""
    d = Decimal(x)
    if d != 0:
        step = Decimal(1).scaleb(d.adjusted() - 6)
        frac = abs(d / step) % 1
        if not (abs(frac - Decimal("0.5")) > Decimal("1e-11") * abs(d / step) or frac == Decimal("0.5")):
            raise SystemExit("near halfway: %r" % x)
        d = d.quantize(step, rounding=ROUND_HALF_UP)
    return "%16s" % ("%.7g" % float(d))


for label, wt in (("", np.ones(len(n))), ("[aw=wa]", wa / wa.mean()), ("[fw=w]", w), ("[iw=wa]", wa)):
    for mode in ("", "deviations", "absorb(a)"):
        print(label, mode)
        e = [element(mode, wt, i, j) for i, j in ((1, 1), (2, 1), (4, 1), (9, 2), (10, 10), (57, 1), (20, 11), (23, 15), (57, 22), (34, 24), (50, 37), (55, 44))]
        print("".join(g10(x) for x in e[:3]))
        print("".join(g10(x) for x in e[3:6]))
        print("".join(g10(x) for x in e[6:9]))
        print("".join(g10(x) for x in e[9:]))
