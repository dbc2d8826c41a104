#!/usr/bin/python3
"""Reference values for tests/unit/estimation/manova/manova_test.cpp.

Statistics: for each case (p dependent variables, hypothesis df, error df,
the p eigenvalues of E^-1 H) R's own Wilks, Pillai, Hotelling-Lawley and
Roy routines of summary.manova give statistic, F, df1 and df2, and pf the
upper-tail p-value.

Matrices: a one-way layout of three groups of four with two responses,
fitted with R's manova(); its residual SSCP E, the hypothesis SSCP H of
the group term and the eigenvalues of E^-1 H, checked against statsmodels'
MANOVA (whose Wilks, Pillai and Roy rows must agree; its Lawley-Hotelling
F uses another df2), so the dense factor, inverse and whitening steps can
be compared on a real fit.

Script values (tests/scripts/manova/manova_ref.values, a do-file that
tests/scripts/manova/manova_ref.do runs quietly): the same one-way fit as
_manova shows it (the four rows of statistic, F, df1, df2, p-value, B and
E), and a balanced two-factor layout with interaction (2 x 3 cells of two)
whose sequential R tests equal the partial ones, with the overall model
test taken from the one-way fit on the six cells.

Test values (tests/scripts/manova/manovatest.values, read by
tests/scripts/manova/manovatest.do): on the one-way fit, the univariate F
of y1 - y2 (every statistic of the transformed test is exact and equals
it), the four rows of the constraint 2.g - 3.g = 0 from the eigenvalues of
E^-1 H with H = d d' / (1/4 + 1/4) for the difference d of the two group
means, and on the two-factor layout with z1 alone the test of a against
the error term a#b (the four rows from the eigenvalue SS(a) / SS(a#b)).

One-way values (tests/scripts/manova/manova_oneway.values, read by
tests/scripts/manova/manova_oneway.do): a one-way layout of three groups of
four built so that E = (15, 3 \ 3, 15) and the eigenvalues of E^-1 H are
6.837407 and 0.014445: R's four rows, E, H, the coefficients, the F of
y1 - y2 and the rows of the constraint 2.g - 3.g = 0.

    manova_ref.py            rewrite the kept values
    manova_ref.py --check    exit 1 when the kept values differ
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
from _keep import keep  # noqa: E402

OUT = os.path.join(HERE, "..", "unit", "estimation", "manova", "manova_ref.inc")
OUT_SCRIPT = os.path.join(HERE, "..", "scripts", "manova", "manova_ref.values")
OUT_TEST = os.path.join(HERE, "..", "scripts", "manova", "manovatest.values")
OUT_ONEWAY = os.path.join(HERE, "..", "scripts", "manova", "manova_oneway.values")

# (p, nu_h, nu_e, eigenvalues)
CASES = [
    (2, 2, 9, [6.837407, 0.014445]),
    (4, 1, 20, [0.8, 0, 0, 0]),
    (1, 4, 20, [1.3]),
    (2, 3, 20, [2.5, 0.4]),
    (3, 3, 30, [1.7, 0.6, 0.05]),
    (1, 1, 10, [0.25]),
    (1, 2, 12, [0.9]),
    (5, 4, 40, [3.1, 1.2, 0.7, 0.2, 0.01]),
]

G = [1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3]
Y1 = [2.0, 3.0, 2.5, 4.0, 6.0, 7.5, 6.5, 7.0, 9.0, 10.5, 11.0, 9.5]
Y2 = [5.0, 4.5, 6.0, 5.5, 5.0, 6.5, 4.0, 5.5, 7.0, 6.0, 8.5, 7.5]

R_STATS = r"""
g <- function(...) cat(sprintf("%%.17g", c(...)), "\n")
cases <- list(%s)
for (cs in cases) {
  p <- cs[[1]]; q <- cs[[2]]; dfr <- cs[[3]]; e <- cs[[4]]
  for (f in list(stats:::Wilks, stats:::Pillai, stats:::HL, stats:::Roy)) {
    v <- f(e, q, dfr)
    g(v, pf(v[2], v[3], v[4], lower.tail = FALSE))
  }
}
d <- data.frame(g = factor(c(%s)), y1 = c(%s), y2 = c(%s))
fit <- manova(cbind(y1, y2) ~ g, d)
s <- summary(fit, test = "Wilks")
g(s$SS$Residuals)
g(s$SS$g)
g(s$Eigenvalues[1, ])
for (t in c("Wilks", "Pillai", "Hotelling-Lawley", "Roy")) g(summary(fit, test = t)$stats[1, 2:6])
"""


def rvec(v):
    return ", ".join(repr(float(x)) for x in v)


def cdouble(v):
    return "{" + ", ".join(repr(float(x)) for x in v) + "}"


def generate():
    cases = ", ".join("list(%d, %d, %d, c(%s))" % (p, q, e, rvec(ev)) for p, q, e, ev in CASES)
    script = R_STATS % (cases, rvec(G), rvec(Y1), rvec(Y2))
    out = subprocess.run(["Rscript", "-e", script], check=True, capture_output=True, text=True).stdout
    rows = [list(map(float, line.split())) for line in out.split("\n") if line.strip()]
    stats, rest = rows[:4 * len(CASES)], rows[4 * len(CASES):]
    E, H, eig, fit_stats = rest[0], rest[1], rest[2], rest[3:7]

    # statsmodels on the same fit: Wilks, Pillai and Roy rows must agree.
    d = pd.DataFrame({"g": G, "y1": Y1, "y2": Y2})
    sm = MANOVA.from_formula("y1 + y2 ~ C(g)", d).mv_test().results["C(g)"]["stat"]
    for i, name in ((0, "Wilks' lambda"), (1, "Pillai's trace"), (3, "Roy's greatest root")):
        mine = fit_stats[i]
        theirs = [sm.loc[name, "Value"], sm.loc[name, "F Value"], sm.loc[name, "Num DF"], sm.loc[name, "Den DF"],
                  sm.loc[name, "Pr > F"]]
        if not np.allclose(mine, np.array(theirs, dtype=float), rtol=1e-9, atol=0):
            raise SystemExit("statsmodels and R disagree on " + name)

    lines = ["// Generated by tests/ref/manova_ref.py; do not edit.\n",
             "// {p, nu_h, nu_e, eigenvalues, {statistic, F, df1, df2, p-value} for Wilks Pillai Lawley Roy}\n",
             "#define MANOVA_STATS_REF_ROWS \\\n"]
    for c, (p, q, e, ev) in enumerate(CASES):
        four = ", ".join(cdouble(r) for r in stats[4 * c:4 * c + 4])
        lines.append("{%d, %d, %d, %s, {%s}}, \\\n" % (p, q, e, cdouble(ev), four))
    lines.append("\n")
    lines.append("// One-way fit: groups, responses, E and H (row-major 2 x 2), eigenvalues of E^-1 H,\n")
    lines.append("// and the four rows {statistic, F, df1, df2, p-value}.\n")
    lines.append("#define MANOVA_ONEWAY_G %s\n" % cdouble(G))
    lines.append("#define MANOVA_ONEWAY_Y1 %s\n" % cdouble(Y1))
    lines.append("#define MANOVA_ONEWAY_Y2 %s\n" % cdouble(Y2))
    lines.append("#define MANOVA_ONEWAY_E %s\n" % cdouble(E))
    lines.append("#define MANOVA_ONEWAY_H %s\n" % cdouble(H))
    lines.append("#define MANOVA_ONEWAY_EIG %s\n" % cdouble(eig))
    lines.append("#define MANOVA_ONEWAY_STATS {%s}\n" % ", ".join(cdouble(r) for r in fit_stats))
    return "".join(lines)


# The two-factor layout: a (2 levels) by b (3 levels), two observations a cell.
A2 = [1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2]
B2 = [1, 1, 2, 2, 3, 3, 1, 1, 2, 2, 3, 3]
Z1 = [3.0, 4.5, 6.0, 5.0, 9.5, 8.0, 4.0, 6.5, 5.5, 8.0, 12.0, 10.5]
Z2 = [2.0, 1.5, 4.0, 3.5, 3.0, 5.0, 6.5, 5.0, 4.5, 7.0, 6.0, 9.5]

R_SCRIPT = r"""
g <- function(name, m) {
  m <- as.matrix(m)
  rows <- apply(m, 1, function(r) paste(sprintf("%%.17g", r), collapse = ", "))
  cat(sprintf("matrix %%s = (%%s)\n", name, paste(rows, collapse = " \\ ")))
}
four <- function(fit, i) t(sapply(c("Wilks", "Pillai", "Hotelling-Lawley", "Roy"),
                                  function(t) summary(fit, test = t)$stats[i, 2:6]))
