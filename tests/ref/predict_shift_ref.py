#!/usr/bin/python3
"""Reference predictions for tests/scripts/predict/predict_shift.do: what
_predict forms from a fit's variance (stdp, stdf, stdr, hat, cooksd,
rstandard, rstudent) after _regress under each variance it takes (model,
robust, HC2, HC3, cluster), with and without the user's constant column
(hascons), stdp after the two-stage _regress (model, robust, cluster),
stdp after _logit and _probit (model, robust, cluster), stdp
of both equations and stddp between them after _mlogit (the same
variances) and stdp after _tobit, unweighted and with frequency weights,
on one dataset whose two covariates are both shifted by 0, 1e4, 1e7 and
1e9.

A shift of the covariates by a constant moves only the constant, so every
one of these statistics is the same at every shift: the file holds those
of the unshifted data. The data are multiples of 1/64 below 2^4 in
magnitude, so that every shifted value is exact (1e9 + x keeps the 1/64
of x) and the fits at the four shifts are fits of the same data.

The values are the textbook formulas in numpy, with X = (x1, x2, 1), B =
(X'WX)^-1, e the residuals, s2 = sum(w e^2)/(N - 3), h = x B x':
  - model: stdp = s sqrt(h), stdf = s sqrt(1 + h), stdr = s sqrt(1 - h),
    hat = h, cooksd = h e^2 / (3 s2 (1 - h)^2), rstandard = e / stdr,
    rstudent = e / sqrt(s2_(i) (1 - h)), s2_(i) = (sum(w e^2) - e^2/(1 -
    h)) / (N - 4);
  - robust, hc2, hc3, cluster: stdp = sqrt(x V x') with V the sandwich of
    tests/ref/regress_shift_ref.py (robust N/(N - 3) HC0, HC2, HC3, the
    cluster variance with G/(G - 1) (N - 1)/(N - 3));
  - logit, probit: the maximum-likelihood fit by Newton's method to 1e-15,
    B the inverse of the observed information (for the logit also the
    expected one), stdp = sqrt(x V x') with V = B (model), N/(N - 1) B M B
    with M = sum of w s s' for the scores s (robust), or G/(G - 1) B M B
    with M the sum over clusters of u u', u = sum of w s (cluster).
  - the two-stage fit (z1 the instrument of x1): Xh the projection of X on
    (z1, x2, 1), B = (Xh'WXh)^-1, e = y - X b, the variances as above with
    the rows of Xh;
  - _huber yt w (after the least-squares fit): V = B^-1 M B^-1 with B =
    sum of w x x' and M = sum of yt^2 x x', or with group(cl) the sum over
    the clusters of u u', u = sum of yt x (frequency weights multiply every
    term);
  - mlogit (base outcome 1): Newton's method, B the inverse of the
    information, the sandwiches as for the logit with the scores of both
    equations;
  - tobit (censored from below at 0): Newton's method in (b, ln sigma)
    with the analytic Hessian, V the coefficients' block of its inverse.
N is the number of observations, or the sum of the frequency weights.

Beside them the version-10 anova of y on the factor a (1, 2, 3 in turn)
and the continuous x1, whose fit the test shifts the same way: the partial
sums of squares of a and x1 (the residual sum of squares of the model
without the term less that of the full model), the residual and the model
sums of squares (ref_anova10: ss of a, ss of x1, rss, mss); and Wilks'
lambda of the model test of the version-10 manova of (y, yt) on the same
terms, det(E) / det(T) (ref_manova10).

The script fails unless R agrees with every value within 1e-9: lm with
hatvalues, cooks.distance, rstandard, rstudent and predict(se.fit) on the
data with each observation repeated w times for frequency weights,
sandwich's vcovHC and vcovCL for the other variances, drop1 of lm for the
anova's partial sums of squares, and glm's binomial logit and probit fits
(weights w), with glm's variance for the logit and the inverse of the
observed information at glm's estimates for the probit; the sandwiches of
the unweighted logit from the sandwich package, the others formed from
glm's estimates and scores; AER's ivreg with the sandwich package's
variances on the repeated observations; nnet's multinom estimates with the information
and sandwiches formed from them; survreg's tobit fit (within 1e-7, its
convergence).

    predict_shift_ref.py            rewrite the kept values
    predict_shift_ref.py --check    exit 1 when the kept values differ
"""
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # nothing written beside the scripts
sys.path.insert(0, HERE)
from _keep import keep, vec  # noqa: E402
from _rscript import run_rscript  # noqa: E402

