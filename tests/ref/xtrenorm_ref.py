#!/usr/bin/python3
"""Reference fits for tests/scripts/xtre/xtrenorm.do: it writes
xtrenorm.inc there.

The fixture (built the same way by the do-file): 100 observations n in 20
panels of 5 (id = ceil(n/5)), panel 3 weighted 2, every other panel 1;
    x1 = mod(7n, 11)/5 - 1,   x2 = mod(5n, 13)/6 - 1,
    u  = (mod(7 id, 9) - 4)/3 (the panel's effect),
    e  = (mod(13n, 17) - 8.3)/5,
    y  = .5 x1 - .8 x2 + u + e > 0                 (binary outcome),
    yc = floor(exp(.3 x1 + .5 u + e/3) (1 + mod(n, 3)/2))  (count),
    yr = 1 + .5 x1 - x2 + u + e                     (linear outcome),
    interval regression: lo = floor(2 yr)/2, hi = lo + .5 with the kind
    cv = 2 (at most hi, lo missing) where mod(n, 10) = 0, 3 (at least lo,
    hi missing) where mod(n, 10) = 1, else 1 (exact, hi = lo) where
    mod(n, 7) = 0, else 4 (the interval [lo, hi]).

For probit, logit, complementary log-log and Poisson the log likelihood is
the random-intercept likelihood by the 8-point Gauss-Hermite rule (numpy's
hermgauss), parameters (b_x1, b_x2, b_cons, ln sigma_u^2); interval
regression likewise with (b_x1, b_x2, b_cons, sigma_u, sigma_e); the linear
model in closed form (the panel's multivariate normal density), checked
against statsmodels' MixedLM(reml=False). Each is maximised with scipy's
BFGS and polished by Newton steps on central differences; the standard
errors come from minus the inverse of the central-difference Hessian at
the maximum.

Written values, per family F: ref_F_b (the estimates), ref_F_se (their
standard errors), ref_F_ll (the maximum); ref_regress_mixedlm (MixedLM's
log likelihood, and its fixed effects and the two standard deviations).
"""
import math
import os
import sys

import numpy as np
from scipy import optimize, special, stats

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)
from _keep import keep, mat, vec  # noqa: E402

OUT = os.path.join(HERE, "..", "scripts", "xtre", "xtrenorm.inc")
Q = 8


def fixture():
    n = np.arange(1, 101)
    pid = (n + 4) // 5
    x1 = (7 * n % 11) / 5 - 1
    x2 = (5 * n % 13) / 6 - 1
    u = ((7 * pid % 9) - 4) / 3
    e = ((13 * n % 17) - 8.3) / 5
    lat = np.array([0.5 * a - 0.8 * b + c + d for a, b, c, d in zip(x1, x2, u, e)])
    assert np.min(np.abs(lat)) > 1e-9
    y = (lat > 0).astype(float)
    raw = np.array([math.exp(0.3 * a + 0.5 * c + d / 3) * (1 + (k % 3) / 2)
                    for a, c, d, k in zip(x1, u, e, n)])
    assert np.min(np.abs(raw - np.round(raw))) > 1e-9
    yc = np.floor(raw)
    yr = np.array([1 + 0.5 * a - b + c + d for a, b, c, d in zip(x1, x2, u, e)])
    assert np.min(np.abs(2 * yr - np.round(2 * yr))) > 1e-9
    lo = np.floor(yr * 2) / 2
    hi = lo + 0.5
    cv = np.where(n % 10 == 0, 2, np.where(n % 10 == 1, 3, np.where(n % 7 == 0, 1, 4)))
    w = np.where(pid == 3, 2.0, 1.0)
    X = np.column_stack([x1, x2, np.ones(100)])
    return dict(pid=pid, X=X, y=y, yc=yc, yr=yr, lo=lo, hi=hi, cv=cv, w=w)


D = fixture()
PANELS = [np.where(D["pid"] == p)[0] for p in range(1, 21)]
NODES, WEIGHTS = np.polynomial.hermite.hermgauss(Q)


def log_terms(family, idx, z):
    """ln p of the observations idx at linear indices z (rows: nodes)."""
    if family == "poisson":
        y = D["yc"][idx]
        return y * z - np.exp(z) - special.gammaln(y + 1)
    q = 2 * D["y"][idx] - 1
    if family == "probit":
        return special.log_ndtr(q * z)
    if family == "logit":
        return -np.logaddexp(0, -q * z)
    mu = np.exp(z)
    return np.where(q > 0, np.log(-np.expm1(-mu)), -mu)


def quad_ll(family, params):
    beta, theta = params[:3], params[3]
    su = math.sqrt(math.exp(theta))
    xb = D["X"] @ beta
    total = 0.0
    for idx in PANELS:
        z = xb[idx][None, :] + math.sqrt(2) * su * NODES[:, None]
        s = np.sum(log_terms(family, idx, z), axis=1)
        total += D["w"][idx[0]] * (special.logsumexp(s, b=WEIGHTS) - 0.5 * math.log(math.pi))
    return total


