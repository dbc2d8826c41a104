#!/usr/bin/python3
"""Reference maxima for tests/scripts/xtre/xtrenorm_conv.do: it writes
xtrenorm_conv.inc there.

Random-effects probit and logit fits on simulated panels, 15 datasets made
by the do-file's generator with set seed 1 .. 15 (80 panels of 1 to 9
observations):
    set type double, set seed S, set obs 80, pid = _n, u = rnormal(),
    n = 1 + floor(9*runiform()), expand n, sort pid,
    x1 = rnormal(), x2 = 2*runiform() - 1,
    y = 0.4 + 0.8 x1 - 0.6 x2 + 0.9 u + rnormal() > 0.
The data are kept in xtrenorm_seeds.csv beside this script (seed, pid,
x1, x2 as exact hexadecimal doubles, y), written once by that generator,
so that this script does not depend on the package's random numbers; the
do-file checks that its data are these (ref_seeds_sums: per seed the
number of observations and the sums of x1, x2 and y).

Per seed, family (probit, logit) and rule (8 and 12 Gauss-Hermite points)
the log likelihood of the random-intercept model by the plain rule (numpy's
hermgauss): ln(sum_q w_q prod_t p_t(xb_t + sqrt(2) sigma_u a_q) / sqrt(pi))
per panel, parameters (b_x1, b_x2, b_cons, ln sigma_u^2), ln sigma_u^2
bounded to [-14, 14] as the fit bounds it. It is maximised by scipy
(L-BFGS-B from four starting variances, the best end point polished by
Newton steps on central differences when it is inside the bounds). Written:
ref_conv_ll (15 x 4: columns probit 8, probit 12, logit 8, logit 12).

The linear model of the issue's example (100 observations, 20 panels of
5; x = sin(1.7 n), y = 1 + 0.5 x + 0.8 sin(2.3 id) + 0.9 cos(3.1 n)) by
statsmodels' MixedLM (reml=False): ref_lin_mixedlm (its log likelihood,
x, _cons, sigma_u, sigma_e), and the same model's closed-form likelihood
maximised by scipy: ref_lin_ll.

    xtrenorm_conv_ref.py            rewrite the kept file
    xtrenorm_conv_ref.py --check    exit 1 when the kept file differs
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

OUT = os.path.join(HERE, "..", "scripts", "xtre", "xtrenorm_conv.inc")
DATA = os.path.join(HERE, "xtrenorm_seeds.csv")
SEEDS = range(1, 16)
THETA_BOUND = 14.0


def hexdouble(text):
    """A double written by the %21x format: +1.HHHHHHHHHHHHHX-EEE, the
    exponent in hexadecimal."""
    text = text.strip()
    if text in (".", ""):
        return math.nan
    sign = -1.0 if text[0] == "-" else 1.0
    body = text[1:] if text[0] in "+-" else text
    mant, exp = body.split("X")
    return sign * float.fromhex("0x" + mant + "p" + str(int(exp, 16)))


def load():
    sets = {}
    with open(DATA) as f:
        header = f.readline().strip().split(",")
        assert header == ["seed", "pid", "x1", "x2", "y"], header
        for line in f:
            s, pid, x1, x2, y = line.strip().split(",")
            sets.setdefault(int(s), []).append((int(pid), hexdouble(x1), hexdouble(x2), float(y)))
    out = {}
    for s, rows in sets.items():
        a = np.array(rows)
        pid = a[:, 0].astype(int)
        starts = np.flatnonzero(np.r_[True, pid[1:] != pid[:-1]])
        ends = np.r_[starts[1:], len(pid)]
        out[s] = dict(X=np.column_stack([a[:, 1], a[:, 2], np.ones(len(a))]), y=a[:, 3],
                      panels=list(zip(starts, ends)), pid=pid)
    return out


def panel_index(d):
    """For the vectorised sums: each observation's panel number."""
    idx = np.zeros(len(d["y"]), dtype=int)
    for p, (a, b) in enumerate(d["panels"]):
        idx[a:b] = p
    return idx


def make_ll(d, family, Q):
    nodes, weights = np.polynomial.hermite.hermgauss(Q)
    lw = np.log(weights)
    q = 2 * d["y"] - 1
    idx = panel_index(d)
    P = len(d["panels"])
    X = d["X"]

    def ll(params):
        beta, theta = params[:3], min(max(params[3], -THETA_BOUND), THETA_BOUND)
        su = math.sqrt(math.exp(theta))
        z = (X @ beta)[:, None] + math.sqrt(2) * su * nodes[None, :]
        if family == "probit":
            lp = special.log_ndtr(q[:, None] * z)
        else:
            lp = -np.logaddexp(0, -q[:, None] * z)
        s = np.zeros((P, Q))
        np.add.at(s, idx, lp)
        return float(np.sum(special.logsumexp(s + lw[None, :], axis=1)) - P * 0.5 * math.log(math.pi))

    return ll


