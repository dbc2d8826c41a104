#!/usr/bin/python3
"""Reference fits for tests/scripts/regress/regress_shift.do: the
least-squares, two-stage least-squares and absorbed (absorb(), the
clusters' indicators) fits of _regress under every weight kind and every
variance it takes (model, robust, HC2, HC3, cluster),
on three random datasets whose first covariate (and, for the two-stage
fit, its instrument) is shifted by 0, 1e4 and 1e7.

A shift of a covariate by a constant moves only the constant: the slopes,
their standard errors, e(F), e(N) and e(df_r) stay as they are, and the
constant becomes b0 - s b1 with the variance V00 - 2 s V01 + s^2 V11. The
data are multiples of 1/64 below 2^8 in magnitude, so that every shifted
value is exact and the fits at the three shifts are fits of the same data.
A fourth dataset has x2 within 1e-4 of x1 (near_collinear()), for its
sampling-weighted cluster fit only. The values file holds the data (row
vectors data<d>_<variable> of x1, x2, z1, y, w and cl) and, for each cell, ref_<d>_<est>_<wt>_<vce>_<s>_b and
_se (the kernel's order: x1, x2, _cons) and ref_<d>_<est>_<wt>_<vce>_s
(e(N), e(df_r), e(F)).

The fits here are the textbook formulas in numpy on the unshifted data.
The weights as the kernel uses them: frequency weights (fw) count each
observation w times, analytic (aw) and sampling (pw) weights are scaled to
sum to the number of observations, importance weights (iw) enter as they
are (ix: importance weights 1.1 w, whose sum is not whole); N is the
number of observations, or the sum of the weights for fw and iw, which
e(N) and e(df_r) show truncated. With B = (X'WX)^-1 (X the regressors, or for the two-stage fit their
projection on the instruments, Xh), e the residuals (y less the fit with
the observed regressors) and k = 3 coefficients:

  - model: V = s2 B, s2 = sum(w e^2) / (N - k) (the two-stage fit: over
    N - k truncated);
  - robust: V = N/(N - k) B M B, M = sum of (w e)^2 x x' (fw: w e^2 x x');
  - hc2, hc3: M with (w e)^2 (fw: w e^2) divided by 1 - h or (1 - h)^2,
    h = x'Bx times w (not for fw); no factor;
  - cluster: M = sum over clusters of u u', u = sum of w e x,
    V = G/(G - 1) (N - 1)/(N - k) B M B, e(df_r) = G - 1;
  - e(F): the Wald statistic of the slopes, b_s' V_ss^-1 b_s / 2 (for the
    model variance of the least-squares fit the same as mss / 2 / s2).

The absorbed fit is the regression on the deviations from the clusters'
weighted means with G - 1 more parameters (p = k + G - 1 in the place of
k, also in the cluster factor); its constant is ybar - xbar'b at the grand
means, with the variance of that construction (see fit_absorbed).

The script fails unless R agrees with every cell within 1e-9 (1e-6 for
the near-collinear fit, whose conditioning costs eight digits): lm (with
one indicator per cluster for the absorbed fit, whose slopes are compared)
and AER's ivreg with the sandwich package's vcovHC (HC1, HC2, HC3) and
vcovCL (HC1), on the data with each observation repeated w times for
frequency weights; for importance weights R's variances, whose degrees of
freedom count observations, are rescaled to the sum of the weights.

The test's hascons rows fit the same cells with the user's constant column
(one) in the list and _cons appended (and omitted): their values are the
cells' own, and the script also fails unless statsmodels' WLS on that
design (x1, x2, one, hasconst) agrees with every least-squares cell within
1e-9, under the same scalings of its variances as R's. Its two-stage
hascons rows without the user's constant among the exogenous regressors
(none, one only among the instruments, one as an endogenous regressor)
are the two-stage cells' own as well.

    regress_shift_ref.py            rewrite the kept values
    regress_shift_ref.py --check    exit 1 when the kept values differ
"""
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # nothing written beside the scripts
sys.path.insert(0, HERE)
from _keep import keep, mat, vec  # noqa: E402
from _rscript import run_rscript  # noqa: E402

