#!/usr/bin/python3
"""Reference values for the GEE kernel tests (tests/scripts/gee/).

geebt: numpy's sums of one GEE pass over a small unbalanced panel dataset
with gaps in the time slots, written out from the definitions:
    mu = g^-1(eta), D* = A^-1/2 diag(dmu/deta) X, z* = A^-1/2 (y - mu + diag(dmu/deta) X b)
    xx = sum_i D*' R_i^-1 D* (weighted), xy = sum_i D*' R_i^-1 z*
and, in the scale pass, r = A^-1/2 (y - mu), the Pearson sum
sum_i w_i sum r^2 / n_i, the bread and the meat sum w u u' with u = D*' R_i^-1 r,
and the scores; for every link and family of the kernel. R_i is the inverse
of the sub-block of R at the panel's time slots.

geebt_sm: statsmodels' GEE with a Poisson family and an exchangeable
working correlation on a balanced dataset: its estimates, its correlation
parameter and its robust covariance, which one pass at those estimates
reproduces (a zero update, and B^-1 M B^-1 from the scale pass).

geeuc: the correlation statistics of the residuals (pair averages, lag
sums, pair sums over the time slots).

    gee_ref.py            rewrite the kept values
    gee_ref.py --check    exit 1 when the kept values differ
"""
import os
import sys

import numpy as np
from scipy.stats import norm

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)
from _keep import keep, mat  # noqa: E402

OUT = os.path.join(HERE, "..", "scripts", "gee")

# ---- the pass dataset ------------------------------------------------------
# panels of 4, 3, 4, 1, 2, 4, 3 and 3 observations; slots with gaps in
# panels 2, 5 and 7
SIZES = [4, 3, 4, 1, 2, 4, 3, 3]
SLOTS = [[1, 2, 3, 4], [1, 3, 4], [1, 2, 3, 4], [2], [2, 4], [1, 2, 3, 4], [2, 3, 4], [1, 2, 3]]


def pass_data():
    rows = []
    for p, (ni, sl) in enumerate(zip(SIZES, SLOTS)):
        w = [1.0, 2.0, 0.5, 1.5][p % 4]
        for j in range(ni):
            o = len(rows) + 1
            x1 = ((o * 3) % 7) / 4.0
            x2 = ((o * 5) % 11) / 8.0 - 0.5
            N = 1.0 + (o % 3)
            y = float((o * o + o) % 4) if True else 0.0
            r = ((o * 7) % 9) / 4.0 - 1.0
            rows.append(dict(id=p + 1, t=sl[j], x1=x1, x2=x2, N=N, y=y, w=w, r=r))
    return rows


def data_snippet(rows, cols):
    lines = ["drop _all\n", "input double(%s)\n" % " ".join(cols)]
    for r in rows:
        lines.append(" ".join(repr(float(r[c])) for c in cols) + "\n")
    lines.append("end\n")
    return "".join(lines)


R4 = np.array([[1, .3, .3, .3], [.3, 1, .3, .3], [.3, .3, 1, .3], [.3, .3, .3, 1]])
RAR = np.array([[1, .5, .25, .1], [.5, 1, .5, .25], [.25, .5, 1, .5], [.1, .25, .5, 1]])