VALUES = os.path.join(HERE, "..", "scripts", "predict", "predict_shift.values")
N_OBS = 60
K = 3
ALL = ("stdp", "stdf", "stdr", "hat", "cooksd", "rstandard", "rstudent")
# (estimator, variance): the statistics the test asks for.
CELLS = [(("reg", v), ALL if v == "mod" else ("stdp",)) for v in ("mod", "rob", "hc2", "hc3", "cl")]
CELLS += [((m, v), ("stdp",)) for m in ("logit", "probit") for v in ("mod", "rob", "cl")]
# After _mlogit (base outcome 1): stdp of the equations of outcomes 2 and 3
# and stddp between them.
CELLS += [(("mlogit", v), ("stdp1", "stdp2", "stddp")) for v in ("mod", "rob", "cl")]
# After _tobit (censored from below at 0): stdp.
CELLS += [(("tobit", "mod"), ("stdp",))]
# After the two-stage fit of y on x1 and x2 with z1 the instrument of x1.
CELLS += [(("iv", v), ("stdp",)) for v in ("mod", "rob", "cl")]
# After _huber yt w on the fit of y on x1 and x2 (mod: single observations;
# cl: group(cl)).
CELLS += [(("huber", v), ("stdp",)) for v in ("mod", "cl")]
WEIGHTS = ("none", "fw")


def grid(a):
    return np.round(a * 64) / 64


def dataset():
    """x1 skewed, x2 normal, errors whose spread grows with x1, a yes/no
    outcome of a logistic latent variable, weights 1..3 and clusters of
    unequal size."""
    rng = np.random.default_rng(18010)
    n = N_OBS
    x1 = grid(np.clip(rng.gamma(2.0, 1.0, n) - 2, -15, 15))
    x2 = grid(np.clip(rng.normal(0, 1.5, n), -15, 15))
    u = rng.normal(0, 1, n) * (0.5 + np.abs(x1))
    y = grid(1 + 0.7 * x1 - 0.4 * x2 + u)
    yb = (0.3 + 0.8 * x1 - 0.6 * x2 + rng.logistic(0, 1, n) > 0).astype(float)
    w = rng.integers(1, 4, n).astype(float)
    cl = np.sort(rng.integers(1, 11, n)).astype(float)
    a = (1 + np.arange(n) % 3).astype(float)
    ym = 1.0 + (x1 + rng.logistic(0, 1, n) > 0) + (x2 + rng.logistic(0, 1, n) > 0.5)
    yt = np.maximum(0.0, grid(0.5 + x1 - x2 + rng.normal(0, 1.5, n)))
    z1 = grid(np.clip(0.8 * x1 + rng.normal(0, 1, n), -15, 15))
    return dict(x1=x1, x2=x2, y=y, yb=yb, w=w, cl=cl, a=a, ym=ym, yt=yt, z1=z1)


def rss_of(X, y):
    b = np.linalg.lstsq(X, y, rcond=None)[0]
    e = y - X @ b
    return float(e @ e)


def anova10(D):
    """ss of a, ss of x1, rss and mss of the fit y = a + x1."""
    y, n = D["y"], len(D["y"])
    one = np.ones(n)
    A = np.column_stack([(D["a"] == v).astype(float) for v in (1, 2)])
    full = rss_of(np.column_stack([one, A, D["x1"]]), y)
    no_a = rss_of(np.column_stack([one, D["x1"]]), y)
    no_x = rss_of(np.column_stack([one, A]), y)
    tss = float(((y - y.mean()) ** 2).sum())
    return np.array([no_a - full, no_x - full, full, tss - full])


def design(D):
    return np.column_stack([D["x1"], D["x2"], np.ones(len(D["y"]))])


