#!/usr/bin/python3
"""Reference fits for tests/scripts/estimation/ml_weights_ref.do: the kernel's
binary, ordered and multinomial maximum-likelihood fits under every weight
kind they take and every variance (model, robust, cluster).

It writes ml_weights_ref.values there, a do-file of matrices and scalars
(the test runs it quietly), and the fixture that builds the data,
ml_weights_ref.inc (the test includes it).

The data, 60 observations: x1 = mod(7n, 11)/4 - 1, x2 = mod(5n, 13)/8; a
binary outcome yb, an ordered outcome yo with four values and a
multinomial outcome ym with three (2 the most frequent, so the base, with
and without the weights), all three made here from x1, x2 and the
disturbance u = mod(17n, 23)/23 + mod(3n, 7)/14 and written into the
fixture as digits; weights w = 1 + mod(n, 3); twelve clusters
cl = ceil(n/5).

The weights as the kernel uses them: frequency weights (fw) count each
observation w times; importance weights (iw) multiply each observation's
log likelihood by w; analytic weights (aw) do the same with the weights
scaled to sum to the number of observations, and sampling weights (pw) are
analytic weights with the robust variance. The model variance is the
inverse of the negative Hessian of the weighted log likelihood; the robust
one the sandwich V (sum of z z') V times N/(N - 1), and the clustered one
V (sum of Z Z') V times G/(G - 1), with z = w s the weighted score of an
observation (fw: the score counted w times, N the sum of the weights) and
Z the sum of z over a cluster, G clusters.

For each cell (estimator lg, pb, olg, opb, mlg; weight none, fw, aw, pw,
iw; variance mod, rob, cl) that the kernel takes, the values file holds
ref_E_W_V_b (the estimates in the kernel's order), ref_E_W_V_se,
ref_E_W_V_ll and ref_E_W_V_N (the observations, or the sum of the
frequency or importance weights). The fits are Newton-Raphson to full
convergence with the analytic derivatives (those of the ordered models
from ologit_ref.py, those of the multinomial one from mlogit_ref.py), and
the script fails unless the peers agree with every cell it keeps:

  - the estimates: R's glm (binomial, the effective weights as prior
    weights) within 1e-7, MASS's polr and nnet's multinom within 1e-5 (the
    tolerances of their optimisers);
  - the standard errors of the binary and multinomial models: statsmodels'
    Logit, Probit and MNLogit (observed information, as the kernel's) on
    the data with each observation repeated w times, the robust variance
    of sampling weights clustered by the original observation (its copies
    add up to w times its score), within 1e-8; those of the logit model
    also R's glm and the survey package's svyglm (the weights as sampling
    weights, an observation or a cluster the primary unit, frequency
    weights by expanding the data), within 1e-6;
  - the log likelihoods: statsmodels' fits above (the analytic weights'
    as those of the raw weights times N over their sum) within 1e-12, and
    polr's within 1e-9;
  - the robust and clustered standard errors of the ordered models: the
    survey package's svyolr, within 1e-6; their model variances through
    the analytic Hessian against a difference quotient of its gradient
    (polr's own is a numerical Hessian).

    ml_weights_ref.py            rewrite the kept files
    ml_weights_ref.py --check    exit 1 when the kept files differ
"""
import os
import sys
import warnings

import numpy as np
import statsmodels.api as sm
from scipy.special import expit
from scipy.stats import norm

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # nothing written beside the scripts
sys.path.insert(0, HERE)
from _keep import keep, vec  # noqa: E402
from _rscript import run_rscript  # noqa: E402
import mlogit_ref  # noqa: E402
import ologit_ref  # noqa: E402

DIR = os.path.join(HERE, "..", "scripts", "estimation")
FIXTURE = os.path.join(DIR, "ml_weights_ref.inc")
VALUES = os.path.join(DIR, "ml_weights_ref.values")
N = 60