def fd_grad_hess(f, x, h):
    k = len(x)
    g = np.zeros(k)
    H = np.zeros((k, k))
    f0 = f(x)
    E = np.eye(k) * h
    for i in range(k):
        g[i] = (f(x + E[i]) - f(x - E[i])) / (2 * h)
        H[i, i] = (f(x + E[i]) - 2 * f0 + f(x - E[i])) / h ** 2
        for j in range(i):
            H[i, j] = H[j, i] = (f(x + E[i] + E[j]) - f(x + E[i] - E[j]) - f(x - E[i] + E[j])
                                 + f(x - E[i] - E[j])) / (4 * h * h)
    return g, H


def maximise(ll):
    best = None
    bounds = [(None, None)] * 3 + [(-THETA_BOUND, THETA_BOUND)]
    for theta0 in (-4.0, -1.0, 0.5, 2.0):
        res = optimize.minimize(lambda p: -ll(p), np.array([0.0, 0.0, 0.0, theta0]), method="L-BFGS-B",
                                bounds=bounds, options={"ftol": 1e-15, "gtol": 1e-10, "maxiter": 5000})
        if best is None or -res.fun > best[1]:
            best = (res.x, -res.fun)
    x, v = best
    if -THETA_BOUND + 1e-3 < x[3] < THETA_BOUND - 1e-3:
        for _ in range(4):
            g, H = fd_grad_hess(ll, x, 1e-4)
            if not np.all(np.linalg.eigvalsh(H) < 0):
                break
            nx = x - np.linalg.solve(H, g)
            if ll(nx) < v:
                break
            x, v = nx, ll(nx)
    return x, v


def linear():
    n = np.arange(1, 101)
    pid = np.ceil(n / 5).astype(int)
    x = np.sin(n * 1.7)
    y = 1 + 0.5 * x + 0.8 * np.sin(pid * 2.3) + 0.9 * np.cos(n * 3.1)
    X = np.column_stack([x, np.ones(100)])
    panels = [np.flatnonzero(pid == p) for p in range(1, 21)]

    def ll(p):
        beta, su, se = p[:2], abs(p[2]), abs(p[3])
        r = y - X @ beta
        total = 0.0
        for idx in panels:
            T = len(idx)
            V = se ** 2 * np.eye(T) + su ** 2 * np.ones((T, T))
            total += stats.multivariate_normal.logpdf(r[idx], cov=V)
        return total

    res = optimize.minimize(lambda p: -ll(p), np.array([0.0, 0.0, 1.0, 1.0]), method="BFGS",
                            options={"gtol": 1e-10, "maxiter": 2000})
    xb = res.x
    for _ in range(4):
        g, H = fd_grad_hess(ll, xb, 1e-5)
        xb = xb - np.linalg.solve(H, g)
    import pandas as pd
    import statsmodels.formula.api as smf
    df = pd.DataFrame(dict(g=pid, y=y, x=x))
    m = smf.mixedlm("y ~ x", df, groups=df["g"]).fit(reml=False, method="bfgs")
    fe = m.fe_params
    return ll(xb), [m.llf, fe["x"], fe["Intercept"], math.sqrt(m.cov_re.iloc[0, 0]), math.sqrt(m.scale)]


def main():
    data = load()
    out = ["* Generated by tests/ref/xtrenorm_conv_ref.py; do not edit.\n"]
    sums = []
    lls = []
    for s in SEEDS:
        d = data[s]
        sums.append([len(d["y"]), d["X"][:, 0].sum(), d["X"][:, 1].sum(), d["y"].sum()])
        row = []
        for family in ("probit", "logit"):
            for Q in (8, 12):
                x, v = maximise(make_ll(d, family, Q))
                if "--verbose" in sys.argv:
                    print(s, family, Q, v, x, file=sys.stderr)
                row.append(v)
        lls.append(row)
    out.append(mat("ref_seeds_sums", np.array(sums)))
    out.append(mat("ref_conv_ll", np.array(lls)))
    lin_ll, mixed = linear()
    out.append(vec("ref_lin_ll", [lin_ll]))
    out.append(vec("ref_lin_mixedlm", mixed))
    # Optimiser end points move in their last bits.
    return keep(OUT, "".join(out), "numpy, scipy and statsmodels",
                [(r"matrix ref_conv_ll", 1e-9), (r"matrix ref_lin_ll", 1e-9), (r"matrix ref_lin_mixedlm", 1e-6)])


if __name__ == "__main__":
    sys.exit(main())