d <- data.frame(g = factor(c(%s)), y1 = c(%s), y2 = c(%s))
fit <- manova(cbind(y1, y2) ~ g, d)
g("ref_one", four(fit, 1))
g("ref_oneB", coef(fit)[c(2, 3, 1), ])
g("ref_oneE", summary(fit)$SS$Residuals)
d2 <- data.frame(a = factor(c(%s)), b = factor(c(%s)), z1 = c(%s), z2 = c(%s))
fit2 <- manova(cbind(z1, z2) ~ a * b, d2)
g("ref_a", four(fit2, 1))
g("ref_b", four(fit2, 2))
g("ref_ab", four(fit2, 3))
d2$cell <- interaction(d2$a, d2$b)
g("ref_model", four(manova(cbind(z1, z2) ~ cell, d2), 1))
"""


def generate_script():
    script = R_SCRIPT % (rvec(G), rvec(Y1), rvec(Y2), rvec(A2), rvec(B2), rvec(Z1), rvec(Z2))
    out = subprocess.run(["Rscript", "-e", script], check=True, capture_output=True, text=True).stdout
    return "* Generated by tests/ref/manova_ref.py; do not edit.\n" + out


R_TEST = r"""
g <- function(name, m) {
  m <- as.matrix(m)
  rows <- apply(m, 1, function(r) paste(sprintf("%%.17g", r), collapse = ", "))
  cat(sprintf("matrix %%s = (%%s)\n", name, paste(rows, collapse = " \\ ")))
}
rows <- function(e, q, dfr) t(sapply(list(stats:::Wilks, stats:::Pillai, stats:::HL, stats:::Roy), function(f) {
  v <- f(e, q, dfr); c(v, pf(v[2], v[3], v[4], lower.tail = FALSE)) }))