def regress(D, wt, vce, iv=False):
    X, y = design(D), D["y"]
    w = D["w"] if wt == "fw" else np.ones(len(y))
    N = w.sum()
    if iv:
        # The regressors' projection on the instruments (z1, x2, 1): the
        # sandwich's rows; the residuals are those of the observed ones.
        Z = np.column_stack([D["z1"], D["x2"], np.ones(len(y))])
        Xh = Z @ np.linalg.solve(Z.T @ (Z * w[:, None]), Z.T @ (X * w[:, None]))
        B = np.linalg.inv(Xh.T @ (Xh * w[:, None]))
        b = B @ (Xh.T @ (w * y))
        e = y - X @ b
        s2 = float(np.sum(w * e * e)) / (N - K)
        if vce == "mod":
            V = s2 * B
        elif vce == "rob":
            V = N / (N - K) * B @ ((Xh * (w * e * e)[:, None]).T @ Xh) @ B
        else:
            labels = np.unique(D["cl"])
            U = np.array([(Xh[D["cl"] == c] * (w * e)[D["cl"] == c][:, None]).sum(axis=0) for c in labels])
            G = len(labels)
            V = G / (G - 1) * (N - 1) / (N - K) * B @ (U.T @ U) @ B
        V = (V + V.T) / 2
        return dict(stdp=np.sqrt(np.einsum("ij,jk,ik->i", X, V, X)))
    B = np.linalg.inv(X.T @ (X * w[:, None]))
    b = B @ (X.T @ (w * y))
    e = y - X @ b
    h = np.einsum("ij,jk,ik->i", X, B, X)
    rss = float(np.sum(w * e * e))
    s2 = rss / (N - K)
    if vce == "mod":
        s = np.sqrt(s2)
        s2i = (rss - e * e / (1 - h)) / (N - K - 1)
        return dict(stdp=s * np.sqrt(h), stdf=s * np.sqrt(1 + h), stdr=s * np.sqrt(1 - h), hat=h,
                    cooksd=h * e * e / (K * s2 * (1 - h) ** 2), rstandard=e / (s * np.sqrt(1 - h)),
                    rstudent=e / np.sqrt(s2i * (1 - h)))
    q = w * e * e
    if vce in ("rob", "hc2", "hc3"):
        f = N / (N - K)
        if vce != "rob":
            q = q / ((1 - h) if vce == "hc2" else (1 - h) ** 2)
            f = 1.0
        V = f * B @ ((X * q[:, None]).T @ X) @ B
    else:
        labels = np.unique(D["cl"])
        U = np.array([(X[D["cl"] == c] * (w * e)[D["cl"] == c][:, None]).sum(axis=0) for c in labels])
        G = len(labels)
        V = G / (G - 1) * (N - 1) / (N - K) * B @ (U.T @ U) @ B
    V = (V + V.T) / 2
    return dict(stdp=np.sqrt(np.einsum("ij,jk,ik->i", X, V, X)))


def binary(D, wt, model, vce):
    """The logit or probit fit by Newton's method; B the inverse of the
    observed information (the probit's, as the Newton steps use it), then
    the variance vce."""
    from scipy.special import expit, log_ndtr
    from scipy.stats import norm
    X, y = design(D), D["yb"]
    w = D["w"] if wt == "fw" else np.ones(len(y))
    b = np.zeros(K)
    for _ in range(200):
        z = X @ b
        if model == "logit":
            p = expit(z)
            g = X.T @ (w * (y - p))
            H = (X * (w * p * (1 - p))[:, None]).T @ X
        else:
            # d/dz log Phi(q z) = q phi/Phi; the second derivative -l (l + z q)
            q = 2 * y - 1
            lam = q * np.exp(norm.logpdf(q * z) - log_ndtr(q * z))
            g = X.T @ (w * lam)
            H = (X * (w * lam * (lam + z))[:, None]).T @ X
        step = np.linalg.solve(H, g)
        b = b + step
        if np.max(np.abs(step)) < 1e-15:
            break
    V = np.linalg.inv(H)
    if vce != "mod":
        # The scores d ll / d z at the estimates.
        z = X @ b
        if model == "logit":
            sc = y - expit(z)
        else:
            q = 2 * y - 1
            sc = q * np.exp(norm.logpdf(q * z) - log_ndtr(q * z))
        N = w.sum()
        if vce == "rob":
            M = (X * (w * sc * sc)[:, None]).T @ X
            V = N / (N - 1) * V @ M @ V
        else:
            labels = np.unique(D["cl"])
            U = np.array([(X[D["cl"] == c] * (w * sc)[D["cl"] == c][:, None]).sum(axis=0) for c in labels])
            G = len(labels)
            V = G / (G - 1) * V @ (U.T @ U) @ V
    V = (V + V.T) / 2
    return dict(stdp=np.sqrt(np.einsum("ij,jk,ik->i", X, V, X)))