ESTIMATORS = ("lg", "pb", "olg", "opb", "mlg")
# The weight kinds each estimator takes (the binary ones take aweights
# only under version 9.0 and below).
WEIGHTS = {"lg": ("none", "fw", "pw", "iw"), "pb": ("none", "fw", "pw", "iw"),
           "olg": ("none", "fw", "aw", "pw", "iw"), "opb": ("none", "fw", "aw", "pw", "iw"),
           "mlg": ("none", "fw", "aw", "pw", "iw")}
VARIANCES = ("mod", "rob", "cl")


def cell_taken(wt, vce):
    """Sampling weights imply the robust variance; importance weights
    refuse it."""
    return not (wt == "pw" and vce == "mod") and not (wt == "iw" and vce != "mod")


def data():
    n = np.arange(1, N + 1)
    x1 = (n * 7 % 11) / 4 - 1
    x2 = (n * 5 % 13) / 8
    u = (n * 17 % 23) / 23 + (n * 3 % 7) / 14
    yb = (0.9 * x1 - 0.7 * x2 + 2.2 * (u - 0.7) > 0).astype(int)
    yo = np.zeros(N, int)
    so = 0.8 * x1 - 0.5 * x2 + 1.6 * u
    for r, i in enumerate(np.argsort(so, kind="stable")):
        yo[i] = 1 + (r >= 15) + (r >= 32) + (r >= 47)
    ym = np.full(N, 2)
    ym[np.argsort(-(x1 + 1.5 * u), kind="stable")[:17]] = 1
    rest = [i for i in np.argsort(-(x2 - 0.8 * x1 + 1.2 * (1 - u)), kind="stable") if ym[i] == 2][:14]
    ym[rest] = 3
    w = (1 + n % 3).astype(float)
    cl = np.ceil(n / 5)
    for y in (ym,):
        for ww in (np.ones(N), w):
            counts = [np.sum(ww[y == v]) for v in (1, 2, 3)]
            assert np.argmax(counts) == 1, counts
    return dict(x1=x1, x2=x2, yb=yb, yo=yo, ym=ym, w=w, cl=cl)


def fixture_text(D):
    digits = lambda y: "".join(str(int(v)) for v in y)  # noqa: E731
    return ("* Test data of ml_weights_ref.do, generated by tests/ref/ml_weights_ref.py.\n"
            "drop _all\n"
            "set obs %d\n"
            "generate double x1 = mod(_n*7, 11)/4 - 1\n"
            "generate double x2 = mod(_n*5, 13)/8\n"
            'generate byte yb = real(substr("%s", _n, 1))\n'
            'generate byte yo = real(substr("%s", _n, 1))\n'
            'generate byte ym = real(substr("%s", _n, 1))\n'
            "generate byte w = 1 + mod(_n, 3)\n"
            "generate byte cl = ceil(_n/5)\n") % (N, digits(D["yb"]), digits(D["yo"]), digits(D["ym"]))


# ---- the models: log likelihood, gradient, Hessian and the score rows --------------


def binary(link):
    """The binary logit or probit model on X (with the constant last)."""

    def derivs(theta, X, y, w):
        xb = X @ theta
        q = 2 * y - 1
        if link == "lg":
            p = expit(xb)
            lli = np.where(y == 1, np.log(p), np.log1p(-p))
            d1 = y - p
            d2 = -p * (1 - p)
        else:
            P = norm.cdf(q * xb)
            lam = q * norm.pdf(xb) / P
            lli = np.log(P)
            d1 = lam
            d2 = -lam * (lam + xb)
        S = d1[:, None] * X
        g = (w[:, None] * S).sum(axis=0)
        H = (X * (w * d2)[:, None]).T @ X
        return float(np.sum(w * lli)), g, H, S

    return derivs


def ordered(link):
    """The ordered logit or probit model: the slopes on X (no constant),
    then the cut points; y takes the values 1 .. K."""
    m = "lg" if link == "olg" else "pb"

    def derivs(theta, X, y, w):
        K = int(y.max())
        off = np.zeros(len(y))
        g, H = ologit_ref.derivs(m, theta, X, y, w, off, K)
        ll = ologit_ref.loglik(m, theta, X, y, w, off, K)
        Sc = ologit_ref.obs_scores(m, theta, X, y, off, K)
        S = np.column_stack([Sc[:, :1] * X, Sc[:, 1:]])
        return ll, g, H, S

    return derivs


