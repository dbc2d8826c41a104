#!/usr/bin/python3
"""Reference values for tests/scripts/anova/anova_joint.do: joint tests of
several terms of an unbalanced factorial model, and the multivariate test
of a term against a nested error term.

Joint tests: for each design and set of terms, the hypothesis that every
sum-coded coefficient of those terms is zero, an estimable hypothesis
whose value does not depend on how the fit parameterises the model. R
tests it with car::linearHypothesis on lm() with contr.sum; numpy builds
the sum-coded design itself and computes (Lb)'(L (X'X)^-1 L')^-1 (Lb).
The two must agree. Each row holds SS, df and F.

    d1  the 2 x 3 layout of anova_test.do, model a b a#b
    d2  3 x 3 x 2, model a b c a#b
    d3  2 x 2 x 2, the full factorial

Multivariate: responses y1 y2 on the 2 x 3 layout, model a / b|a: the
hypothesis SSCP of a (type III, car::Anova with contr.sum on the
factorial fit), the error SSCP of b within a (the residual SSCP of y ~ a
less that of y ~ a*b), and R's Wilks, Pillai, Hotelling-Lawley and Roy
rows (statistic, F, df1, df2, p) from the eigenvalues of E^-1 H; and the
same four rows for a and b jointly against the residual
(car::linearHypothesis of the sum-coded a and b coefficients).

    anova_joint_ref.py            rewrite the kept values
    anova_joint_ref.py --check    exit 1 when the kept values differ
"""
import itertools
import os
import subprocess
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # nothing written beside the scripts
sys.path.insert(0, HERE)
from _keep import keep, mat  # noqa: E402

OUT = os.path.join(HERE, "..", "scripts", "anova", "anova_joint.values")

D1 = {
    "y": [1, 3, 5, 2, 8, 9, 7, 4, 6, 1, 3, 12, 10],
    "y2": [2, 5, 4, 6, 3, 7, 8, 5, 2, 4, 9, 6, 11],
    "a": [1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2],
    "b": [1, 1, 2, 2, 3, 3, 3, 1, 1, 1, 2, 3, 3],
}