def mlogit(D, wt, vce):
    """The multinomial logit of ym (base outcome 1) by Newton's method; B the
    inverse of the information, V as for the logit."""
    X, ym = design(D), D["ym"]
    w = D["w"] if wt == "fw" else np.ones(len(ym))
    Y = np.column_stack([(ym == c).astype(float) for c in (2, 3)])
    b = np.zeros(2 * K)
    for _ in range(200):
        E = np.exp(np.column_stack([X @ b[:K], X @ b[K:]]))
        P = E / (1 + E.sum(axis=1))[:, None]
        g = np.concatenate([X.T @ (w * (Y[:, e] - P[:, e])) for e in (0, 1)])
        H = np.zeros((2 * K, 2 * K))
        for e in (0, 1):
            for f in (0, 1):
                c = P[:, e] * ((e == f) - P[:, f])
                H[e * K:(e + 1) * K, f * K:(f + 1) * K] = (X * (w * c)[:, None]).T @ X
        step = np.linalg.solve(H, g)
        b = b + step
        if np.max(np.abs(step)) < 1e-15:
            break
    V = np.linalg.inv(H)
    if vce != "mod":
        E = np.exp(np.column_stack([X @ b[:K], X @ b[K:]]))
        P = E / (1 + E.sum(axis=1))[:, None]
        S = np.column_stack([X * (Y[:, e] - P[:, e])[:, None] for e in (0, 1)])
        N = w.sum()
        if vce == "rob":
            V = N / (N - 1) * V @ ((S * w[:, None]).T @ S) @ V
        else:
            labels = np.unique(D["cl"])
            U = np.array([(S[D["cl"] == c] * w[D["cl"] == c][:, None]).sum(axis=0) for c in labels])
            G = len(labels)
            V = G / (G - 1) * V @ (U.T @ U) @ V
    V = (V + V.T) / 2
    Z = np.zeros_like(X)
    q = lambda A: np.sqrt(np.einsum("ij,jk,ik->i", A, V, A))
    return dict(stdp1=q(np.hstack([X, Z])), stdp2=q(np.hstack([Z, X])), stddp=q(np.hstack([X, -X])))


def tobit(D, wt):
    """The tobit of yt censored at 0 by Newton's method in (b, ln sigma)
    with the analytic Hessian; the slopes' and constant's block of its
    inverse is that of any parameterisation of sigma."""
    from scipy.special import log_ndtr
    from scipy.stats import norm
    X, y = design(D), D["yt"]
    w = D["w"] if wt == "fw" else np.ones(len(y))
    cens = y <= 0
    ols = np.linalg.lstsq(X, y, rcond=None)[0]
    t = np.concatenate([ols, [np.log(np.std(y - X @ ols))]])
    for _ in range(200):
        b, th = t[:K], t[K]
        s = np.exp(-th)
        r = (y - X @ b) * s
        c = -(X @ b) * s
        lam = np.exp(norm.logpdf(c) - log_ndtr(c))
        # Per observation: d ll/d(xb), d ll/d theta and the second derivatives.
        gx = np.where(cens, -lam * s, r * s)
        gt = np.where(cens, -lam * c, -1 + r * r)
        hxx = np.where(cens, -lam * (c + lam) * s * s, -s * s)
        hxt = np.where(cens, -s * (lam * c * (c + lam) - lam), -2 * r * s)
        htt = np.where(cens, -lam * c * (c * (c + lam) - 1), -2 * r * r)
        g = np.concatenate([X.T @ (w * gx), [np.sum(w * gt)]])
        H = np.zeros((K + 1, K + 1))
        H[:K, :K] = (X * (w * hxx)[:, None]).T @ X
        H[:K, K] = H[K, :K] = X.T @ (w * hxt)
        H[K, K] = np.sum(w * htt)
        step = np.linalg.solve(-H, g)
        t = t + step
        if np.max(np.abs(step)) < 1e-15:
            break
    V = np.linalg.inv(-H)[:K, :K]
    V = (V + V.T) / 2
    return dict(stdp=np.sqrt(np.einsum("ij,jk,ik->i", X, V, X)))