def multinomial(theta, X, y, w):
    """The multinomial logit model, base outcome 2, in the kernel's layout
    (an equation per other outcome: x1, x2, _cons)."""
    return mlogit_ref.derivs(X, y, w, [1, 2, 3], 2, theta)


def newton(derivs, theta, X, y, w):
    for _ in range(200):
        _, g, H, _ = derivs(theta, X, y, w)
        step = np.linalg.solve(H, g)
        theta = theta - step
        if np.max(np.abs(step)) < 1e-15 * max(1.0, np.max(np.abs(theta))):
            break
    return theta


def model_of(est, D):
    """The derivatives, the design, the outcome and the start of a model."""
    X2 = np.column_stack([D["x1"], D["x2"]])
    X3 = np.column_stack([X2, np.ones(N)])
    if est in ("lg", "pb"):
        return binary(est), X3, D["yb"], np.zeros(3)
    if est in ("olg", "opb"):
        cuts = ologit_ref.start("lg" if est == "olg" else "pb", D["yo"], np.ones(N), 4)
        return ordered(est), X2, D["yo"], np.concatenate([np.zeros(2), cuts])
    return multinomial, X3, D["ym"], np.zeros(6)


def effective_weights(wt, w):
    if wt == "none":
        return np.ones(N)
    if wt in ("aw", "pw"):
        return w * N / np.sum(w)
    return w


def fit(est, wt, vce, D):
    derivs, X, y, start = model_of(est, D)
    we = effective_weights(wt, D["w"])
    theta = newton(derivs, start, X, y, we)
    ll, g, H, S = derivs(theta, X, y, we)
    assert np.max(np.abs(g)) < 1e-9, (est, wt, g)
    V = np.linalg.inv(-H)
    n_eff = float(np.sum(we)) if wt == "fw" else float(N)
    # e(N) counts the frequency and the importance weights.
    n_post = float(np.sum(we)) if wt in ("fw", "iw") else float(N)
    if vce == "rob":
        if wt == "fw":
            meat = (S * we[:, None]).T @ S
        else:
            Z = S * we[:, None]
            meat = Z.T @ Z
        V = n_eff / (n_eff - 1) * V @ meat @ V
    elif vce == "cl":
        Z = S * we[:, None]
        labels = np.unique(D["cl"])
        C = np.array([Z[D["cl"] == c].sum(axis=0) for c in labels])
        G = len(labels)
        V = G / (G - 1) * V @ (C.T @ C) @ V
    V = (V + V.T) / 2
    return dict(b=theta, V=V, se=np.sqrt(np.diag(V)), ll=ll, N=n_post)


def cells(D):
    out = {}
    for est in ESTIMATORS:
        for wt in WEIGHTS[est]:
            for vce in VARIANCES:
                if cell_taken(wt, vce):
                    out[(est, wt, vce)] = fit(est, wt, vce, D)
    return out


# ---- the peers -------------------------------------------------------------------