d <- data.frame(g = factor(c(%s)), y1 = c(%s), y2 = c(%s))
g("ref_ytF", anova(lm(I(y1 - y2) ~ g, d))[1, 4])
fit <- manova(cbind(y1, y2) ~ g, d)
E <- summary(fit)$SS$Residuals
m <- aggregate(cbind(y1, y2) ~ g, d, mean)
dd <- as.numeric(m[2, 2:3] - m[3, 2:3])
H <- outer(dd, dd) / (1/4 + 1/4)
g("ref_cnsH", H)
ev <- Re(eigen(solve(E) %%*%% H)$values)
g("ref_cns", rows(ev, 1, 9))
d2 <- data.frame(a = factor(c(%s)), b = factor(c(%s)), z1 = c(%s))
ss <- anova(lm(z1 ~ a * b, d2))
g("ref_err", rows(ss[1, 2] / ss[3, 2], 1, 2))
"""


def generate_test():
    script = R_TEST % (rvec(G), rvec(Y1), rvec(Y2), rvec(A2), rvec(B2), rvec(Z1))
    out = subprocess.run(["Rscript", "-e", script], check=True, capture_output=True, text=True).stdout
    return "* Generated by tests/ref/manova_ref.py; do not edit.\n" + out


G3 = [1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3]
W1 = [4.5, 5.0, 5.0, 5.5, 0.5, 2.0, 4.0, 5.5, 1.0, 1.0, 1.0, 1.0]
W2 = [2.5, 2.0, 3.0, 0.5, 2.5, 7.0, 6.0, 4.5, 7.0, 7.0, 7.0, 7.0]

R_ONEWAY = r"""
g <- function(name, m) {
  m <- as.matrix(m)
  rows <- apply(m, 1, function(r) paste(sprintf("%%.17g", r), collapse = ", "))
  cat(sprintf("matrix %%s = (%%s)\n", name, paste(rows, collapse = " \\ ")))
}
rows <- function(e, q, dfr) t(sapply(list(stats:::Wilks, stats:::Pillai, stats:::HL, stats:::Roy), function(f) {
  v <- f(e, q, dfr); c(v, pf(v[2], v[3], v[4], lower.tail = FALSE)) }))
d <- data.frame(g = factor(c(%s)), y1 = c(%s), y2 = c(%s))
fit <- manova(cbind(y1, y2) ~ g, d)
s <- summary(fit)
g("ow_stat", t(sapply(c("Wilks", "Pillai", "Hotelling-Lawley", "Roy"), function(t) summary(fit, test = t)$stats[1, 2:6])))
g("ow_E", s$SS$Residuals)
g("ow_H", s$SS$g)
g("ow_eig", s$Eigenvalues)
g("ow_B", coef(fit)[c(2, 3, 1), ])
g("ow_ytF", anova(lm(I(y1 - y2) ~ g, d))[1, 4])
m <- aggregate(cbind(y1, y2) ~ g, d, mean)
dd <- as.numeric(m[2, 2:3] - m[3, 2:3])
g("ow_cns", rows(Re(eigen(solve(s$SS$Residuals) %%*%% (outer(dd, dd) / 0.5))$values), 1, 9))
"""


def generate_oneway():
    script = R_ONEWAY % (rvec(G3), rvec(W1), rvec(W2))
    out = subprocess.run(["Rscript", "-e", script], check=True, capture_output=True, text=True).stdout
    return "* Generated by tests/ref/manova_ref.py; do not edit.\n" + out


def main():
    rc = keep(OUT, generate(), "R and statsmodels")
    rc = rc or keep(OUT_SCRIPT, generate_script(), "R")
    rc = rc or keep(OUT_TEST, generate_test(), "R")
    return rc or keep(OUT_ONEWAY, generate_oneway(), "R")


if __name__ == "__main__":
    sys.exit(main())