def manova10(D):
    """Wilks' lambda of the model test of the version-10 manova of (y, yt)
    on the factor a and the continuous x1: det(E) / det(T), E the residual
    and T the total SSCP about the means."""
    Y = np.column_stack([D["y"], D["yt"]])
    n = len(Y)
    X = np.column_stack([np.ones(n)] + [(D["a"] == v).astype(float) for v in (1, 2)] + [D["x1"]])
    R = Y - X @ np.linalg.lstsq(X, Y, rcond=None)[0]
    C = Y - Y.mean(axis=0)
    return np.linalg.det(R.T @ R) / np.linalg.det(C.T @ C)


def huber(D, wt, vce):
    """_huber's sandwich B^-1 M B^-1 with the score yt and the weight w:
    B = sum of f w x x', M = sum of f yt^2 x x' (f the frequency weight, 1
    unweighted), or over the clusters of u u' with u = sum of f yt x."""
    X, s, h = design(D), D["yt"], D["w"]
    f = D["w"] if wt == "fw" else np.ones(len(s))
    Bi = np.linalg.inv((X * (f * h)[:, None]).T @ X)
    if vce == "mod":
        M = (X * (f * s * s)[:, None]).T @ X
    else:
        U = np.array([(X[D["cl"] == c] * (f * s)[D["cl"] == c][:, None]).sum(axis=0) for c in np.unique(D["cl"])])
        M = U.T @ U
    V = Bi @ M @ Bi
    V = (V + V.T) / 2
    return dict(stdp=np.sqrt(np.einsum("ij,jk,ik->i", X, V, X)))


def cells():
    D = dataset()
    out = {}
    for (est, vce), stats in CELLS:
        for wt in WEIGHTS:
            if est in ("reg", "iv"):
                r = regress(D, wt, vce, iv=est == "iv")
            elif est == "mlogit":
                r = mlogit(D, wt, vce)
            elif est == "tobit":
                r = tobit(D, wt)
            elif est == "huber":
                r = huber(D, wt, vce)
            else:
                r = binary(D, wt, est, vce)
            for st in stats:
                out[(est, wt, vce, st)] = r[st]
    return out


# ---- the peer ----------------------------------------------------------------------