VALUES = os.path.join(HERE, "..", "scripts", "regress", "regress_shift.values")
SIZES = (60, 80, 100)  # datasets 1-3; dataset 4 is near_collinear()
SHIFTS = (("0", 0.0), ("1e4", 1e4), ("1e7", 1e7))
# ix: importance weights 1.1 w, whose sums are not whole numbers.
WEIGHTS = ("none", "fw", "aw", "pw", "iw", "ix")
VARIANCES = {"ols": ("mod", "rob", "hc2", "hc3", "cl"), "iv": ("mod", "rob", "cl"), "ab": ("mod", "rob", "cl")}
K = 3


def cell_taken(wt, vce):
    """Sampling weights imply a robust variance."""
    return not (wt == "pw" and vce == "mod")


def grid(a):
    return np.round(a * 64) / 64


def dataset(d):
    """Dataset d: x1 skewed, x2 normal, z1 an instrument of x1, errors whose
    spread grows with x1, weights 1..3 and clusters of unequal size."""
    rng = np.random.default_rng(8006 + d)
    n = SIZES[d - 1]
    x1 = grid(rng.gamma(2.0, 1.0, n) - 2)
    x2 = grid(rng.normal(0, 1.5, n))
    z1 = grid(0.8 * x1 + rng.normal(0, 1, n))
    u = rng.normal(0, 1, n) * (0.5 + np.abs(x1))
    y = grid(1 + 0.7 * x1 - 0.4 * x2 + u + 0.5 * (z1 - 0.8 * x1) * (d == 2))
    w = rng.integers(1, 4, n).astype(float)
    cl = np.sort(rng.integers(1, 9 + 2 * d, n)).astype(float)
    return dict(x1=x1, x2=x2, z1=z1, y=y, w=w, cl=cl)


def weights_of(D, wt):
    n = len(D["y"])
    if wt == "none":
        return np.ones(n)
    if wt == "ix":
        return D["w"] * 1.1
    if wt in ("aw", "pw"):
        return D["w"] * n / D["w"].sum()
    return D["w"].copy()


def near_collinear():
    """Dataset 4: x2 = x1 + k/8192 with k in -3..3, so that x1 and x2 are
    collinear but for 1e-4 (still estimable: R^2 of one on the other about
    1 - 3e-8); a sampling-weighted cluster fit of it once posted a negative
    variance when x1 was shifted."""
    rng = np.random.default_rng(8010)
    n = 120
    x1 = grid(rng.normal(0, 1, n))
    x2 = x1 + rng.integers(-3, 4, n) / 8192
    y = grid(1 + x1 + rng.normal(0, 1, n))
    w = rng.integers(1, 4, n).astype(float)
    cl = np.sort(rng.integers(1, 16, n)).astype(float)
    return dict(x1=x1, x2=x2, z1=np.zeros(n), y=y, w=w, cl=cl)


