#!/usr/bin/python3
"""Reference values of the generalized SEM predictions (tests/scripts/kavu/
gsem_pred.inc): the density or probability, the distribution function and
the survivor function at the observed outcome for every family-and-link
code, and the conditional means, over the linear predictors -20, -3, 0, 2.5
and 20. Each value is computed with mpmath at 40 digits from the family's
definition (the logit and probit links of the two-valued and binomial
families, and of the 3pl model, hold the predictor within +-18 and +-6) and
cross-checked against scipy.stats where scipy's double arithmetic is exact
enough to compare.

    kbi_gsem_pred_ref.py            rewrite the kept values
    kbi_gsem_pred_ref.py --check    exit 1 when the kept values differ
"""
import os
import sys

import mpmath as mp
import numpy as np
from scipy import stats

sys.path.insert(0, os.path.dirname(__file__))
sys.dont_write_bytecode = True
from _keep import keep  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "scripts", "kavu", "gsem_pred.inc")
mp.mp.dps = 40
ETAS = [-20.0, -3.0, 0.0, 2.5, 20.0]
CUTS = [-1.0, 0.5, 2.0]
AUX = {10: -0.4, 11: 1.7, 12: 1.7, 13: -0.5, 14: 0.4, 15: 0.3, 16: 0.3, 17: -0.2, 18: -0.5,
       19: 1.2, 20: 1.2, 21: 1.2, 22: 0.2, 23: -1.0}
NTRIALS = 4


def kmat(name, a):
    a = np.atleast_2d(np.asarray(a, dtype=float))
    rows = [", ".join("." if np.isnan(x) else repr(float(x)) for x in r) for r in a]
    return "kavu: %s = (%s)\n" % (name, " \\ ".join(rows))


def clamp(z, C):
    return max(-C, min(C, z))


def link_p(code, z):
    """Success probability of the binary links (1-6, 19-21)."""
    z = mp.mpf(z)
    kind = (code - 1) % 3
    if kind == 0:
        return -mp.expm1(-mp.exp(z))
    if kind == 1:
        if code <= 6:
            z = clamp(z, 18)
        return 1 / (1 + mp.exp(-z))
    if code <= 6:
        z = clamp(z, 6)
    return mp.ncdf(z)


def poisson_cdf(k, mu):
    return mp.gammainc(k + 1, mu, mp.inf, regularized=True)


def cross(want, got, what, tol=1e-9):
    """scipy must agree with mpmath where it can be compared."""
    want, got = float(want), float(got)
    if np.isfinite(got) and abs(want) > 1e-280 and abs(got - want) > tol * abs(want):
        raise SystemExit("scipy disagrees for %s: %r %r" % (what, want, got))


def ordinal_cdf(code, t):
    """P(y <= category) at t = cutpoint - eta."""
    t = mp.mpf(t)
    if code == 24:
        return mp.exp(-mp.exp(-t))
    if code == 25:
        return 1 / (1 + mp.exp(-t))
    return mp.ncdf(t)


def ordinal_upper(code, t):
    """1 - ordinal_cdf(code, t), by its own tail."""
    t = mp.mpf(t)
    if code == 24:
        return -mp.expm1(-mp.exp(-t))
    if code == 25:
        return 1 / (1 + mp.exp(t))
    return mp.ncdf(-t)


def ordinal_p(code, k, z):
    K = len(CUTS)
    if k == K:
        return ordinal_upper(code, CUTS[K - 1] - z)
    hi = ordinal_cdf(code, CUTS[k] - z)
    if k == 0:
        return hi
    lo = ordinal_cdf(code, CUTS[k - 1] - z)
    # near 1 the difference of the upper tails keeps the digits
    if lo > 0.5:
        return ordinal_upper(code, CUTS[k - 1] - z) - ordinal_upper(code, CUTS[k] - z)
    return hi - lo


def rows_for(code):
    """(outcome row, eta, trials) of the table of one code."""
    out = []
    if code <= 3 or code in (22, 23):
        ys = [[0], [1]]
    elif code <= 6:
        ys = [[0], [1], [4]]
    elif code == 7:
        ys = [[0, -1], [3, -1], [3, 1], [5, 2], [1, 1]]
    elif code in (8, 9, 10, 15, 16, 17, 18):
        ys = [[0.5, 0, 1], [2, 0, 0]]
    elif code in (11, 12):
        ys = [[-1], [2]]
    elif code in (13, 14):
        ys = [[0], [3]]
    elif code in (19, 20, 21):
        ys = [[0.2], [0.7]]
    else:
        ys = [[1], [2], [3], [4]]
    for y in ys:
        for e in ETAS:
            out.append((y, e))
    return out


