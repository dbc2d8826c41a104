#!/usr/bin/python3
"""Reference values of the two-way statistics on many random tables, for
tests/scripts/tabulate/tabulate_tables.do: the tables as data (one
dataset, the table number in t, cell counts as frequency weights) and the
expected results as the matrix REF, one row per table and a column per
result in the order chi2 p chi2_lr p_lr CramersV gamma ase_gam taub
ase_taub p_exact (a missing p_exact where the test is not asked for).

Pearson and likelihood-ratio chi2 with their p-values by
scipy.stats.chi2_contingency(correction=False), Cramer's V from that chi2
(signed by ad - bc for a 2 x 2 table), gamma and tau-b with their
asymptotic standard errors in exact rational arithmetic from the
concordant and discordant pair counts of every cell counted pair by pair
(tau-b also by scipy.stats.kendalltau over the expanded data), Fisher's
exact test by scipy.stats.fisher_exact for 2 x 2 tables and by the
rational enumeration of fisher_ref.py for larger ones.

The tables: small ones with empty cells (the exact test on each); tables
whose counts are a million times larger (the standard errors from sums of
very large products); and two tables read through the options that change
the table the statistics see: subpop() with a row and a column left empty
(the statistics are those of the table without them) and rowsort colsort
(rows and columns by descending totals, equal totals in value order).

    tabulate_tables_ref.py            rewrite the kept values
    tabulate_tables_ref.py --check    exit 1 when the kept values differ
"""
import itertools
import math
import os
import sys
from fractions import Fraction

import numpy as np
from scipy import stats

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # nothing written beside the scripts
sys.path.insert(0, HERE)
from _keep import keep  # noqa: E402
from fisher_ref import fisher_rational  # noqa: E402

VALUES = os.path.join(HERE, "..", "scripts", "tabulate", "tabulate_tables.values")


def random_tables():
    """(table, exact wanted): small tables with empty cells, then large ones."""
    rng = np.random.default_rng(20270103)
    out = []
    while len(out) < 16:
        r, c = int(rng.integers(2, 5)), int(rng.integers(2, 6))
        t = rng.integers(0, 5, size=(r, c)) * (rng.random((r, c)) > 0.25)
        if (t.sum(1) > 0).all() and (t.sum(0) > 0).all() and t.sum() <= 36:
            out.append((t.tolist(), True))
    while len(out) < 24:
        r, c = int(rng.integers(2, 6)), int(rng.integers(2, 6))
        t = rng.integers(1, 20, size=(r, c)) * 1000000
        out.append((t.tolist(), False))
    return out


# The table of the subpop() case: row 3 and column 3 hold only observations
# outside the subpopulation; the statistics see SUBPOP_SEEN.
SUBPOP = [[3, 4, 1, 2], [1, 6, 1, 5], [2, 0, 4, 3], [4, 1, 2, 0]]
SUBPOP_OUT = {(2, 0), (2, 2), (2, 3), (0, 2), (1, 2), (3, 2)}
SUBPOP_SEEN = [[3, 4, 2], [1, 6, 5], [4, 1, 0]]
# The table of the rowsort colsort case, in value order; rows 1 and 4 tie.
SORTED = [[2, 1, 5], [1, 1, 1], [6, 2, 1], [3, 3, 2]]


def by_totals(t):
    """t with its rows and columns by descending totals, ties in value order."""
    rows = sorted(range(len(t)), key=lambda i: -sum(t[i]))
    cols = sorted(range(len(t[0])), key=lambda j: -sum(r[j] for r in t))
    return [[t[i][j] for j in cols] for i in rows]


