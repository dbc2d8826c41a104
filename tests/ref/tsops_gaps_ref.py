#!/usr/bin/env python3
"""Expected lines of tests/scripts/tsops/tsops_gaps_ref.do, computed with
pandas: each panel is put on its full grid of times (time step 2), the
operators are shifts and differences on that grid within the panel, and
the observations of the data are read back. An extended missing value .a
is carried by a pure lag or lead and is "." in any difference. The second
part is the 25th difference from its binomial sum, in exact fractions."""
from fractions import Fraction
from math import comb

import numpy as np
import pandas as pd

rows = [(1, 1, "5"), (1, 3, "2"), (1, 7, ".a"), (1, 9, "8"), (1, 11, "1"), (1, 13, "4"),
        (2, 1, "3"), (2, 3, "6"), (2, 5, "10"), (2, 9, "7"),
        (3, 3, "1"), (3, 5, "."), (3, 7, "4"), (3, 9, "9"), (3, 11, "16")]
d = pd.DataFrame(rows, columns=["id", "t", "raw"])
d["x"] = pd.to_numeric(d.raw.replace({".a": None, ".": None}))
d["ext"] = (d.raw == ".a").astype(float)
delta = 2
grid = pd.concat([pd.DataFrame({"id": g, "t": np.arange(p.t.min(), p.t.max() + 1, delta)})
                  for g, p in d.groupby("id")])
full = grid.merge(d, on=["id", "t"], how="left").reset_index(drop=True)
full["ext"] = full.ext.fillna(0.0)


def L(s, k):
    return s.groupby(full.id).shift(k)


def S(s, k):
    return s - L(s, k)


x = full.x
ops = [("L", L(x, 1), 1), ("L2", L(x, 2), 2), ("F", L(x, -1), -1), ("F2", L(x, -2), -2),
       ("D", S(x, 1), None), ("D2", S(S(x, 1), 1), None), ("S2", S(x, 2), None),
       ("LD", L(S(x, 1), 1), None), ("FD", L(S(x, 1), -1), None), ("S1S2", S(S(x, 1), 2), None),
       ("DS2", S(S(x, 2), 1), None), ("L2F", L(x, 1), 1)]
copies = [ops[0], ops[5], ops[9]]


def text(v, extended):
    if extended:
        return ".a"
    if pd.isna(v):
        return "."
    return "%.10g" % v


for i in full.index[full.raw.notna()]:
    line = [str(full.id[i]), str(full.t[i]), text(full.x[i], full.ext[i] == 1)]
    for _, values, lag in ops + copies:
        ext = lag is not None and L(full.ext, lag)[i] == 1
        line.append(text(values[i], ext))
    print(" ".join(line))

xs = [None] + [Fraction(n * 7919 % 97) + Fraction(n * 13 % 5, 4) for n in range(1, 31)]
for o in range(25, 31):
    v = "." if o < 26 else str(float(sum((-1) ** k * comb(25, k) * xs[o - k] for k in range(26))))
    print(v, v)