def values(code, y, z):
    """(density, distribution, survivor or None) in mpmath."""
    zm = mp.mpf(z)
    a = mp.mpf(AUX.get(code, 0))
    yv = mp.mpf(y[0])
    if code <= 3:
        p = link_p(code, z)
        return (p if y[0] else 1 - p), (mp.mpf(1) if y[0] else 1 - p), None
    if code <= 6:
        p = link_p(code, z)
        n = NTRIALS
        dens = mp.binomial(n, y[0]) * p ** y[0] * (1 - p) ** (n - y[0])
        dist = sum(mp.binomial(n, j) * p ** j * (1 - p) ** (n - j) for j in range(int(y[0]) + 1))
        return dens, dist, None
    if code == 7:
        mu = mp.exp(zm)
        k, r = y
        f = mp.exp(k * zm - mu - mp.loggamma(k + 1))
        if r < 0:
            return f, poisson_cdf(k, mu), None
        g = mp.gammainc(r + 1, 0, mu, regularized=True)
        dist = (poisson_cdf(k, mu) - poisson_cdf(r, mu)) / g if k > r else mp.mpf(0)
        return f / g, dist, None
    if code in (8, 9):
        h = mp.exp(zm if code == 8 else -zm)
        return h * mp.exp(-yv * h), -mp.expm1(-yv * h), mp.exp(-yv * h)
    if code == 10:
        kap = mp.exp(-2 * a)
        scale = mp.exp(zm) / kap
        dens = yv ** (kap - 1) * mp.exp(-yv / scale) / (mp.gamma(kap) * scale ** kap)
        P = mp.gammainc(kap, 0, yv / scale, regularized=True)
        return dens, P, mp.gammainc(kap, yv / scale, mp.inf, regularized=True)
    if code in (11, 12):
        m = zm if code == 11 else mp.exp(zm)
        s = mp.sqrt(a)
        return mp.npdf(yv, m, s), mp.ncdf(yv, m, s), None
    if code == 13:
        alpha = mp.exp(a)
        mu = mp.exp(zm)
        n, p = 1 / alpha, 1 / (1 + alpha * mu)
    if code == 14:
        delta = mp.exp(a)
        n, p = mp.exp(zm) / delta, 1 / (1 + delta)
    if code in (13, 14):
        def pmf(j):
            return mp.exp(mp.loggamma(j + n) - mp.loggamma(j + 1) - mp.loggamma(n) + n * mp.log(p) + j * mp.log1p(-p))
        return pmf(int(y[0])), sum(pmf(j) for j in range(int(y[0]) + 1)), None
    if code in (15, 16):
        p = mp.exp(a)
        H = mp.exp(zm) * yv ** p if code == 15 else (yv * mp.exp(-zm)) ** p
        dens = p * H / yv * mp.exp(-H)
        return dens, -mp.expm1(-H), mp.exp(-H)
    if code == 17:
        s = mp.exp(a)
        u = (mp.log(yv) - zm) / s
        return mp.npdf(u) / (s * yv), mp.ncdf(u), mp.ncdf(-u)
    if code == 18:
        g = mp.exp(a)
        u = (mp.log(yv) - zm) / g
        S = 1 / (1 + mp.exp(u))
        return mp.exp(u) * S * S / (g * yv), 1 - S, S
    if code in (19, 20, 21):
        phi = mp.exp(a)
        mu = link_p(code, z)
        # 1 - mu by its own tail: the mean may lie closer to 1 than 40 digits
        q = (mp.exp(-mp.exp(zm)), 1 / (1 + mp.exp(zm)), mp.ncdf(-zm))[code - 19]
        # a mean that is 0 or 1 in double precision has no density
        if float(mu) == 0.0 or float(q) == 0.0:
            return mp.nan, mp.nan, None
        al, be = mu * phi, q * phi
        dens = yv ** (al - 1) * (1 - yv) ** (be - 1) / mp.beta(al, be)
        return dens, mp.betainc(al, be, 0, yv, regularized=True), None
    if code in (22, 23):
        c = a if code == 22 else 1 / (1 + mp.exp(-a))
        p = 1 / (1 + mp.exp(-clamp(zm, 18)))
        dens = p * (1 - c) + c if y[0] else (1 - p) * (1 - c)
        return dens, (mp.mpf(1) if y[0] else (1 - p) * (1 - c)), None
    # ordinal 24-26
    k = int(y[0]) - 1
    dist = mp.mpf(1) if k == len(CUTS) else ordinal_cdf(code, CUTS[k] - zm)
    return ordinal_p(code, k, zm), dist, None