def ordinal(t):
    """gamma, its ASE, tau-b and its ASE, from the pair counts of every cell."""
    r, c = len(t), len(t[0])
    cells = list(itertools.product(range(r), range(c)))
    A = {(i, j): sum(t[k][l] for k, l in cells if (k - i) * (l - j) > 0) for i, j in cells}
    D = {(i, j): sum(t[k][l] for k, l in cells if (k - i) * (l - j) < 0) for i, j in cells}
    P = sum(t[i][j] * A[i, j] for i, j in cells)
    Q = sum(t[i][j] * D[i, j] for i, j in cells)
    gamma = Fraction(P - Q, P + Q)
    S = sum(t[i][j] * (Q * A[i, j] - P * D[i, j]) ** 2 for i, j in cells)
    ase_gam = 4 * math.sqrt(S) / (P + Q) ** 2
    N = sum(map(sum, t))
    rows = [sum(x) for x in t]
    cols = [sum(x) for x in zip(*t)]
    wr = N * N - sum(x * x for x in rows)
    wc = N * N - sum(x * x for x in cols)
    w2 = wr * wc
    # T with tau-b = (P - Q) / w and w = sqrt(w2), its square expanded so
    # that everything but the last square root is rational.
    tau2 = Fraction((P - Q) ** 2, w2)
    T = Fraction(0)
    for i, j in cells:
        m = rows[i] * wc + cols[j] * wr
        T += t[i][j] * (4 * w2 * (A[i, j] - D[i, j]) ** 2 + 4 * (A[i, j] - D[i, j]) * (P - Q) * m + tau2 * m * m)
    T -= N ** 3 * tau2 * (wr + wc) ** 2
    taub = (P - Q) / math.sqrt(w2)
    ase_taub = math.sqrt(T) / w2
    if N < 2000:
        x = [i for i, j in cells for _ in range(t[i][j])]
        y = [j for i, j in cells for _ in range(t[i][j])]
        kt = stats.kendalltau(x, y, variant="b").statistic
        assert abs(kt - taub) < 1e-12, (kt, taub)
    return float(gamma), ase_gam, taub, ase_taub


def statistics(t, exact):
    a = np.array(t)
    chi2, p, _, _ = stats.chi2_contingency(a, correction=False)
    lr, p_lr, _, _ = stats.chi2_contingency(a, correction=False, lambda_="log-likelihood")
    N = a.sum()
    if a.shape == (2, 2):
        (w, x), (y, z) = t
        V = (w * z - x * y) / math.sqrt((w + x) * (y + z) * (w + y) * (x + z))
        p_exact = stats.fisher_exact(t).pvalue
    else:
        V = math.sqrt(chi2 / N / (min(a.shape) - 1))
        p_exact = float(fisher_rational(t)) if exact else None
    if not exact:
        p_exact = None
    return [chi2, p, lr, p_lr, V] + list(ordinal(t)) + [p_exact]


def number(v):
    return "." if v is None else repr(float(v))


def generate():
    tables = random_tables()
    cases = [(t, statistics(t, e)) for t, e in tables]
    out = ["* Generated by tests/ref/tabulate_tables_ref.py; do not edit.\n",
           "scalar tables = %d\n" % len(cases)]
    rows = [",".join(number(v) for v in s) for _, s in cases]
    rows.append(",".join(number(v) for v in statistics(SUBPOP_SEEN, True)))
    rows.append(",".join(number(v) for v in statistics(by_totals(SORTED), True)))
    out.append("matrix REF = (" + " \\ ".join(rows) + ")\n")
    out.append("drop _all\n")
    out.append("input t r c w s\n")
    for k, (t, _) in enumerate(cases):
        for i, row in enumerate(t):
            for j, v in enumerate(row):
                if v:
                    out.append("%d %d %d %d 1\n" % (k + 1, i + 1, j + 1, v))
    k = len(cases) + 1
    for i, row in enumerate(SUBPOP):
        for j, v in enumerate(row):
            if v:
                out.append("%d %d %d %d %d\n" % (k, i + 1, j + 1, v, 0 if (i, j) in SUBPOP_OUT else 1))
    for i, row in enumerate(SORTED):
        for j, v in enumerate(row):
            out.append("%d %d %d %d 1\n" % (k + 1, i + 1, j + 1, v))
    out.append("end\n")
    return "".join(out)


def main():
    return keep(VALUES, generate(), "scipy")


if __name__ == "__main__":
    sys.exit(main())