def intreg_ll(params):
    beta, su, se = params[:3], abs(params[3]), abs(params[4])
    xb = D["X"] @ beta
    total = 0.0
    for idx in PANELS:
        s = np.zeros(Q)
        for t in idx:
            c = xb[t] + math.sqrt(2) * su * NODES
            lo, hi, k = D["lo"][t], D["hi"][t], D["cv"][t]
            if k == 1:
                s += stats.norm.logpdf(lo, loc=c, scale=se)
            elif k == 2:
                s += special.log_ndtr((hi - c) / se)
            elif k == 3:
                s += special.log_ndtr(-(lo - c) / se)
            else:
                s += np.log(special.ndtr((hi - c) / se) - special.ndtr((lo - c) / se))
        total += D["w"][idx[0]] * (special.logsumexp(s, b=WEIGHTS) - 0.5 * math.log(math.pi))
    return total


def regress_ll(params):
    beta, su, se = params[:3], abs(params[3]), abs(params[4])
    r = D["yr"] - D["X"] @ beta
    total = 0.0
    for idx in PANELS:
        T = len(idx)
        V = se ** 2 * np.eye(T) + su ** 2 * np.ones((T, T))
        total += D["w"][idx[0]] * stats.multivariate_normal.logpdf(r[idx], cov=V)
    return total


def fd_grad_hess(f, x, h=1e-4):
    k = len(x)
    g = np.zeros(k)
    H = np.zeros((k, k))
    f0 = f(x)
    for i in range(k):
        ei = np.zeros(k)
        ei[i] = h
        g[i] = (f(x + ei) - f(x - ei)) / (2 * h)
        H[i, i] = (f(x + ei) - 2 * f0 + f(x - ei)) / h ** 2
        for j in range(i):
            ej = np.zeros(k)
            ej[j] = h
            H[i, j] = H[j, i] = (f(x + ei + ej) - f(x + ei - ej) - f(x - ei + ej) + f(x - ei - ej)) / (4 * h * h)
    return g, H


def fit(f, x0):
    res = optimize.minimize(lambda p: -f(p), x0, method="BFGS", options={"gtol": 1e-9, "maxiter": 2000})
    x = res.x
    for _ in range(6):
        g, H = fd_grad_hess(f, x, 1e-5)
        x = x - np.linalg.solve(H, g)
    g, H = fd_grad_hess(f, x)
    se = np.sqrt(np.diag(np.linalg.inv(-H)))
    return x, se, f(x)


def main():
    out = ["* Generated by tests/ref/xtrenorm_ref.py; do not edit.\n"]
    for family in ("probit", "logit", "cloglog", "poisson"):
        b, se, ll = fit(lambda p: quad_ll(family, p), np.array([0.0, 0.0, 0.0, -1.0]))
        out += [vec("ref_%s_b" % family, b), vec("ref_%s_se" % family, se), vec("ref_%s_ll" % family, [ll])]
    b, se, ll = fit(regress_ll, np.array([0.0, 0.0, 1.0, 1.0, 1.0]))
    b[3:] = np.abs(b[3:])
    out += [vec("ref_regress_b", b), vec("ref_regress_se", se), vec("ref_regress_ll", [ll])]
    # MixedLM on the data with panel 3 entered twice (its weight 2).
    import pandas as pd
    import statsmodels.formula.api as smf
    rows = []
    for p, idx in enumerate(PANELS, start=1):
        for copy in range(int(D["w"][idx[0]])):
            for t in idx:
                rows.append((p * 10 + copy, D["yr"][t], D["X"][t, 0], D["X"][t, 1]))
    df = pd.DataFrame(rows, columns=["g", "yr", "x1", "x2"])
    m = smf.mixedlm("yr ~ x1 + x2", df, groups=df["g"]).fit(reml=False, method="bfgs", start_params=None)
    fe = m.fe_params
    out.append(vec("ref_regress_mixedlm", [m.llf, fe["x1"], fe["x2"], fe["Intercept"],
                                           math.sqrt(m.cov_re.iloc[0, 0]), math.sqrt(m.scale)]))
    b, se, ll = fit(intreg_ll, np.array([0.0, 0.0, 1.0, 1.0, 1.0]))
    b[3:] = np.abs(b[3:])
    out += [vec("ref_intreg_b", b), vec("ref_intreg_se", se), vec("ref_intreg_ll", [ll])]
    text = "".join(out)
    # Optimiser end points and central differences move in their last bits.
    return keep(OUT, text, "numpy, scipy and statsmodels", [(r"matrix ref_\w+_(b|ll) ", 1e-8),
                                                            (r"matrix ref_\w+_se", 1e-6),
                                                            (r"matrix ref_regress_mixedlm", 1e-6)])


if __name__ == "__main__":
    sys.exit(main())