# (name, link, family, power, k_nb, b, R, corr word); eta = b0 x1 + b1 x2 + b2
CASES = [
    ("logpo", "log", "poiss", 0, 0, [0.2, -0.3, 0.1], R4, "exchan"),
    ("logitbi", "logit", "binom", 0, 0, [0.4, -0.6, 0.2], RAR, "statm"),
    ("probbi", "probit", "binom", 0, 0, [0.3, -0.4, -0.1], RAR, "arm"),
    ("cllbi", "cloglog", "binom", 0, 0, [0.25, 0.5, -0.7], R4, "exchan"),
    ("recga", "recip", "gamma", 0, 0, [0.1, 0.05, 0.9], R4, "exchan"),
    ("idga", "identity", "gauss", 0, 0, [0.5, -1.0, 1.5], RAR, "unstr"),
    ("powig", "power", "igauss", 0.5, 0, [0.2, 0.1, 1.1], R4, "exchan"),
    ("nbnb", "nbinom", "nbinom", 0, 0.7, [-0.2, -0.3, -0.5], RAR, "statm"),
    ("opbi", "opower", "binom", 0.3, 0, [0.3, -0.2, 0.1], R4, "exchan"),
    ("logga", "log", "gamma", 0, 0, [0.1, -0.2, 0.3], R4, "exchan"),
    ("logig", "log", "igauss", 0, 0, [0.1, -0.2, 0.3], RAR, "statm"),
    ("lognb", "log", "nbinom", 0, 0.7, [0.1, -0.2, 0.3], R4, "exchan"),
    ("loggs", "log", "gauss", 0, 0, [0.1, -0.2, 0.3], R4, "exchan"),
    ("logbi", "log", "binom", 0, 0, [-0.3, -0.2, -0.9], R4, "exchan"),
    ("recpo", "recip", "poiss", 0, 0, [0.1, 0.05, 0.9], R4, "exchan"),
    ("recbi", "recip", "binom", 0, 0, [0.1, 0.05, 1.9], R4, "exchan"),
    ("powpo", "power", "poiss", 0.5, 0, [0.2, 0.1, 1.1], RAR, "statm"),
    ("powbi", "power", "binom", 0.5, 0, [0.05, 0.02, 0.6], R4, "exchan"),
    ("pownb", "power", "nbinom", 0.5, 0.7, [0.2, 0.1, 1.1], R4, "exchan"),
    ("pow0po", "power", "poiss", 0, 0, [0.2, -0.3, 0.1], R4, "exchan"),
    ("op0bi", "opower", "binom", 0, 0, [0.4, -0.6, 0.2], R4, "exchan"),
    ("logpoi", "log", "poiss", 0, 0, [0.2, -0.3, 0.1], R4, "indep"),
]


def link_eval(link, eta, N, pw, knb, fam):
    """mu, dmu/deta and the score factor q."""
    e = np.exp(eta)
    one = np.ones_like(eta)

    def q_log(mu):
        return {"gauss": mu, "poiss": one, "gamma": 1 / mu, "igauss": 1 / mu**2,
                "nbinom": 1 / (1 + knb * mu), "binom": 1 / (1 - mu / N)}[fam]

    if link == "log" or (link == "power" and abs(pw) <= 1e-15):
        mu = e
        return mu, mu, q_log(mu)
    if link == "logit" or (link == "opower" and abs(pw) <= 1e-15):
        mu = N * e / (1 + e)
        return mu, (1 - mu / N) * mu, one
    if link == "recip":
        mu = 1 / eta
        q = {"gauss": -mu**2, "poiss": -mu, "gamma": -one, "igauss": -1 / mu,
             "nbinom": -1 / (1 / mu + knb), "binom": -N / (N / mu - 1)}[fam]
        return mu, -mu**2, q
    if link == "probit":
        P = norm.cdf(eta)
        phi = np.exp(-eta**2 / 2) / np.sqrt(2 * np.pi)
        return N * P, N * phi, phi / (P * (1 - P))
    if link == "cloglog":
        mu = N * (1 - np.exp(-e))
        return mu, np.exp(eta - e), e * N / mu
    if link == "nbinom":
        mu = knb * e / (1 - e)
        return mu, mu / (1 - e), one
    if link == "power":
        mu = eta ** (1 / pw)
        ep = eta * pw
        q = {"gauss": mu / ep, "poiss": 1 / ep, "gamma": 1 / (ep * mu), "igauss": 1 / (ep * mu**2),
             "nbinom": 1 / ((1 + knb * eta**2) * ep), "binom": 1 / ((1 - mu / N) * ep)}[fam]
        return mu, mu / ep, q
    if link == "opower":
        u = 1 + pw * eta
        t = u ** (1 / pw)
        mu = N * t / (1 + t)
        return mu, N * (t / u) / (1 + t) ** 2, N / (u * (N * (1 + t) - t))
    return eta.copy(), one, one  # identity


def variance(fam, mu, N, knb):
    if fam == "poiss":
        return mu
    if fam == "binom":
        p = mu / N
        return N * np.maximum(p * (1 - p), 1e-24)
    if fam == "gamma":
        return mu**2
    if fam == "igauss":
        return mu**3
    if fam == "nbinom":
        return mu * (1 + mu / knb)
    return np.ones_like(mu)


def panels(ids):
    out, start = [], 0
    for k in range(1, len(ids) + 1):
        if k == len(ids) or ids[k] != ids[start]:
            out.append((start, k))
            start = k
    return out