def d2():
    # Every a#b cell filled, the counts unequal; c crosses them unevenly.
    a, b, c, y = [], [], [], []
    for i in range(1, 31):
        ai, bi = 1 + (i * 7) % 3, 1 + (i * 5 + i // 4) % 3
        a.append(ai)
        b.append(bi)
        c.append(1 + (i * 3 + i // 5) % 2)
        y.append((i * 13) % 17 + 3 * ai - 2 * bi + ai * bi % 3)
    return {"y": y, "a": a, "b": b, "c": c}


def d3():
    a, b, c, y = [], [], [], []
    counts = [2, 3, 1, 2, 4, 2, 3, 3]
    i = 0
    for (ai, bi, ci), n in zip(itertools.product((1, 2), repeat=3), counts):
        for _ in range(n):
            i += 1
            a.append(ai)
            b.append(bi)
            c.append(ci)
            y.append((i * 11) % 13 + 2 * ai + bi * ci)
    return {"y": y, "a": a, "b": b, "c": c}


D2, D3 = d2(), d3()

# (name, data, factors, model terms, the joint tests)
CASES = [
    ("d1", D1, ["a", "b"], [("a",), ("b",), ("a", "b")], [("a", "b")]),
    ("d2", D2, ["a", "b", "c"], [("a",), ("b",), ("c",), ("a", "b")],
     [("a", "c"), ("a", "b"), ("b", "c"), ("a", "b", "c")]),
    ("d3", D3, ["a", "b", "c"],
     [("a",), ("b",), ("c",), ("a", "b"), ("a", "c"), ("b", "c"), ("a", "b", "c")],
     [("a", "b"), ("a", ("b", "c")), (("a", "b"), "c")]),
]


def term_name(t, sep):
    return sep.join(t)


def as_terms(test):
    return [t if isinstance(t, tuple) else (t,) for t in test]


def sum_coded(data, factors, terms):
    """The sum-coded design and, per term, its column indices."""
    n = len(data["y"])
    codes = {}
    for f in factors:
        levels = sorted(set(data[f]))
        z = np.zeros((n, len(levels) - 1))
        for r, v in enumerate(data[f]):
            k = levels.index(v)
            if k == len(levels) - 1:
                z[r, :] = -1
            else:
                z[r, k] = 1
        codes[f] = z
    cols, where = [np.ones((n, 1))], {}
    at = 1
    for t in terms:
        block = np.ones((n, 1))
        for f in t:
            block = np.einsum("ri,rj->rij", block, codes[f]).reshape(n, -1)
        cols.append(block)
        where[t] = list(range(at, at + block.shape[1]))
        at += block.shape[1]
    return np.hstack(cols), where


def numpy_joint(data, factors, terms, test):
    X, where = sum_coded(data, factors, terms)
    y = np.array(data["y"], dtype=float)
    XtXi = np.linalg.inv(X.T @ X)
    b = XtXi @ X.T @ y
    rss = float(np.sum((y - X @ b) ** 2))
    df_r = len(y) - X.shape[1]
    idx = [c for t in as_terms(test) for c in where[t]]
    L = np.zeros((len(idx), X.shape[1]))
    for r, c in enumerate(idx):
        L[r, c] = 1
    Lb = L @ b
    ss = float(Lb @ np.linalg.solve(L @ XtXi @ L.T, Lb))
    df = len(idx)
    return [ss, df, ss / df / (rss / df_r)]


R_JOINT = r"""
suppressMessages(library(car))
options(contrasts = c("contr.sum", "contr.poly"))
d <- data.frame(y = c(%s), %s)
f <- lm(%s, d)
lab <- attr(terms(f), "term.labels")
asg <- attr(model.matrix(f), "assign")
cf <- names(coef(f))
for (test in list(%s)) {
  k <- which(asg %%in%% match(test, lab))
  h <- linearHypothesis(f, cf[k])
  cat(sprintf("%%.17g", c(h[2, "Sum of Sq"], h[2, "Df"], h[2, "F"])), "\n")
}
"""


def r_joint(data, factors, terms, tests):
    cols = ", ".join("%s = factor(c(%s))" % (f, ", ".join(map(str, data[f]))) for f in factors)
    formula = "y ~ " + " + ".join(term_name(t, ":") for t in terms)
    tl = ", ".join("c(%s)" % ", ".join('"%s"' % term_name(t, ":") for t in as_terms(test)) for test in tests)
    script = R_JOINT % (", ".join(map(str, data["y"])), cols, formula, tl)
    out = subprocess.run(["Rscript", "-e", script], check=True, capture_output=True, text=True).stdout
    return [list(map(float, line.split())) for line in out.split("\n") if line.strip()]


R_NEST = r"""
suppressMessages(library(car))
options(contrasts = c("contr.sum", "contr.poly"))
g <- function(...) cat(sprintf("%%.17g", c(...)), "\n")
d <- data.frame(y1 = c(%s), y2 = c(%s), a = factor(c(%s)), b = factor(c(%s)))
full <- lm(cbind(y1, y2) ~ a * b, d)
H <- Anova(full, type = 3)$SSP$a
E <- crossprod(resid(lm(cbind(y1, y2) ~ a, d))) - crossprod(resid(full))
q <- 1
dfe <- 4
ev <- Re(eigen(solve(E) %%*%% H)$values)
for (f in list(stats:::Wilks, stats:::Pillai, stats:::HL, stats:::Roy)) {
  v <- f(ev, q, dfe)
  g(v, pf(v[2], v[3], v[4], lower.tail = FALSE))
}
g(H)
g(E)
lh <- linearHypothesis(full, c("a1", "b1", "b2"))
ev <- Re(eigen(solve(lh$SSPE) %%*%% lh$SSPH)$values)
for (f in list(stats:::Wilks, stats:::Pillai, stats:::HL, stats:::Roy)) {
  v <- f(ev, 3, 7)
  g(v, pf(v[2], v[3], v[4], lower.tail = FALSE))
}
"""


def nested():
    s = R_NEST % tuple(", ".join(map(str, D1[k])) for k in ("y", "y2", "a", "b"))
    out = subprocess.run(["Rscript", "-e", s], check=True, capture_output=True, text=True).stdout
    rows = [list(map(float, line.split())) for line in out.split("\n") if line.strip()]
    stats, H, E = np.array(rows[:4]), np.array(rows[4]).reshape(2, 2), np.array(rows[5]).reshape(2, 2)
    joint = np.array(rows[6:10])
    # The same matrices from numpy: H of the sum-coded a coefficient, E as
    # the difference of residual cross products.
    Y = np.column_stack([D1["y"], D1["y2"]]).astype(float)
    X, where = sum_coded(D1, ["a", "b"], [("a",), ("b",), ("a", "b")])
    XtXi = np.linalg.inv(X.T @ X)
    B = XtXi @ X.T @ Y
    L = np.zeros((1, X.shape[1]))
    L[0, where[("a",)][0]] = 1
    LB = L @ B
    H_np = LB.T @ np.linalg.solve(L @ XtXi @ L.T, LB)
    Xa, _ = sum_coded(D1, ["a"], [("a",)])
    Ra = Y - Xa @ np.linalg.lstsq(Xa, Y, rcond=None)[0]
    Rf = Y - X @ B
    E_np = Ra.T @ Ra - Rf.T @ Rf
    if not (np.allclose(H, H_np, rtol=1e-10, atol=1e-10) and np.allclose(E, E_np, rtol=1e-10, atol=1e-10)):
        raise SystemExit("numpy and R disagree on the nested SSCP matrices")
    return stats, H, E, joint


def generate():
    out = ["* Generated by tests/ref/anova_joint_ref.py; do not edit.\n"]
    for name, data, factors, terms, tests in CASES:
        theirs = np.array(r_joint(data, factors, terms, tests))
        ours = np.array([numpy_joint(data, factors, terms, t) for t in tests])
        if not np.allclose(ours, theirs, rtol=1e-10, atol=0):
            raise SystemExit("numpy and R disagree on " + name)
        out.append(mat("ref_" + name, ours))
    stats, H, E, joint = nested()
    out.append(mat("ref_nest", stats))
    out.append(mat("ref_mjoint", joint))
    out.append(mat("ref_nestH", H))
    out.append(mat("ref_nestE", E))
    return "".join(out)


def data_lines():
    """The data of d2 and d3 as input lines (printed with --data)."""
    for name, d in (("d2", D2), ("d3", D3)):
        print("*", name)
        for r in zip(d["y"], d["a"], d["b"], d["c"]):
            print(" ".join(map(str, r)))


def main():
    if "--data" in sys.argv:
        data_lines()
        return 0
    return keep(OUT, generate(), "R and numpy")


if __name__ == "__main__":
    sys.exit(main())