def scipy_dens(code, y, z):
    """scipy's density for the cross-check, or None."""
    a = AUX.get(code, 0)
    t = y[0]
    if code in (8, 9):
        return stats.expon.pdf(t, scale=np.exp(-z if code == 8 else z))
    if code == 10:
        kap = np.exp(-2 * a)
        return stats.gamma.pdf(t, kap, scale=np.exp(z) / kap)
    if code in (11, 12):
        return stats.norm.pdf(t, z if code == 11 else np.exp(z), np.sqrt(a))
    if code == 13:
        return stats.nbinom.pmf(t, np.exp(-a), 1 / (1 + np.exp(a + z)))
    if code == 14:
        return stats.nbinom.pmf(t, np.exp(z - a), 1 / (1 + np.exp(a)))
    if code == 15:
        return stats.weibull_min.pdf(t, np.exp(a), scale=np.exp(-z / np.exp(a)))
    if code == 16:
        return stats.weibull_min.pdf(t, np.exp(a), scale=np.exp(z))
    if code == 17:
        return stats.lognorm.pdf(t, np.exp(a), scale=np.exp(z))
    if code == 18:
        return stats.fisk.pdf(t, np.exp(-a), scale=np.exp(z))
    if code == 7 and y[1] < 0:
        return stats.poisson.pmf(t, np.exp(z))
    if 4 <= code <= 6:
        return stats.binom.pmf(t, NTRIALS, float(link_p(code, z)))
    return None


def predictions(out):
    for code in range(1, 27):
        Y, E, D, F, S = [], [], [], [], []
        for y, e in rows_for(code):
            d, f, s = values(code, y, e)
            sd = scipy_dens(code, y, e)
            if sd is not None and 1e-250 < float(d) and -18 < e < 18:
                cross(d, sd, "density %d" % code)
            Y.append(y), E.append(e), D.append(float(d)), F.append(float(f))
            S.append(float(s) if s is not None else np.nan)
        out += [kmat("PY%d" % code, Y), kmat("PE%d" % code, np.reshape(E, (-1, 1))),
                kmat("PD%d" % code, np.reshape(D, (-1, 1))), kmat("PF%d" % code, np.reshape(F, (-1, 1)))]
        if code in (8, 9, 10, 15, 16, 17, 18):
            out.append(kmat("PS%d" % code, np.reshape(S, (-1, 1))))
        out.append(kmat("PA%d" % code, [[AUX.get(code, 0)]]))
    out.append(kmat("PCUT", [CUTS]))
    # multinomial: base 2 of three outcomes, predictors plus offsets
    X = np.array([[0.5, -1.0], [20.0, -20.0], [-3.0, 2.5], [0.0, 0.0]])
    O = np.array([[0.25, 0.0], [0.0, 0.0], [1.0, -0.5], [0.0, 0.0]])
    Ym, P = [], []
    for r in range(4):
        w = [mp.exp(mp.mpf(X[r, 0] + O[r, 0])), mp.mpf(1), mp.exp(mp.mpf(X[r, 1] + O[r, 1]))]
        s = sum(w)
        for k in range(3):
            Ym.append([k + 1]), P.append([float(w[k] / s)])
    out += [kmat("MX", np.repeat(X, 3, axis=0)), kmat("MO", np.repeat(O, 3, axis=0)),
            kmat("MYm", Ym), kmat("MP", P)]
    sm = np.exp(X + O)
    sm = np.column_stack([sm[:, 0], np.ones(4), sm[:, 1]])
    cross(P[0][0], (sm / sm.sum(axis=1, keepdims=True))[0, 0], "multinomial", 1e-14)


