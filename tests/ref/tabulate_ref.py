#!/usr/bin/python3
"""Reference values for the tabulate and oneway tests, from scipy and from
formulas written out here independently of the kernel:

  tests/scripts/tabulate/tabulate_ref.values   a do-file: the fixtures as
      data (cell counts as frequency weights; groups of values for oneway)
      and the expected r() results as scalars;
  tests/unit/estimation/tabulate/tabulate_ref.inc   the probabilities of
      the pairwise comparisons of oneway (Bonferroni, Scheffe, Sidak) from
      scipy's t and F tails.

Two-way statistics: Pearson and likelihood-ratio chi2 by
scipy.stats.chi2_contingency(correction=False), Cramer's V from that chi2
(signed by ad - bc for a 2 x 2 table), gamma and tau-b with their
asymptotic standard errors from the concordant and discordant pair counts
of every cell counted pair by pair, tau-b also by scipy.stats.kendalltau
over the expanded data; Fisher's exact test of the 2 x 2 table by
scipy.stats.fisher_exact (two-sided and "less"), of the 3 x 3 table by a
rational enumeration of every table with its margins. oneway: F by
scipy.stats.f_oneway, Bartlett's statistic by scipy.stats.bartlett, the
sums of squares by their definitions; with frequency (and the same
importance) weights all of these over the data expanded by the weights;
with analytic weights F from two weighted least-squares fits (the grand
mean and the group means, numpy.linalg.lstsq), the sums of squares on the
weights rescaled to sum to the count and Bartlett's statistic on the group
counts; and, on the data shifted by 1e7, the sums of squares and F in
exact rational arithmetic over the shifted doubles.

    tabulate_ref.py            rewrite the kept values
    tabulate_ref.py --check    exit 1 when the kept values differ
"""
import itertools
import math
import os
import sys

import numpy as np
from scipy import stats

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # nothing written beside the scripts
sys.path.insert(0, HERE)
from _keep import keep  # noqa: E402
from fisher_ref import fisher_rational  # noqa: E402

VALUES = os.path.join(HERE, "..", "scripts", "tabulate", "tabulate_ref.values")
INC = os.path.join(HERE, "..", "unit", "estimation", "tabulate", "tabulate_ref.inc")

T22 = [[10, 20], [30, 40]]
T33 = [[8, 3, 1], [2, 7, 4], [1, 2, 9]]


def pairs(t):
    """A (concordant) and D (discordant) totals of every cell."""
    r, c = len(t), len(t[0])
    A = [[0] * c for _ in range(r)]
    D = [[0] * c for _ in range(r)]
    for i, j in itertools.product(range(r), range(c)):
        for k, l in itertools.product(range(r), range(c)):
            if (k > i and l > j) or (k < i and l < j):
                A[i][j] += t[k][l]
            elif (k > i and l < j) or (k < i and l > j):
                D[i][j] += t[k][l]
    return A, D


def ordinal(t):
    A, D = pairs(t)
    cells = list(itertools.product(range(len(t)), range(len(t[0]))))
    P = sum(t[i][j] * A[i][j] for i, j in cells)
    Q = sum(t[i][j] * D[i][j] for i, j in cells)
    gamma = (P - Q) / (P + Q)
    S = sum(t[i][j] * (Q * A[i][j] - P * D[i][j]) ** 2 for i, j in cells)
    ase_gam = 4 * math.sqrt(S) / (P + Q) ** 2
    N = sum(map(sum, t))
    rows = [sum(r) for r in t]
    cols = [sum(c) for c in zip(*t)]
    wr = N * N - sum(x * x for x in rows)
    wc = N * N - sum(x * x for x in cols)
    w = math.sqrt(wr * wc)
    taub = (P - Q) / w
    T = sum(t[i][j] * (2 * w * (A[i][j] - D[i][j]) + taub * (rows[i] * wc + cols[j] * wr)) ** 2 for i, j in cells)
    T -= N ** 3 * taub ** 2 * (wr + wc) ** 2
    ase_taub = math.sqrt(T) / w ** 2
    # tau-b again, from the expanded data.
    x = [i for i, j in cells for _ in range(t[i][j])]
    y = [j for i, j in cells for _ in range(t[i][j])]
    kt = stats.kendalltau(x, y, variant="b").statistic
    assert abs(kt - taub) < 1e-12, (kt, taub)
    return gamma, ase_gam, taub, ase_taub


