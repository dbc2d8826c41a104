#!/usr/bin/python3
"""Reference values for tests/scripts/manova/manova_nested.do: the tests of a
nested multivariate design whose outer variable also enters as continuous.

The data: 50 observations, a with three levels, b with four levels within
each a (every one of the 12 cells filled, 2 to 8 observations each), two
responses; the same formulas make them in the do-file.

When b|a (or b#a) holds a as a factor, a continuous term in a spans nothing
beside it, so the fit leaves that term out and every other row is that of
the model without it. The rows checked here, each as R computes it (the
four rows of statistic, F, df1, df2 and p-value from the eigenvalues of
E^-1 H through summary.manova's own Wilks, Pillai, Hotelling-Lawley and Roy
routines):

    cells  b|a against the residual: the 12 cell means equal (11 df), the
           hypothesis of manova(cbind(y1, y2) ~ cell)
    nest   a against b within a: H of a from car::Anova type III on
           lm(cbind(y1, y2) ~ a + a:b) with contr.sum, E the SSCP of b
           within a (the residual SSCP of ~ a less that of the full fit)
    outer  b against the residual in ~ b + b:a: H from car::Anova type III
           with contr.sum, E the residual SSCP

H and E of nest are checked against numpy (the sum-coded design built by
hand); the cells rows against statsmodels' MANOVA of the cell factor.

    manova_nested_ref.py            rewrite the kept values
    manova_nested_ref.py --check    exit 1 when the kept values differ
"""
import os
import subprocess
import sys

import numpy as np
import pandas as pd
from statsmodels.multivariate.manova import MANOVA

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # nothing written beside the scripts
sys.path.insert(0, HERE)
from _keep import keep, mat  # noqa: E402

OUT = os.path.join(HERE, "..", "scripts", "manova", "manova_nested.values")

N = 50
OBS = range(1, N + 1)
A = [1 + i % 3 for i in OBS]
B = [1 + ((i * i + i // 13) % 7) % 4 for i in OBS]
Y1 = [(i * 13 % 17) / 3 + a + b / 2 for i, a, b in zip(OBS, A, B)]
Y2 = [(i * 7 % 11) / 2 - a + (a * b) % 5 for i, a, b in zip(OBS, A, B)]

R = r"""
suppressMessages(library(car))
options(contrasts = c("contr.sum", "contr.poly"))
g <- function(...) cat(sprintf("%%.17g", c(...)), "\n")
rows <- function(H, E, q, dfe) {
  ev <- Re(eigen(solve(E) %%*%% H)$values)
  for (f in list(stats:::Wilks, stats:::Pillai, stats:::HL, stats:::Roy)) {
    v <- f(ev, q, dfe)
    g(v, pf(v[2], v[3], v[4], lower.tail = FALSE))
  }
}
d <- data.frame(y1 = c(%s), y2 = c(%s), a = factor(c(%s)), b = factor(c(%s)))
d$cell <- interaction(d$a, d$b)
Y <- cbind(d$y1, d$y2)
# cells: b|a against the residual, the one-way fit on the cells.
fit <- manova(Y ~ cell, d)
s <- summary(fit)$SS
rows(s$cell, s$Residuals, 11, 38)
# nest: a against b within a.
full <- lm(Y ~ a + a:b, d)
H <- Anova(full, type = 3)$SSP$a
E <- crossprod(resid(lm(Y ~ a, d))) - crossprod(resid(full))
rows(H, E, 2, 9)
g(H)
g(E)
# outer: b in b + b:a against the residual.
full <- lm(Y ~ b + b:a, d)
H <- Anova(full, type = 3)$SSP$b
rows(H, crossprod(resid(full)), 3, 38)
"""


def r_rows():
    s = R % tuple(", ".join(map(repr, v)) for v in (Y1, Y2, A, B))
    out = subprocess.run(["Rscript", "-e", s], check=True, capture_output=True, text=True).stdout
    return [list(map(float, line.split())) for line in out.split("\n") if line.strip()]


def sum_codes(levels, values):
    z = np.zeros((len(values), len(levels) - 1))
    for r, v in enumerate(values):
        k = levels.index(v)
        if k == len(levels) - 1:
            z[r, :] = -1
        else:
            z[r, k] = 1
    return z


def numpy_nest():
    """H of a and E of b within a from the sum-coded nested design."""
    Y = np.column_stack([Y1, Y2])
    za = sum_codes([1, 2, 3], A)
    zb = sum_codes([1, 2, 3, 4], B)
    ind = np.column_stack([(np.array(A) == k).astype(float) for k in (1, 2, 3)])
    nested = np.einsum("ri,rj->rij", ind, zb).reshape(N, -1)
    X = np.column_stack([np.ones(N), za, nested])
    XtXi = np.linalg.inv(X.T @ X)
    Bh = XtXi @ X.T @ Y
    L = np.zeros((2, X.shape[1]))
    L[0, 1] = L[1, 2] = 1
    LB = L @ Bh
    H = LB.T @ np.linalg.solve(L @ XtXi @ L.T, LB)
    Xa = np.column_stack([np.ones(N), za])
    Ra = Y - Xa @ np.linalg.lstsq(Xa, Y, rcond=None)[0]
    Rf = Y - X @ Bh
    return H, Ra.T @ Ra - Rf.T @ Rf


def generate():
    rows = r_rows()
    cells, nest, H, E, outer = rows[0:4], rows[4:8], rows[8], rows[9], rows[10:14]
    H = np.array(H).reshape(2, 2)
    E = np.array(E).reshape(2, 2)
    Hn, En = numpy_nest()
    if not (np.allclose(H, Hn, rtol=1e-10, atol=1e-10) and np.allclose(E, En, rtol=1e-10, atol=1e-10)):
        raise SystemExit("numpy and R disagree on the nested SSCP matrices")
    df = pd.DataFrame({"y1": Y1, "y2": Y2, "cell": ["%d.%d" % ab for ab in zip(A, B)]})
    st = MANOVA.from_formula("y1 + y2 ~ cell", df).mv_test().results["cell"]["stat"]
    for row, name in zip(cells, ("Wilks' lambda", "Pillai's trace")):
        if not np.isclose(row[0], st.loc[name, "Value"], rtol=1e-10):
            raise SystemExit("statsmodels and R disagree on the cells' " + name)
    out = ["* Generated by tests/ref/manova_nested_ref.py; do not edit.\n"]
    out.append(mat("ref_cells", np.array(cells)))
    out.append(mat("ref_nest", np.array(nest)))
    out.append(mat("ref_nestH", H))
    out.append(mat("ref_nestE", E))
    out.append(mat("ref_outer", np.array(outer)))
    return "".join(out)


def main():
    return keep(OUT, generate(), "R and numpy")


if __name__ == "__main__":
    sys.exit(main())