def means(out):
    """Conditional means of the scalar codes at each eta."""
    E = np.reshape(ETAS, (-1, 1))
    rows = []
    for code in range(1, 24):
        a = mp.mpf(AUX.get(code, 0))
        r = []
        for e in ETAS:
            z = mp.mpf(e)
            if code <= 6 or 19 <= code <= 21:
                p = (-mp.expm1(-mp.exp(z)), 1 / (1 + mp.exp(-z)), mp.ncdf(z))[(code - 1) % 3]
                v = p * (NTRIALS if 4 <= code <= 6 else 1)
            elif code == 8:
                v = mp.exp(-z)
            elif code == 11:
                v = z
            elif code in (7, 9, 10, 12, 13, 14):
                v = mp.exp(z)
            elif code == 15:
                p = mp.exp(a)
                v = mp.exp(-z / p) * mp.gamma(1 + 1 / p)
            elif code == 16:
                p = mp.exp(a)
                v = mp.exp(z) * mp.gamma(1 + 1 / p)
            elif code == 17:
                v = mp.exp(z + mp.exp(2 * a) / 2)
            elif code == 18:
                g = mp.exp(a)
                v = mp.exp(z) * mp.pi * g / mp.sin(mp.pi * g)
            else:
                c = a if code == 22 else 1 / (1 + mp.exp(-a))
                v = 1 / (1 + mp.exp(-z)) * (1 - c) + c
            r.append(float(v))
        rows.append(r)
    out += [kmat("UE", E), kmat("UM", rows)]
    # scipy: the weibull and lognormal means at eta 0.5
    p = np.exp(AUX[15])
    cross(float(mp.exp(-mp.mpf(0.5) / p) * mp.gamma(1 + 1 / p)),
          stats.weibull_min.mean(p, scale=np.exp(-0.5 / p)), "weibull mean")
    cross(float(mp.exp(0.5 + mp.exp(2 * AUX[17]) / 2)), stats.lognorm.mean(np.exp(AUX[17]), scale=np.exp(0.5)),
          "lognormal mean")
    cross(float(mp.exp(0.5) * mp.pi * mp.exp(AUX[18]) / mp.sin(mp.pi * mp.exp(AUX[18]))),
          stats.fisk.mean(np.exp(-AUX[18]), scale=np.exp(0.5)), "loglogistic mean")
    # ordinal category probabilities at each eta, every category
    for code in (24, 25, 26):
        out.append(kmat("UO%d" % code, [[float(ordinal_p(code, k, mp.mpf(e))) for k in range(4)] for e in ETAS]))


def extreme_means(out):
    """Ordinal logit category probabilities and multinomial outcome
    probabilities at linear predictors whose exponentials leave the range of
    doubles, where every probability is still a number (exactly 0 or 1, or
    a tiny or subnormal value)."""
    etas = [-800.0, -720.0, -40.0, 40.0, 720.0, 800.0]
    out.append(kmat("XE", np.reshape(etas, (-1, 1))))
    out.append(kmat("XO25", [[float(ordinal_p(25, k, mp.mpf(e))) for k in range(4)] for e in etas]))
    # three outcomes, base 2: the other two outcomes' predictors in order
    X = [[710.0, 0.0], [800.0, 800.0], [-800.0, -800.0], [1000.0, 999.0], [720.0, -720.0], [-30.0, 705.0]]
    P = []
    for base in (0, 1, 2):
        for x in X:
            w = []
            it = iter(x)
            for k in range(3):
                w.append(mp.mpf(0) if k == base else mp.mpf(next(it)))
            S = mp.fsum(mp.exp(v) for v in w)
            P.append([float(mp.exp(v) / S) for v in w])
    out += [kmat("XM", X), kmat("XMP", P)]
    # the cloglog mean of the two-valued, binomial (4 trials) and beta
    # families where the hazard e^eta is subnormal or a tiny normal number
    etas = [-720.0, -709.5, -700.0]
    out.append(kmat("XCE", np.reshape(etas, (-1, 1))))
    out.append(kmat("XCL", [[float(-mp.expm1(-mp.exp(mp.mpf(e)))) * n for n in (1, NTRIALS, 1)] for e in etas]))


def main():
    out = []
    predictions(out)
    means(out)
    extreme_means(out)
    sys.exit(keep(OUT, "".join(out), "mpmath and scipy"))


if __name__ == "__main__":
    main()