def twoway(prefix, t):
    out = []
    chi2, p, df, _ = stats.chi2_contingency(t, correction=False)
    lr, p_lr, _, _ = stats.chi2_contingency(t, correction=False, lambda_="log-likelihood")
    N = sum(map(sum, t))
    if len(t) == 2 and len(t[0]) == 2:
        (a, b), (c, d) = t
        V = (a * d - b * c) / math.sqrt((a + b) * (c + d) * (a + c) * (b + d))
        p_exact = stats.fisher_exact(t).pvalue
        p1 = stats.fisher_exact(t, alternative="less").pvalue
        out.append("scalar %s_p1_exact = %r\n" % (prefix, float(p1)))
    else:
        V = math.sqrt(chi2 / N / (min(len(t), len(t[0])) - 1))
        p_exact = fisher_rational(t)
    gamma, ase_gam, taub, ase_taub = ordinal(t)
    for name, v in [("chi2", chi2), ("p", p), ("chi2_lr", lr), ("p_lr", p_lr), ("CramersV", V),
                    ("gamma", gamma), ("ase_gam", ase_gam), ("taub", taub), ("ase_taub", ase_taub),
                    ("p_exact", p_exact)]:
        out.append("scalar %s_%s = %r\n" % (prefix, name, float(v)))
    return out


def data_lines(t):
    out = ["drop _all\n", "input r c w\n"]
    for i, row in enumerate(t):
        for j, v in enumerate(row):
            out.append("%d %d %d\n" % (i + 1, j + 1, v))
    out.append("end\n")
    return out


def oneway_groups():
    rng = np.random.default_rng(20240601)
    sizes = [5, 8, 6, 9]
    return [np.round(rng.normal(10 + 2 * k, 1 + 0.5 * k, size=n), 4) for k, n in enumerate(sizes)]


def oneway_values(groups):
    ally = np.concatenate(groups)
    gm = ally.mean()
    rss = sum(((g - g.mean()) ** 2).sum() for g in groups)
    tss = ((ally - gm) ** 2).sum()
    F = stats.f_oneway(*groups).statistic
    bart = stats.bartlett(*groups).statistic
    k = len(groups)
    return [("N", len(ally)), ("mss", tss - rss), ("df_m", k - 1), ("rss", rss), ("df_r", len(ally) - k),
            ("F", F), ("chi2bart", bart), ("df_bart", k - 1)]


def oneway_weights(groups):
    """A frequency weight (1 to 4) and an analytic weight for every value."""
    fw, aw = [], []
    i = 0
    for g in groups:
        fw.append(np.array([1 + (i + j) % 4 for j in range(len(g))]))
        aw.append(np.array([0.5 + 0.25 * ((i + j) % 5) for j in range(len(g))]))
        i += len(g)
    return fw, aw


def oneway_fweighted(groups, fw):
    return oneway_values([np.repeat(g, w) for g, w in zip(groups, fw)])


def oneway_aweighted(groups, aw):
    """Analytic weights: F from the weighted fits of the grand mean and of
    the group means; sums of squares on the weights rescaled to sum to the
    number of observations; Bartlett's test on the group counts."""
    y = np.concatenate(groups)
    a = np.concatenate(aw)
    n, k = len(y), len(groups)
    a = a * n / a.sum()
    sw = np.sqrt(a)
    X = np.zeros((n, k))
    row = 0
    for j, g in enumerate(groups):
        X[row:row + len(g), j] = 1
        row += len(g)

    def rss_of(X):
        b = np.linalg.lstsq(X * sw[:, None], y * sw, rcond=None)[0]
        return float((a * (y - X @ b) ** 2).sum())

    rss, tss = rss_of(X), rss_of(np.ones((n, 1)))
    F = ((tss - rss) / (k - 1)) / (rss / (n - k))
    ss, cnt = [], []
    row = 0
    for g in groups:
        w = a[row:row + len(g)]
        m = (w * g).sum() / w.sum()
        ss.append(float((w * (g - m) ** 2).sum()))
        cnt.append(len(g))
        row += len(g)
    D = n - k
    s2 = [v / (c - 1) for v, c in zip(ss, cnt)]
    L = sum((c - 1) * math.log(v) for v, c in zip(s2, cnt))
    R = sum(1 / (c - 1) for c in cnt)
    bart = (D * math.log(sum(ss) / D) - L) / (1 + (R - 1 / D) / (3 * (k - 1)))
    return [("N", n), ("mss", tss - rss), ("df_m", k - 1), ("rss", rss), ("df_r", n - k), ("F", F),
            ("chi2bart", bart), ("df_bart", k - 1)]