R_PROGRAM = r"""
suppressMessages(library(sandwich))
d <- read.csv(commandArgs(TRUE)[1])
out <- function(tag, v) cat(tag, ":", sprintf("%.17g", v), "\n")
k <- 3
for (wt in c("none", "fw")) {
  rep <- if (wt == "fw") rep(seq_len(nrow(d)), d$w) else seq_len(nrow(d))
  dd <- d[rep, ]
  first <- !duplicated(rep)
  f <- lm(y ~ x1 + x2, dd)
  N <- nrow(dd)
  h <- hatvalues(f)
  s <- summary(f)$sigma
  p <- predict(f, se.fit = TRUE)
  out(paste("reg", wt, "mod", "stdp"), p$se.fit[first])
  out(paste("reg", wt, "mod", "stdf"), (s * sqrt(1 + h))[first])
  out(paste("reg", wt, "mod", "stdr"), (s * sqrt(1 - h))[first])
  out(paste("reg", wt, "mod", "hat"), h[first])
  out(paste("reg", wt, "mod", "cooksd"), cooks.distance(f)[first])
  out(paste("reg", wt, "mod", "rstandard"), rstandard(f)[first])
  out(paste("reg", wt, "mod", "rstudent"), rstudent(f)[first])
  X <- model.matrix(f)
  vs <- list(rob = vcovHC(f, type = "HC0") * N / (N - k), hc2 = vcovHC(f, type = "HC2"),
             hc3 = vcovHC(f, type = "HC3"),
             cl = vcovCL(f, cluster = ~cl, type = "HC0", cadjust = TRUE) * (N - 1) / (N - k))
  for (v in names(vs)) out(paste("reg", wt, v, "stdp"), sqrt(rowSums((X %*% vs[[v]]) * X))[first])
  ww <- if (wt == "fw") d$w else rep(1, nrow(d))
  for (m in c("logit", "probit")) {
    g <- suppressWarnings(glm(yb ~ x1 + x2, family = binomial(link = m), data = d, weights = ww,
                              control = glm.control(epsilon = 1e-15, maxit = 200)))
    X1 <- model.matrix(g)
    # glm's variance is the inverse of the expected information; the
    # probit fit's is that of the observed information at the estimates.
    V <- if (m == "logit") vcov(g) else {
      z <- drop(X1 %*% coef(g))
      q <- 2 * d$yb - 1
      lam <- q * exp(dnorm(q * z, log = TRUE) - pnorm(q * z, log.p = TRUE))
      solve(t(X1) %*% (X1 * (ww * lam * (lam + z))))
    }
    out(paste(m, wt, "mod", "stdp"), sqrt(rowSums((X1 %*% V) * X1)))
    # The sandwiches: sandwich's for the unweighted logit (its bread is
    # glm's, the observed information there); by hand otherwise (sandwich
    # reads glm's weights as precision weights, not as counts).
    N <- sum(ww)
    if (m == "logit" && wt == "none") {
      vr <- vcovHC(g, type = "HC0") * N / (N - 1)
      vc <- vcovCL(g, cluster = ~cl, type = "HC0", cadjust = TRUE)
    } else {
      z <- drop(X1 %*% coef(g))
      q <- 2 * d$yb - 1
      s <- if (m == "logit") d$yb - plogis(z) else q * exp(dnorm(q * z, log = TRUE) - pnorm(q * z, log.p = TRUE))
      vr <- N / (N - 1) * V %*% crossprod(X1 * (sqrt(ww) * s)) %*% V
      U <- rowsum(X1 * (ww * s), d$cl)
      G <- nrow(U)
      vc <- G / (G - 1) * V %*% crossprod(U) %*% V
    }
    out(paste(m, wt, "rob", "stdp"), sqrt(rowSums((X1 %*% vr) * X1)))
    out(paste(m, wt, "cl", "stdp"), sqrt(rowSums((X1 %*% vc) * X1)))
  }
}
# The multinomial logit: multinom's estimates, the information and the
# sandwiches formed from them.
suppressMessages(library(nnet))
for (wt in c("none", "fw")) {
  ww <- if (wt == "fw") d$w else rep(1, nrow(d))
  f <- multinom(factor(ym) ~ x1 + x2, d, weights = ww, reltol = 1e-16, maxit = 1000, trace = FALSE)
  B <- coef(f)
  X <- cbind(1, d$x1, d$x2)
  E <- exp(X %*% t(B))
  P <- E / (1 + rowSums(E))
  Y <- cbind(d$ym == 2, d$ym == 3) * 1
  # Order of the parameters: outcome 2's x1, x2, constant, then outcome 3's.
  o <- c(2, 3, 1)
  Xo <- X[, o]
  H <- matrix(0, 6, 6)
  for (e in 1:2) for (g in 1:2)
    H[(e - 1) * 3 + 1:3, (g - 1) * 3 + 1:3] <- crossprod(Xo, Xo * (ww * P[, e] * ((e == g) - P[, g])))
  Vm <- solve(H)
  S <- cbind(Xo * (Y[, 1] - P[, 1]), Xo * (Y[, 2] - P[, 2]))
  N <- sum(ww)
  U <- rowsum(S * ww, d$cl)
  G <- nrow(U)
  vs <- list(mod = Vm, rob = N / (N - 1) * Vm %*% crossprod(S * sqrt(ww)) %*% Vm,
             cl = G / (G - 1) * Vm %*% crossprod(U) %*% Vm)
  Z <- 0 * Xo
  for (v in names(vs)) {
    q <- function(A) sqrt(rowSums((A %*% vs[[v]]) * A))
    out(paste("mlogit", wt, v, "stdp1"), q(cbind(Xo, Z)))
    out(paste("mlogit", wt, v, "stdp2"), q(cbind(Z, Xo)))
    out(paste("mlogit", wt, v, "stddp"), q(cbind(Xo, -Xo)))
  }
}
# The tobit: survreg's fit censored from below at 0 (its variance is of
# log(scale), which leaves the coefficients' block as it is).
suppressMessages(library(survival))
for (wt in c("none", "fw")) {
  ww <- if (wt == "fw") d$w else rep(1, nrow(d))
  f <- survreg(Surv(yt, yt > 0, type = "left") ~ x1 + x2, d, weights = ww, dist = "gaussian",
               control = survreg.control(rel.tolerance = 1e-14, maxiter = 200))
  X1 <- model.matrix(f)
  V <- vcov(f)[1:3, 1:3]
  out(paste("tobit", wt, "mod", "stdp"), sqrt(rowSums((X1 %*% V) * X1)))
}
# The two-stage fit: AER's ivreg on the repeated observations.
suppressMessages(library(AER))
for (wt in c("none", "fw")) {
  rep <- if (wt == "fw") rep(seq_len(nrow(d)), d$w) else seq_len(nrow(d))
  dd <- d[rep, ]
  first <- !duplicated(rep)
  f <- ivreg(y ~ x1 + x2 | z1 + x2, data = dd)
  N <- nrow(dd)
  X <- model.matrix(f, component = "regressors")
  vs <- list(mod = vcov(f), rob = vcovHC(f, type = "HC0") * N / (N - k),
             cl = vcovCL(f, cluster = ~cl, type = "HC0", cadjust = TRUE) * (N - 1) / (N - k))
  for (v in names(vs)) out(paste("iv", wt, v, "stdp"), sqrt(rowSums((X %*% vs[[v]]) * X))[first])
}
# _huber's sandwich by the formula, with R's products and solve().
for (wt in c("none", "fw")) {
  f <- if (wt == "fw") d$w else rep(1, nrow(d))
  X <- cbind(1, d$x1, d$x2)
  Bi <- solve(crossprod(X, X * (f * d$w)))
  U <- rowsum(X * (f * d$yt), d$cl)
  vs <- list(mod = Bi %*% crossprod(X, X * (f * d$yt^2)) %*% Bi, cl = Bi %*% crossprod(U) %*% Bi)
  for (v in names(vs)) out(paste("huber", wt, v, "stdp"), sqrt(rowSums((X %*% vs[[v]]) * X)))
}
fa <- lm(y ~ factor(a) + x1, d)
dr <- drop1(fa)
out("anova10", c(dr[["Sum of Sq"]][2:3], deviance(fa), sum((d$y - mean(d$y))^2) - deviance(fa)))
Ym <- cbind(d$y, d$yt)
fm <- lm(Ym ~ factor(a) + x1, d)
out("manova10", det(crossprod(resid(fm))) / det(crossprod(scale(Ym, scale = FALSE))))
"""