def gee_pass(d, b, R, link, fam, pw, knb, corr, scale_pass=False, robust=False, fwt=False, use_t=True):
    X = np.column_stack([d["x1"], d["x2"], np.ones(len(d["x1"]))])
    b = np.asarray(b, float)
    eta_all = d["eta"]
    p = X.shape[1]
    xx = np.zeros((p, p))
    xy = np.zeros((p, p)) if scale_pass else np.zeros(p)
    scale = 0.0
    mu_all = np.zeros_like(eta_all)
    scores = np.zeros_like(eta_all)
    for a, e in panels(d["id"]):
        sl = (d["t"][a:e] - 1).astype(int) if use_t else np.arange(e - a)
        Ri = np.linalg.inv(R[np.ix_(sl, sl)])
        eta, N, y, w = eta_all[a:e], d["N"][a:e], d["y"][a:e], d["w"][a:e]
        mu, dm, q = link_eval(link, eta, N, pw, knb, fam)
        mu_all[a:e] = mu
        Xs = X[a:e] * (dm[:, None] if link != "identity" else 1.0)
        z = y - mu if scale_pass else y + Xs @ b - mu
        v = variance(fam, mu, N, knb)
        s = 1 / np.sqrt(v)
        if fam == "gauss":
            s = np.ones_like(v)
        Xs = Xs * s[:, None]
        z = z * s
        w0 = w[0]
        ni = e - a
        if scale_pass:
            scale += w0 * w0 * np.sum(z * z) / (ni * w0)
        C = Xs.T.copy() if corr == "indep" else Xs.T @ Ri
        if not scale_pass:
            xy += C @ (w * z)
            xx += (C * w) @ Xs
            continue
        wx = wm = w0
        if robust:
            C = Xs.T @ Ri
            if not fwt:
                C = w0 * C
                wx = wm = 1.0
        u = C @ z
        xy += wm * np.outer(u, u)
        xx += wx * (C @ Xs)
        sc = Ri @ z
        scores[a:e] = s * sc if link == "identity" else q * v * s * sc
    return dict(xx=xx, xy=xy, scale=scale, mu=mu_all, scores=scores)


def geebt(out_values):
    rows = pass_data()
    snippet = data_snippet(rows, ["id", "t", "x1", "x2", "N", "y", "w", "r"])
    d = {c: np.array([r[c] for r in rows]) for c in rows[0]}
    lines = ["* Generated by tests/ref/gee_ref.py; do not edit.\n"]
    lines.append(mat("R4", R4))
    lines.append(mat("RAR", RAR))
    for name, link, fam, pw, knb, b, R, corr in CASES:
        d["eta"] = b[0] * d["x1"] + b[1] * d["x2"] + b[2]
        if link == "nbinom":
            d["eta"] = -np.abs(d["eta"]) - 0.05
        lines.append(mat("b_" + name, np.array([b])))
        r0 = gee_pass(d, b, R, link, fam, pw, knb, corr)
        lines.append(mat("xx_" + name, r0["xx"]))
        lines.append(mat("xy_" + name, r0["xy"].reshape(-1, 1)))
        lines.append(mat("mu_" + name, r0["mu"].reshape(1, -1)))
        r1 = gee_pass(d, b, R, link, fam, pw, knb, corr, scale_pass=True)
        lines.append(mat("sxx_" + name, r1["xx"]))
        lines.append(mat("sxy_" + name, r1["xy"]))
        lines.append("scalar sphi_%s = %r\n" % (name, float(r1["scale"])))
        lines.append(mat("ssc_" + name, r1["scores"].reshape(1, -1)))
        for tag, fwt in (("rf", True), ("rn", False)):
            r2 = gee_pass(d, b, R, link, fam, pw, knb, corr, scale_pass=True, robust=True, fwt=fwt)
            lines.append(mat(tag + "xx_" + name, r2["xx"]))
            lines.append(mat(tag + "xy_" + name, r2["xy"]))
    # the same Poisson pass without t(): slots are the positions
    d["eta"] = 0.2 * d["x1"] - 0.3 * d["x2"] + 0.1
    r3 = gee_pass(d, [0.2, -0.3, 0.1], R4, "log", "poiss", 0, 0, "exchan", use_t=False)
    lines.append(mat("xx_logpo_pos", r3["xx"]))
    lines.append(mat("xy_logpo_pos", r3["xy"].reshape(-1, 1)))
    return snippet, "".join(lines)


# ---- statsmodels on a balanced Poisson dataset ------------------------------