def fit_absorbed(D, wt, vce):
    """The fit with absorb(cl): the slopes of the regression on the
    covariates' deviations from their clusters' weighted means, G - 1 more
    parameters in the degrees of freedom; the constant is ybar - xbar'b at
    the grand means, with the variance of its construction, T R T' where R
    is the variance about the means (the slopes' block, 1/N for the
    constant) and T = [I 0; -xbar' 1]."""
    n = len(D["y"])
    w = weights_of(D, wt)
    N = w.sum() if wt in ("fw", "iw", "ix") else float(n)
    labels = np.unique(D["cl"])
    G = len(labels)
    X = np.column_stack([D["x1"], D["x2"]])
    y = D["y"]
    Xw, yw = X.copy(), y.copy()
    for c in labels:
        i = D["cl"] == c
        Xw[i] -= np.sum(w[i, None] * X[i], axis=0) / w[i].sum()
        yw[i] -= np.sum(w[i] * y[i]) / w[i].sum()
    C = np.linalg.inv(Xw.T @ (w[:, None] * Xw))
    bs = C @ (Xw.T @ (w * yw))
    e = yw - Xw @ bs
    p = K + G - 1
    s2 = float(np.sum(w * e * e)) / (N - p)
    df_r = N - p
    Xc = np.column_stack([Xw, np.ones(n)])
    Vt = np.zeros((K, K))
    Vt[:2, :2] = C
    Vt[2, 2] = 1 / N
    sc = w * e
    q = w * e * e if wt == "fw" else sc * sc
    if vce == "mod":
        R = s2 * Vt
    elif vce == "rob":
        R = N / (N - p) * Vt @ ((Xc * q[:, None]).T @ Xc) @ Vt
    else:
        U = np.array([(Xc[D["cl"] == c] * sc[D["cl"] == c][:, None]).sum(axis=0) for c in labels])
        R = G / (G - 1) * (N - 1) / (N - p) * Vt @ (U.T @ U) @ Vt
        df_r = G - 1
    xbar = np.sum(w[:, None] * X, axis=0) / w.sum()
    T = np.eye(K)
    T[2, :2] = -xbar
    V = T @ R @ T.T
    V = (V + V.T) / 2
    b = np.array([bs[0], bs[1], np.sum(w * y) / w.sum() - xbar @ bs])
    F = float(bs @ np.linalg.solve(V[:2, :2], bs)) / 2
    return dict(b=b, V=V, N=N, df_r=df_r, F=F)


def fit(D, est, wt, vce):
    if est == "ab":
        return fit_absorbed(D, wt, vce)
    n = len(D["y"])
    X = np.column_stack([D["x1"], D["x2"], np.ones(n)])
    y = D["y"]
    w = weights_of(D, wt)
    N = w.sum() if wt in ("fw", "iw", "ix") else float(n)
    if est == "iv":
        Z = np.column_stack([D["z1"], D["x2"], np.ones(n)])
        Xh = Z @ np.linalg.solve(Z.T @ (w[:, None] * Z), Z.T @ (w[:, None] * X))
    else:
        Xh = X
    B = np.linalg.inv(Xh.T @ (w[:, None] * Xh))
    b = B @ (Xh.T @ (w * y))
    e = y - X @ b
    # The two-stage fit divides by e(df_r), N - k truncated.
    s2 = float(np.sum(w * e * e)) / (np.trunc(N - K) if est == "iv" else N - K)
    df_r = N - K
    # The score of an observation (w e, the frequency weights' e counted w
    # times) and the weight of its squared row in the meat.
    sc = w * e
    q = w * e * e if wt == "fw" else sc * sc
    if vce == "mod":
        V = s2 * B
    elif vce in ("rob", "hc2", "hc3"):
        f = N / (N - K)
        if vce != "rob":
            h = np.einsum("ij,jk,ik->i", Xh, B, Xh)
            if wt != "fw":
                h = h * w
            q = q / ((1 - h) if vce == "hc2" else (1 - h) ** 2)
            f = 1.0
        V = f * B @ ((Xh * q[:, None]).T @ Xh) @ B
    else:
        labels = np.unique(D["cl"])
        U = np.array([(Xh[D["cl"] == c] * sc[D["cl"] == c][:, None]).sum(axis=0) for c in labels])
        G = len(labels)
        V = G / (G - 1) * (N - 1) / (N - K) * B @ (U.T @ U) @ B
        df_r = G - 1
    V = (V + V.T) / 2
    bs = b[:2]
    F = float(bs @ np.linalg.solve(V[:2, :2], bs)) / 2
    return dict(b=b, V=V, N=N, df_r=df_r, F=F)


def shifted(r, s):
    """The fit with x1 (and z1) shifted by s: the constant moves."""
    b = r["b"].copy()
    V = r["V"]
    b[2] = b[2] - s * b[0]
    v00 = V[2, 2] - 2 * s * V[0, 2] + s * s * V[0, 0]
    se = np.sqrt(np.array([V[0, 0], V[1, 1], v00]))
    return b, se


NEAR = (4, "ols", "pw", "cl")


def data_of(d):
    return near_collinear() if d == 4 else dataset(d)