def check_peer(out):
    # survreg stops at its own tolerance: the tobit within 1e-7.
    """Fails unless R's values agree with every kept cell."""
    text = run_rscript(R_PROGRAM, dataset())
    if text is None:
        sys.exit("Rscript is needed for the cross-check (r-base-core, r-cran-sandwich)")
    got = {}
    for line in text.splitlines():
        tag, values = line.split(":")
        got[tuple(tag.split())] = np.array([float(v) for v in values.split()])
    bad = []
    ours, theirs = anova10(dataset()), got.get(("anova10",))
    if theirs is None or not np.allclose(theirs, ours, rtol=1e-9, atol=0):
        bad.append("anova10: %s against %s" % (theirs, ours))
    ours, theirs = manova10(dataset()), got.get(("manova10",))
    if theirs is None or not np.allclose(theirs, ours, rtol=1e-9, atol=0):
        bad.append("manova10: %s against %s" % (theirs, ours))
    for key, ours in out.items():
        theirs = got.get(key)
        tol = 1e-7 if key[0] == "tobit" else 1e-9
        if theirs is None or not np.allclose(theirs, ours, rtol=tol, atol=0):
            bad.append("%s: %s against %s" % (" ".join(key), theirs, ours))
    for b in bad:
        print(b)
    return 1 if bad else 0


def generate(out):
    lines = ["* Generated by tests/ref/predict_shift_ref.py; do not edit.\n"]
    D = dataset()
    for v in ("x1", "x2", "y", "yb", "w", "cl", "a", "ym", "yt", "z1"):
        lines.append(vec("data_%s" % v, D[v]))
    lines.append(vec("ref_anova10", anova10(D)))
    lines.append(vec("ref_manova10", [manova10(D)]))
    for (est, wt, vce, st), r in out.items():
        lines.append(vec("ref_%s_%s_%s_%s" % (est, wt, vce, st), r))
    return "".join(lines)


def main():
    out = cells()
    rc = check_peer(out)
    rc |= keep(VALUES, generate(out), "the reference predictions")
    return rc


if __name__ == "__main__":
    sys.exit(main())