def oneway_shifted(groups, shift):
    """The sums of squares and F of the shifted doubles, exactly."""
    from fractions import Fraction
    gs = [[Fraction(float(v) + shift) for v in g] for g in groups]
    ally = [v for g in gs for v in g]
    N, k = len(ally), len(gs)
    gm = sum(ally) / N
    tss = sum((v - gm) ** 2 for v in ally)
    rss = sum(sum((v - sum(g) / len(g)) ** 2 for v in g) for g in gs)
    F = ((tss - rss) / (k - 1)) / (rss / (N - k))
    return [("mss", float(tss - rss)), ("rss", float(rss)), ("F", float(F))]


def comparisons(groups):
    """(method, mean_j, mean_c, n_j, n_c, ms_w, df_w, k, p) for every pair."""
    k = len(groups)
    N = sum(len(g) for g in groups)
    ms_w = sum(((g - g.mean()) ** 2).sum() for g in groups) / (N - k)
    df = N - k
    M = k * (k - 1) / 2
    rows = []
    for j in range(k):
        for c in range(j):
            mj, mc = groups[j].mean(), groups[c].mean()
            nj, nc = len(groups[j]), len(groups[c])
            t = abs(mj - mc) / math.sqrt((1 / nj + 1 / nc) * ms_w)
            two = 2 * stats.t.sf(t, df)
            for method, p in [(1, M * two), (2, stats.f.sf(t * t / (k - 1), k - 1, df)),
                              (3, 1 - (1 - two) ** M)]:
                rows.append((method, mj, mc, nj, nc, ms_w, df, k, min(p, 1.0)))
    # A large difference, and one probability capped at 1.
    rows.append((1, 10.0, 10.05, 5, 5, 4.0, 16, 4, 1.0))
    t = 6.0 / math.sqrt(0.4 * 1.0)
    rows.append((3, 16.0, 10.0, 5, 5, 1.0, 16, 4, 1 - (1 - 2 * stats.t.sf(t, 16)) ** 6))
    return rows


def generate_values():
    out = ["* Generated by tests/ref/tabulate_ref.py; do not edit.\n"]
    out += twoway("t22", T22)
    out += twoway("t33", T33)
    groups = oneway_groups()
    for name, v in oneway_values(groups):
        out.append("scalar ow_%s = %r\n" % (name, float(v)))
    fw, aw = oneway_weights(groups)
    for prefix, values in [("owf", oneway_fweighted(groups, fw)), ("owa", oneway_aweighted(groups, aw)),
                           ("ows", oneway_shifted(groups, 1e7))]:
        for name, v in values:
            out.append("scalar %s_%s = %r\n" % (prefix, name, float(v)))
    out.append("drop _all\n")
    out.append("input double(y g fw aw)\n")
    for k, g in enumerate(groups):
        for v, f, a in zip(g, fw[k], aw[k]):
            out.append("%r %d %d %r\n" % (float(v), k + 1, f, float(a)))
    out.append("end\n")
    out.append("save oneway_data, replace\n")
    for name, t in [("t22", T22), ("t33", T33)]:
        out += data_lines(t)
        out.append("save %s_data, replace\n" % name)
    return "".join(out)


def generate_inc():
    out = ["// Generated by tests/ref/tabulate_ref.py; do not edit.\n",
           "// method (1 Bonferroni, 2 Scheffe, 3 Sidak), mean_j, mean_c, n_j, n_c, MS_W, df_W, k, p\n"]
    for row in comparisons(oneway_groups()):
        m, mj, mc, nj, nc, ms, df, k, p = row
        out.append("{%d, %r, %r, %d, %d, %r, %d, %d, %r},\n" % (m, float(mj), float(mc), nj, nc, float(ms), df, k,
                                                                float(p)))
    return "".join(out)


def main():
    rc = keep(VALUES, generate_values(), "scipy")
    return rc | keep(INC, generate_inc(), "scipy")


if __name__ == "__main__":
    sys.exit(main())