def cells():
    out = {NEAR: fit(near_collinear(), "ols", "pw", "cl")}
    for d in (1, 2, 3):
        D = dataset(d)
        for est, vces in VARIANCES.items():
            for wt in WEIGHTS:
                for vce in vces:
                    if cell_taken(wt, vce):
                        out[(d, est, wt, vce)] = fit(D, est, wt, vce)
    return out


# ---- the peer ----------------------------------------------------------------------

R_PROGRAM = r"""
suppressMessages({library(sandwich); library(AER)})
d <- read.csv(commandArgs(TRUE)[1])
n <- nrow(d)
out <- function(tag, v) cat(tag, ":", sprintf("%.17g", v), "\n")
k <- 3
ord <- c("x1", "x2", "(Intercept)")
wts <- function(dd, wt) {
  if (wt == "none" || wt == "fw") rep(1, nrow(dd)) else if (wt == "iw") dd$w else
    if (wt == "ix") dd$w * 1.1 else dd$w * n / sum(dd$w)
}
for (est in c("ols", "iv")) for (wt in c("none", "fw", "aw", "pw", "iw", "ix")) {
  dd <- if (wt == "fw") d[rep(seq_len(n), d$w), ] else d
  ww <- wts(dd, wt)
  dd$ww <- ww
  f <- if (est == "ols") lm(y ~ x1 + x2, dd, weights = ww) else
    ivreg(y ~ x1 + x2 | z1 + x2, data = dd, weights = ww)
  N <- if (wt %in% c("iw", "ix")) sum(ww) else nrow(dd)
  r <- nrow(dd)
  out(paste(est, wt, "b"), coef(f)[ord])
  vs <- list(rob = vcovHC(f, type = "HC0") * N / (N - k),
             cl = vcovCL(f, cluster = ~cl, type = "HC0", cadjust = TRUE) * (N - 1) / (N - k))
  if (wt != "pw") vs$mod <- vcov(f) * (r - k) / (if (est == "iv") trunc(N - k) else N - k)
  if (est == "ols") {
    vs$hc2 <- vcovHC(f, type = "HC2")
    vs$hc3 <- vcovHC(f, type = "HC3")
  }
  for (v in names(vs)) out(paste(est, wt, v, "se"), sqrt(diag(vs[[v]]))[ord])
}
# absorb(cl): the regression with one indicator per cluster, whose G - 1
# further parameters enter every factor.
for (wt in c("none", "fw", "aw", "pw", "iw", "ix")) {
  dd <- if (wt == "fw") d[rep(seq_len(n), d$w), ] else d
  dd$ww <- wts(dd, wt)
  f <- lm(y ~ x1 + x2 + factor(cl), dd, weights = ww)
  N <- if (wt %in% c("iw", "ix")) sum(dd$ww) else nrow(dd)
  r <- nrow(dd)
  p <- length(coef(f))
  G <- length(unique(dd$cl))
  out(paste("ab", wt, "b"), coef(f)[c("x1", "x2")])
  vs <- list(rob = vcovHC(f, type = "HC0") * N / (N - p),
             cl = vcovCL(f, cluster = ~cl, type = "HC0", cadjust = TRUE) * (N - 1) / (N - p))
  if (wt != "pw") vs$mod <- vcov(f) * (r - p) / (N - p)
  for (v in names(vs)) out(paste("ab", wt, v, "se"), sqrt(diag(vs[[v]]))[c("x1", "x2")])
}
"""