R_PROGRAM = r"""
suppressMessages({library(MASS); library(nnet); library(survey)})
d <- read.csv(commandArgs(TRUE)[1])
n <- nrow(d)
d$aw <- d$w * n / sum(d$w)
d$one <- 1
d$yof <- factor(d$yo, ordered = TRUE)
d$ymf <- relevel(factor(d$ym), ref = "2")
e <- d[rep(seq_len(n), d$w), ]
wcol <- c(none = "one", fw = "w", aw = "aw", pw = "aw", iw = "w")
out <- function(tag, v) cat(tag, ":", sprintf("%.17g", v), "\n")
links <- list(lg = "logit", pb = "probit")
olinks <- list(olg = "logistic", opb = "probit")
ctl <- list(reltol = 1e-15, maxit = 10000)
for (m in names(links)) for (wt in c("none", "fw", "pw", "iw")) {
  f <- suppressWarnings(glm(yb ~ x1 + x2, binomial(links[[m]]), d, weights = d[[wcol[[wt]]]],
                            control = glm.control(epsilon = 1e-15, maxit = 100)))
  b <- coef(f)[c("x1", "x2", "(Intercept)")]
  out(paste(m, wt, "b"), b)
  if (m == "lg" && wt != "pw") out(paste(m, wt, "mod", "se"), sqrt(diag(vcov(f)))[c("x1", "x2", "(Intercept)")])
}
for (m in names(olinks)) for (wt in c("none", "fw", "aw", "pw", "iw")) {
  f <- polr(yof ~ x1 + x2, d, weights = d[[wcol[[wt]]]], method = olinks[[m]], control = ctl)
  out(paste(m, wt, "b"), c(coef(f), f$zeta))
  out(paste(m, wt, "ll"), -f$deviance / 2)
}
for (wt in c("none", "fw", "aw", "pw", "iw")) {
  f <- multinom(ymf ~ x1 + x2, d, weights = d[[wcol[[wt]]]], trace = FALSE, reltol = 1e-16,
                abstol = 1e-16, maxit = 10000)
  out(paste("mlg", wt, "b"), t(coef(f)[, c("x1", "x2", "(Intercept)")]))
}
# Design-based variances of the same estimators: the weights as sampling
# weights, one observation or one cluster a primary unit; the frequency
# weights by expanding the data. (glm and svyglm build the probit variance
# from the expected information, the kernel from the observed one: the
# probit standard errors are statsmodels'.)
for (wt in c("none", "fw", "aw", "pw")) {
  dd <- if (wt == "fw") e else d
  ww <- if (wt == "fw") ~one else as.formula(paste("~", wcol[[wt]]))
  for (v in c("rob", "cl")) {
    des <- svydesign(ids = if (v == "rob") ~1 else ~cl, weights = ww, data = dd)
    if (wt != "aw") {
      f <- suppressWarnings(svyglm(yb ~ x1 + x2, des, family = quasibinomial("logit"),
                                   control = glm.control(epsilon = 1e-15, maxit = 100)))
      out(paste("lg", wt, v, "se"), sqrt(diag(vcov(f)))[c("x1", "x2", "(Intercept)")])
    }
    for (m in names(olinks)) {
      f <- svyolr(yof ~ x1 + x2, des, method = olinks[[m]], control = ctl)
      out(paste(m, wt, v, "se"), sqrt(diag(vcov(f))))
    }
  }
}
"""


def run_r(D):
    """R's estimates and standard errors, by their tags ("olg fw b",
    "lg pw cl se")."""
    names = ("x1", "x2", "yb", "yo", "ym", "w", "cl")
    text = run_rscript(R_PROGRAM, {v: D[v] for v in names})
    if text is None:
        sys.exit("Rscript is needed for the cross-check (r-base-core, r-cran-mass, r-cran-survey)")
    got = {}
    for line in text.splitlines():
        tag, values = line.split(":")
        got[tuple(tag.split())] = np.array([float(v) for v in values.split()])
    return got


def statsmodels_fit(est, wt, vce, D):
    """statsmodels' standard errors and log likelihood of a cell. Each observation is repeated
    w times, which gives the frequency- and importance-weighted fits and
    their model variances; the robust variance of sampling (or analytic)
    weights is then the one clustered by the original observation, since
    an observation's copies add up to w times its score. The analytic
    weights' model variance is that of the raw weights scaled by their sum
    over N, their log likelihood that of the raw weights scaled by N over
    their sum."""
    X = np.column_stack([D["x1"], D["x2"], np.ones(N)])
    rep = np.ones(N, int) if wt == "none" else D["w"].astype(int)
    Xe = np.repeat(X, rep, axis=0)
    ids = np.repeat(np.arange(N), rep)
    cl = np.repeat(D["cl"], rep)
    if est == "mlg":
        y = np.repeat(np.array([[2, 1, 3].index(v) for v in D["ym"]]), rep)
        model = sm.MNLogit(y, Xe)
    else:
        model = (sm.Logit if est == "lg" else sm.Probit)(np.repeat(D["yb"], rep), Xe)
    kw = {}
    if vce == "rob" and wt in ("none", "fw"):
        kw = dict(cov_type="HC0")
        n = len(ids)
        f = n / (n - 1)
    elif vce != "mod":
        groups = cl if vce == "cl" else ids
        kw = dict(cov_type="cluster", cov_kwds={"groups": groups, "use_correction": False})
        G = len(np.unique(groups))
        f = G / (G - 1)
    else:
        f = float(np.sum(D["w"])) / N if wt == "aw" else 1.0
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        res = model.fit(method="newton", tol=1e-14, maxiter=200, disp=0, **kw)
    scale = N / float(np.sum(D["w"])) if wt in ("aw", "pw") else 1.0
    return np.asarray(res.bse).T.reshape(-1) * np.sqrt(f), res.llf * scale