def sm_data():
    rows = []
    for o in range(1, 301):
        x1 = ((o * 3) % 7) / 4.0
        x2 = ((o * 5) % 11) / 8.0 - 0.5
        pid = (o - 1) // 5 + 1
        u = ((pid * 13) % 7) / 7.0
        y = float((o * o + 3 * o + pid) % 5 + (1 if x1 > 0.8 else 0) + (1 if u > 0.5 else 0))
        rows.append(dict(id=pid, t=(o - 1) % 5 + 1, x1=x1, x2=x2, y=y, N=1.0, w=1.0))
    return rows


def geebt_sm():
    import statsmodels.api as sm

    rows = sm_data()
    snippet = data_snippet(rows, ["id", "t", "x1", "x2", "y", "N", "w"])
    d = {c: np.array([r[c] for r in rows]) for c in rows[0]}
    X = np.column_stack([d["x1"], d["x2"], np.ones(len(rows))])
    model = sm.GEE(d["y"], X, groups=d["id"], family=sm.families.Poisson(),
                   cov_struct=sm.cov_struct.Exchangeable())
    res = model.fit(maxiter=500, ctol=1e-14)
    alpha = float(model.cov_struct.dep_params)
    lines = ["* Generated by tests/ref/gee_ref.py; do not edit.\n"]
    lines.append(mat("sm_b", np.array([res.params])))
    lines.append("scalar sm_alpha = %r\n" % alpha)
    lines.append(mat("sm_Vrob", res.cov_robust))
    return snippet, "".join(lines)


# ---- _GEEUC ------------------------------------------------------------------

def geeuc():
    rows = pass_data()
    d = {c: np.array([r[c] for r in rows]) for c in rows[0]}
    n = 4
    lines = ["* Generated by tests/ref/gee_ref.py; do not edit.\n"]
    pans = panels(d["id"])
    for fix in (0, 1):
        W = 0.0
        for a, e in pans:
            ni = e - a
            if ni < 2:
                continue
            r = d["r"][a:e]
            T = sum(r[m] * r[m2] for m in range(ni) for m2 in range(m))
            W += d["w"][a] * T if fix else 2 * T / (ni * (ni - 1))
        lines.append("scalar uc_ex%d = %r\n" % (fix, W))
        for bb in (0, 2, 4):
            P = np.zeros(n)
            for a, e in pans:
                ni = e - a
                r = d["r"][a:e]
                w = d["w"][a]
                for h in range(min(bb, n - 1) + 1):
                    if h >= ni:
                        break
                    S = sum(r[m] * r[m - h] for m in range(h, ni))
                    P[h] += w * S if fix else S / (ni * w - h * w)
            lines.append(mat("uc_lag%d_%d" % (fix, bb), P.reshape(1, -1)))
    P = np.zeros((n, n))
    M = np.zeros((n, n))
    W = 0.0
    for a, e in pans:
        w = d["w"][a]
        W += w
        q = np.zeros(n)
        sl = (d["t"][a:e] - 1).astype(int)
        for k in range(e - a):
            q[sl[k]] = d["r"][a + k]
            for k2 in range(k + 1):
                i, j = max(sl[k], sl[k2]), min(sl[k], sl[k2])
                M[i, j] += w
        P += w * np.tril(np.outer(q, q))
    Mx = np.where(M == 0, 1.0, M)
    P = P * W / Mx
    P = np.tril(P) + np.tril(P, -1).T
    lines.append(mat("uc_pair", P))
    return "".join(lines)


def main():
    rc = 0
    snippet, values = geebt(None)
    rc |= keep(os.path.join(OUT, "geebt.pdata"), snippet, "the pass data")
    rc |= keep(os.path.join(OUT, "geebt.values"), values, "numpy's GEE sums")
    rc |= keep(os.path.join(OUT, "geeuc.pdata"), snippet, "the pass data")
    snippet, values = geebt_sm()
    rc |= keep(os.path.join(OUT, "geebt_sm.sdata"), snippet, "the statsmodels data")
    rc |= keep(os.path.join(OUT, "geebt_sm.values"), values, "statsmodels GEE",
               rel=[(r"matrix sm_", 1e-8), (r"scalar sm_", 1e-8)])
    rc |= keep(os.path.join(OUT, "geeuc.values"), geeuc(), "numpy's correlation statistics")
    return rc


if __name__ == "__main__":
    sys.exit(main())