def check_peer(out):
    """Fails unless R's fits agree with every kept cell."""
    bad = []
    for d in (1, 2, 3, 4):
        D = data_of(d)
        text = run_rscript(R_PROGRAM, D)
        if text is None:
            sys.exit("Rscript is needed for the cross-check (r-base-core, r-cran-sandwich, r-cran-aer)")
        got = {}
        for line in text.splitlines():
            tag, values = line.split(":")
            # (R's fits that the dataset cannot have, the two-stage ones of
            # dataset 4, give NA.)
            got[tuple(tag.split())] = np.array([np.nan if v == "NA" else float(v) for v in values.split()])
        for (dd, est, wt, vce), r in out.items():
            if dd != d:
                continue
            se = np.sqrt(np.diag(r["V"]))
            # With absorb() R's constant is another parameter: the slopes.
            m = 2 if est == "ab" else 3
            # The near-collinear fit loses eight digits to its conditioning.
            tol = 1e-6 if d == 4 else 1e-9
            for what, ours, theirs in (("b", r["b"][:m], got.get((est, wt, "b"))),
                                       ("se", se[:m], got.get((est, wt, vce, "se")))):
                if theirs is None or not np.allclose(theirs, ours, rtol=tol, atol=0):
                    bad.append("%d %s %s %s %s: %s against %s" % (d, est, wt, vce, what, theirs, ours))
    for b in bad:
        print(b)
    return 1 if bad else 0


def check_statsmodels(out):
    """Fails unless statsmodels' WLS with the user's constant column (the
    design of the hascons rows) agrees with every least-squares cell."""
    try:
        import statsmodels.api as sm
    except ImportError:
        sys.exit("statsmodels is needed for the cross-check (python3-statsmodels)")
    bad = []
    for (d, est, wt, vce), r in out.items():
        if est != "ols":
            continue
        D = data_of(d)
        n = len(D["y"])
        rep = np.repeat(np.arange(n), D["w"].astype(int)) if wt == "fw" else np.arange(n)
        X = np.column_stack([D["x1"], D["x2"], np.ones(n)])[rep]
        y, cl = D["y"][rep], D["cl"][rep]
        ww = np.ones(len(rep)) if wt == "fw" else weights_of(D, wt)
        rows = len(rep)
        N = ww.sum() if wt in ("iw", "ix") else float(rows)
        m = sm.WLS(y, X, weights=ww, hasconst=True)
        if vce == "mod":
            f = m.fit()
            V = f.cov_params() * (rows - K) / (N - K)
        elif vce == "rob":
            V = m.fit(cov_type="HC0").cov_params() * N / (N - K)
        elif vce in ("hc2", "hc3"):
            V = m.fit(cov_type=vce.upper()).cov_params()
        else:
            G = len(np.unique(cl))
            f = m.fit(cov_type="cluster", cov_kwds={"groups": cl, "use_correction": False})
            V = f.cov_params() * G / (G - 1) * (N - 1) / (N - K)
        b = m.fit().params
        tol = 1e-6 if d == 4 else 1e-9
        se = np.sqrt(np.diag(np.asarray(V)))
        if not (np.allclose(b, r["b"], rtol=tol, atol=0) and np.allclose(se, np.sqrt(np.diag(r["V"])), rtol=tol, atol=0)):
            bad.append("statsmodels %d %s %s %s: %s %s against %s %s" % (d, est, wt, vce, b, se, r["b"], np.sqrt(np.diag(r["V"]))))
    for line in bad:
        print(line)
    return 1 if bad else 0


def generate(out):
    lines = ["* Generated by tests/ref/regress_shift_ref.py; do not edit.\n"]
    for d in (1, 2, 3, 4):
        D = data_of(d)
        for v in ("x1", "x2", "z1", "y", "w", "cl"):
            lines.append(vec("data%d_%s" % (d, v), D[v]))
    for (d, est, wt, vce), r in out.items():
        pre = "ref_%d_%s_%s_%s_" % (d, est, wt, vce)
        for tag, s in SHIFTS:
            b, se = shifted(r, s)
            lines.append(vec(pre + tag + "_b", b))
            lines.append(vec(pre + tag + "_se", se))
        # e(N) and e(df_r) are whole: N truncated, and N - k truncated.
        lines.append(vec(pre + "s", [np.trunc(r["N"]), np.trunc(r["df_r"]), r["F"]]))
    return "".join(lines)


def main():
    out = cells()
    rc = check_peer(out)
    rc |= check_statsmodels(out)
    rc |= keep(VALUES, generate(out), "the reference fits")
    return rc


if __name__ == "__main__":
    sys.exit(main())