def check_peers(D, out):
    """Fails unless R and statsmodels agree with every kept cell."""
    bad = []
    got = run_r(D)

    def agree(what, ours, theirs, tol):
        if theirs is None or not np.allclose(theirs, ours, rtol=tol, atol=0):
            bad.append("%s: %s against %s" % (what, theirs, ours))

    for (est, wt, vce), r in out.items():
        # polr and multinom stop at their optimisers' tolerances.
        tol_b = 1e-7 if est in ("lg", "pb") else 1e-5
        agree("%s %s b" % (est, wt), r["b"], got.get((est, wt, "b")), tol_b)
        se = got.get((est, wt, vce, "se"))
        if est == "mlg":
            continue  # statsmodels' below
        if est in ("olg", "opb") and vce == "mod":
            continue  # polr's variance is a numerical Hessian: below
        if est == "pb":
            continue  # statsmodels' below
        agree("%s %s %s se" % (est, wt, vce), r["se"], se, 1e-6)
    # The ordered models' model variances: polr's is a numerical Hessian
    # of its optimiser, so the analytic Hessian of the weighted likelihood
    # is checked against a difference quotient of its gradient instead.
    for est in ("olg", "opb"):
        derivs, X, y, _ = model_of(est, D)
        for wt in WEIGHTS[est]:
            if (est, wt, "mod") not in out:
                continue
            we = effective_weights(wt, D["w"])
            th = out[(est, wt, "mod")]["b"]
            _, _, H, _ = derivs(th, X, y, we)
            h = 1e-6
            Hn = np.column_stack([(derivs(th + h * e, X, y, we)[1] - derivs(th - h * e, X, y, we)[1]) / (2 * h)
                                  for e in np.eye(len(th))])
            agree("%s %s Hessian" % (est, wt), H, Hn, 1e-6)
    # The standard errors of the binary and multinomial models from
    # statsmodels (observed information, as the kernel's): on the data
    # expanded by the weights.
    for (est, wt, vce), r in out.items():
        if est in ("lg", "pb", "mlg"):
            se, ll = statsmodels_fit(est, wt, vce, D)
            agree("%s %s %s se (statsmodels)" % (est, wt, vce), r["se"], se, 1e-8)
            agree("%s %s %s ll (statsmodels)" % (est, wt, vce), r["ll"], ll, 1e-12)
        else:
            agree("%s %s ll" % (est, wt), r["ll"], got.get((est, wt, "ll")), 1e-9)
    for b in bad:
        print(b)
    return 1 if bad else 0


def generate(out):
    lines = ["* Generated by tests/ref/ml_weights_ref.py; do not edit.\n"]
    for (est, wt, vce), r in out.items():
        pre = "ref_%s_%s_%s_" % (est, wt, vce)
        lines.append(vec(pre + "b", r["b"]))
        lines.append(vec(pre + "se", r["se"]))
        lines.append("scalar %sll = %r\n" % (pre, float(r["ll"])))
        lines.append("scalar %sN = %d\n" % (pre, r["N"]))
    return "".join(lines)


def main():
    D = data()
    out = cells(D)
    rc = check_peers(D, out)
    rc |= keep(FIXTURE, fixture_text(D), "the reference script's data")
    # The estimates are end points of Newton's iteration: they keep 1e-9.
    rc |= keep(VALUES, generate(out), "the reference fits", rel=1e-9)
    return rc


if __name__ == "__main__":
    sys.exit(main())
