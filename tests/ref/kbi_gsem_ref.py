#!/usr/bin/python3
"""Reference values of the generalized SEM built-ins (tests/scripts/kavu/
gsem.inc): each observation's log-likelihood contribution of the families
without an auxiliary parameter, evaluated with mpmath at 40 digits from the
families' densities and cross-checked against scipy.stats' log densities;
first to fourth derivatives with respect to the linear predictor by
mpmath's numerical differentiation; the linear-predictor products by numpy
from the unpacked matrices; the likelihood constants by scipy's gammaln;
IRLS residuals from (y/d - mu) / (dmu/deta) / sqrt(V(mu)).

    kbi_gsem_ref.py            rewrite the kept values
    kbi_gsem_ref.py --check    exit 1 when the kept values differ
"""
import math
import os
import sys

import mpmath as mp
import numpy as np
from scipy import special, stats

sys.path.insert(0, os.path.dirname(__file__))
sys.dont_write_bytecode = True
from _keep import keep  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "scripts", "kavu", "gsem.inc")
mp.mp.dps = 40
ETAS = [-20.0, -3.0, 0.0, 2.5, 20.0]


def kmat(name, a):
    a = np.atleast_2d(np.asarray(a, dtype=float))
    rows = [", ".join("." if np.isnan(x) else repr(float(x)) for x in r) for r in a]
    return "kavu: %s = (%s)\n" % (name, " \\ ".join(rows))


# Link inverses and log probabilities in mpmath.
def inv(link, e):
    if link == "cloglog":
        return -mp.expm1(-mp.exp(e))
    if link == "logit":
        return 1 / (1 + mp.exp(-e))
    return mp.ncdf(e)


def logq(link, e):  # ln(1 - p)
    if link == "cloglog":
        return -mp.exp(e)
    if link == "logit":
        return -mp.log1p(mp.exp(e))
    return mp.log(mp.ncdf(-e))


# The logit and probit links pull an eta beyond +-B back to the bound
# unless the observed outcome is the one it points to (contribution 0).
BOUND = {"logit": 18, "probit": 6}


def bounded(link, e, y, top):
    B = BOUND.get(link)
    if B is None or -B <= e <= B:
        return e, False
    lim = top if e >= 0 else 0
    if y == lim:
        return e, True
    return (B if lim != 0 else -B), False


def derivs(f, e):
    e = mp.mpf(e)
    return [f(e)] + [mp.diff(f, e, k) for k in (1, 2, 3, 4)]


def scipy_check(want, got, what):
    if np.isfinite(got) and abs(got - want) > 1e-11 * max(1.0, abs(want)):
        raise SystemExit("scipy disagrees for %s: %r %r" % (what, want, got))


def noaux(out):
    links = {1: "cloglog", 2: "logit", 3: "probit"}
    # bernoulli: codes 1-3
    for code, link in links.items():
        Y, E, W = [], [], []
        for y in (0, 1):
            for e in ETAS:
                ee, zero = bounded(link, e, y, 1)
                if zero:
                    w = [0, 0, 0, 0, 0]
                else:
                    f = (lambda x: mp.log(inv(link, x))) if y else (lambda x: logq(link, x))
                    w = derivs(f, ee)
                    # scipy is handed the probability of the observed outcome,
                    # so that 1 - p does not cancel.
                    po = inv(link, mp.mpf(ee)) if y else mp.exp(logq(link, mp.mpf(ee)))
                    scipy_check(float(w[0]), stats.bernoulli.logpmf(1, float(po)), "bernoulli %d" % code)
                Y.append([y]), E.append(e), W.append([float(v) for v in w])
        out += [kmat("NY%d" % code, Y), kmat("NE%d" % code, np.reshape(E, (-1, 1))), kmat("NW%d" % code, W)]
    # binomial: codes 4-6, 4 trials
    for code, link in {4: "cloglog", 5: "logit", 6: "probit"}.items():
        Y, E, W = [], [], []
        n = 4
        for y in (0, 1, 4):
            for e in ETAS:
                ee, zero = bounded(link, e, y, n)
                if zero:
                    w = [0, 0, 0, 0, 0]
                else:
                    def f(x, y=y):
                        r = mp.mpf(0)
                        if y:
                            r += y * mp.log(inv(link, x))
                        if n - y:
                            r += (n - y) * logq(link, x)
                        return r
                    w = derivs(f, ee)
                    q = float(mp.exp(logq(link, mp.mpf(ee))))
                    lc = special.gammaln(n + 1) - special.gammaln(y + 1) - special.gammaln(n - y + 1)
                    # scipy's binomial forms 1 - q itself: checked where that
                    # does not cancel.
                    if 1e-6 < q < 1 - 1e-6:
                        scipy_check(float(w[0]), stats.binom.logpmf(n - y, n, q) - lc, "binomial %d" % code)
                Y.append([y]), E.append(e), W.append([float(v) for v in w])
        out += [kmat("NY%d" % code, Y), kmat("NE%d" % code, np.reshape(E, (-1, 1))), kmat("NW%d" % code, W)]
    # logit outcomes whose probability is near 1 (a success far right, a
    # failure far left, inside the bound): ln p is tiny and must keep its
    # digits; bernoulli (code 2) and binomial with y = 0 or y = n (code 5)
    for code, n in ((2, 1), (5, 4)):
        Y, E, W = [], [], []
        for y, es in ((n, (6.0, 12.0, 17.9, 18.0)), (0, (-6.0, -12.0, -17.9, -18.0))):
            for e in es:
                def f(x, y=y):
                    return y * mp.log(inv("logit", x)) if y else n * logq("logit", x)
                w = derivs(f, e)
                po = inv("logit", mp.mpf(e)) if y else mp.exp(logq("logit", mp.mpf(e)))
                scipy_check(float(w[0]), n * stats.bernoulli.logpmf(1, float(po)), "far logit %d" % code)
                Y.append([y]), E.append(e), W.append([float(v) for v in w])
        out += [kmat("NLY%d" % code, Y), kmat("NLE%d" % code, np.reshape(E, (-1, 1))), kmat("NLW%d" % code, W)]
    # poisson: one column, then left-truncated at tau
    Y, E, W = [], [], []
    for y in (0, 3):
        for e in ETAS:
            w = derivs(lambda x: y * x - mp.exp(x), e)
            scipy_check(float(w[0]), stats.poisson.logpmf(y, math.exp(e)) + special.gammaln(y + 1), "poisson")
            Y.append([y]), E.append(e), W.append([float(v) for v in w])
    out += [kmat("NY7", Y), kmat("NE7", np.reshape(E, (-1, 1))), kmat("NW7", W)]
    Y, E, W = [], [], []
    for y, tau in ((3, 1), (5, 2), (2, -1)):
        for e in ETAS:
            if tau >= 0:
                f = lambda x: y * x - mp.exp(x) - mp.log(mp.gammainc(tau + 1, 0, mp.exp(x), regularized=True))
            else:
                f = lambda x: y * x - mp.exp(x)
            w = derivs(f, e)
            if tau >= 0:
                mu = math.exp(e)
                sc = stats.poisson.logpmf(y, mu) + special.gammaln(y + 1) - stats.poisson.logsf(tau, mu)
                scipy_check(float(w[0]), sc, "truncated poisson")
            Y.append([y, tau]), E.append(e), W.append([float(v) for v in w])
    out += [kmat("NY7t", Y), kmat("NE7t", np.reshape(E, (-1, 1))), kmat("NW7t", W)]
    # exponential: hazard form (8) and accelerated time (9)
    for code in (8, 9):
        Y, E, W = [], [], []
        for t, t0, d in ((2.0, 0.0, 1.0), (3.0, 1.0, 0.0), (1.5, -2.0, 1.0)):
            for e in ETAS:
                s = 1 if code == 8 else -1
                tz = max(t0, 0.0)
                f = lambda x: d * s * x - (t - tz) * mp.exp(s * x)
                w = derivs(f, e)
                h = math.exp(s * e)
                sc = (d * stats.expon.logpdf(t, scale=1 / h) + (1 - d) * stats.expon.logsf(t, scale=1 / h)
                      - stats.expon.logsf(tz, scale=1 / h))
                scipy_check(float(w[0]), sc, "exponential %d" % code)
                Y.append([t, t0, d]), E.append(e), W.append([float(v) for v in w])
        out += [kmat("NY%d" % code, Y), kmat("NE%d" % code, np.reshape(E, (-1, 1))), kmat("NW%d" % code, W)]


def d2(f, e, c):
    """ll, g = (d/d eta, d/dc) and H = (d2/d eta2, d2/d eta dc, d2/dc2)."""
    e, c = mp.mpf(e), mp.mpf(c)
    return [float(f(e, c))] + [float(mp.diff(f, (e, c), o)) for o in ((1, 0), (0, 1), (2, 0), (1, 1), (0, 2))]


def lnPhi(z):
    return mp.log(mp.ncdf(z))


def scale(out):
    """The families with one auxiliary parameter c, each against scipy."""
    E3 = [-3.0, 0.0, 2.5]
    surv = [(2.0, 0.0, 1.0), (3.0, 1.0, 0.0), (1.5, 0.5, 1.0), (0.7, -1.0, 0.0)]
    cases = {}

    def gamma_ll(t, t0, d):
        def f(e, c):
            k = mp.exp(-2 * c)
            th = mp.exp(e) / k
            v = (-mp.loggamma(k) - k * mp.log(th) + (k - 1) * mp.log(t) - t / th) if d else \
                mp.log(mp.gammainc(k, t / th, mp.inf, regularized=True))
            if t0 > 0:
                v -= mp.log(mp.gammainc(k, t0 / th, mp.inf, regularized=True))
            return v

        def sp(e, c):
            k = math.exp(-2 * c)
            dist = stats.gamma(a=k, scale=math.exp(e) / k)
            return (dist.logpdf(t) if d else dist.logsf(t)) - (dist.logsf(t0) if t0 > 0 else 0)
        return f, sp
    cases[10] = (0.3, [(r, e) for r in surv for e in E3], gamma_ll)

    def weib(aft):
        def mk(t, t0, d):
            def f(e, c):
                p = mp.exp(c)
                lam = mp.exp(-p * e) if aft else mp.exp(e)  # cumulative hazard lam * t^p
                v = -lam * t ** p + (d * (c + (p - 1) * mp.log(t) + mp.log(lam)) if d else 0)
                if t0 > 0:
                    v += lam * t0 ** p
                return v

            def sp(e, c):
                p = math.exp(c)
                dist = stats.weibull_min(c=p, scale=math.exp(e) if aft else math.exp(-e / p))
                return (dist.logpdf(t) if d else dist.logsf(t)) - (dist.logsf(t0) if t0 > 0 else 0)
            return f, sp
        return mk
    cases[15] = (0.3, [(r, e) for r in surv for e in E3], weib(False))
    cases[16] = (0.3, [(r, e) for r in surv for e in E3], weib(True))

    def lnorm(t, t0, d):
        def f(e, c):
            s = mp.exp(c)
            z = (mp.log(t) - e) / s
            v = (-mp.log(2 * mp.pi) / 2 - mp.log(t) - c - z * z / 2) if d else lnPhi(-z)
            if t0 > 0:
                v -= lnPhi(-(mp.log(t0) - e) / s)
            return v

        def sp(e, c):
            dist = stats.lognorm(s=math.exp(c), scale=math.exp(e))
            return (dist.logpdf(t) if d else dist.logsf(t)) - (dist.logsf(t0) if t0 > 0 else 0)
        return f, sp
    cases[17] = (-0.2, [(r, e) for r in surv for e in E3], lnorm)

    def llog(t, t0, d):
        def f(e, c):
            g = mp.exp(c)
            z = (mp.log(t) - e) / g
            v = (z - mp.log(g * t) - 2 * mp.log1p(mp.exp(z))) if d else -mp.log1p(mp.exp(z))
            if t0 > 0:
                v += mp.log1p(mp.exp((mp.log(t0) - e) / g))
            return v

        def sp(e, c):
            dist = stats.fisk(c=math.exp(-c), scale=math.exp(e))
            return (dist.logpdf(t) if d else dist.logsf(t)) - (dist.logsf(t0) if t0 > 0 else 0)
        return f, sp
    cases[18] = (-0.5, [(r, e) for r in surv for e in E3], llog)

    # gaussian with censoring and truncation: (lo, hi, tl, tu); nan is "."
    nan = float("nan")
    g11 = [(1.0, 1.0, nan, nan), (0.5, 2.0, nan, nan), (nan, 1.5, nan, nan), (1.2, nan, nan, nan),
           (0.5, 2.0, -1.0, 4.0), (1.0, 1.0, 0.0, nan), (nan, 1.5, -2.0, nan), (1.2, nan, nan, 3.0)]

    def gauss(lo, hi, tl, tu):
        def P(a, b, e, s2):  # probability of [a, b], nan for an open end
            s = mp.sqrt(s2)
            up = mp.ncdf((b - e) / s) if not math.isnan(b) else mp.mpf(1)
            dn = mp.ncdf((a - e) / s) if not math.isnan(a) else mp.mpf(0)
            return up - dn

        def f(e, s2):
            if lo == hi:
                v = -((lo - e) ** 2 / s2 + mp.log(2 * mp.pi) + mp.log(s2)) / 2
            else:
                v = mp.log(P(tl if math.isnan(lo) else lo, tu if math.isnan(hi) else hi, e, s2))
            if not (math.isnan(tl) and math.isnan(tu)):
                v -= mp.log(P(tl, tu, e, s2))
            return v

        def sp(e, s2):
            dist = stats.norm(e, math.sqrt(s2))
            def Ps(a, b):
                return (dist.cdf(b) if not math.isnan(b) else 1) - (dist.cdf(a) if not math.isnan(a) else 0)
            v = dist.logpdf(lo) if lo == hi else math.log(Ps(tl if math.isnan(lo) else lo, tu if math.isnan(hi) else hi))
            if not (math.isnan(tl) and math.isnan(tu)):
                v -= math.log(Ps(tl, tu))
            return v
        return f, sp
    cases[11] = (1.7, [(r, e) for r in g11 for e in E3], lambda *r: gauss(*r))

    def glog(y):
        return (lambda e, s2: -(mp.log(2 * mp.pi) + mp.log(s2) + (y - mp.exp(e)) ** 2 / s2) / 2,
                lambda e, s2: stats.norm(math.exp(e), math.sqrt(s2)).logpdf(y))
    cases[12] = (1.7, [((y,), e) for y in (0.5, 2.0, 15.0) for e in E3], glog)

    def nbm(y):
        def f(e, c):
            m = mp.exp(-c)
            p = 1 / (1 + mp.exp(e + c))
            return mp.loggamma(y + m) - mp.loggamma(y + 1) - mp.loggamma(m) + m * mp.log(p) + y * mp.log(1 - p)
        return f, lambda e, c: stats.nbinom.logpmf(y, math.exp(-c), 1 / (1 + math.exp(e + c)))
    cases[13] = (-0.4, [((y,), e) for y in (0.0, 3.0, 10.0) for e in E3], nbm)

    def nbc(y):
        def f(e, c):
            dl = mp.exp(c)
            a = mp.exp(e) / dl
            return mp.loggamma(y + a) - mp.loggamma(y + 1) - mp.loggamma(a) + a * mp.log(1 / (1 + dl)) \
                + y * mp.log(dl / (1 + dl))
        return f, lambda e, c: stats.nbinom.logpmf(y, math.exp(e - c), 1 / (1 + math.exp(c)))
    cases[14] = (0.2, [((y,), e) for y in (0.0, 3.0, 10.0) for e in E3], nbc)

    for code, link in ((19, "cloglog"), (20, "logit"), (21, "probit")):
        def bet(y, link=link):
            def f(e, c):
                ph = mp.exp(c)
                m = inv(link, e)
                a, b = m * ph, (1 - m) * ph
                return mp.loggamma(ph) - mp.loggamma(a) - mp.loggamma(b) + (a - 1) * mp.log(y) + (b - 1) * mp.log(1 - y)

            def sp(e, c):
                ph = math.exp(c)
                m = float(inv(link, mp.mpf(e)))
                return stats.beta(m * ph, (1 - m) * ph).logpdf(y)
            return f, sp
        cases[code] = (1.2, [((y,), e) for y in (0.2, 0.7) for e in E3], bet)

    def tpl(ident):
        def mk(y):
            def f(e, c, clip=True):
                G = c if ident else 1 / (1 + mp.exp(-c))
                B = 18
                if clip and (e > B or e < -B):
                    if (e >= 0) == (y != 0):
                        return mp.mpf(0)
                    e = B if e >= 0 else -B
                p = 1 / (1 + mp.exp(-e))
                return mp.log(G + (1 - G) * p) if y else mp.log((1 - G) * (1 - p))

            def sp(e, c):
                G = c if ident else float(1 / (1 + mp.exp(-c)))
                if abs(e) > 18:
                    return float("nan")
                p = float(1 / (1 + mp.exp(-e)))
                return stats.bernoulli.logpmf(1, G + (1 - G) * p) if y else \
                    stats.bernoulli.logpmf(1, (1 - G) * float(1 / (1 + mp.exp(e))))
            return f, sp
        return mk
    cases[22] = (0.2, [((y,), e) for y in (0.0, 1.0) for e in ETAS], tpl(True))
    cases[23] = (-1.1, [((y,), e) for y in (0.0, 1.0) for e in ETAS], tpl(False))

    for code in sorted(cases):
        c, rows, mk = cases[code]
        Y, E, W = [], [], []
        for r, e in rows:
            f, sp = mk(*r)
            # mpmath differentiates at the clipped eta of the bound rule
            # through f itself, which is flat beyond the bound there.
            w = d2(f, e, c) if not (code >= 22 and abs(e) > 18) else \
                [float(f(mp.mpf(e), mp.mpf(c)))] + d2(lambda x, y: f(x, y, False), 18.0 if e > 0 else -18.0, c)[1:]
            if code >= 22 and abs(e) > 18 and w[0] == 0:
                w = [0.0] * 6
            scipy_check(w[0], sp(e, c), "scale %d %r %r" % (code, r, e))
            Y.append(list(r)), E.append(e), W.append(w)
        out += [kmat("SY%d" % code, Y), kmat("SE%d" % code, np.reshape(E, (-1, 1))), kmat("SW%d" % code, W),
                kmat("SC%d" % code, c)]
    return cases


def ordinal(out):
    """Ordinal outcomes: ll = ln(F(k_j - eta) - F(k_(j-1) - eta)), with the
    gradient in (eta, k_1, ..., k_w) and the Hessian in vech order."""
    kap = [-1.0, 0.5, 2.0]
    m = len(kap) + 1
    F = {24: lambda t: mp.exp(-mp.exp(-t)), 25: lambda t: 1 / (1 + mp.exp(-t)), 26: mp.ncdf}
    for code in (24, 25, 26):
        Y, E, L, G, H = [], [], [], [], []
        for j in range(1, m + 1):
            for e in (-3.0, 0.0, 2.5):
                def f(*x, j=j):
                    eta, k = x[0], x[1:]
                    up = F[code](k[j - 1] - eta) if j <= len(k) else mp.mpf(1)
                    dn = F[code](k[j - 2] - eta) if j > 1 else mp.mpf(0)
                    return mp.log(up - dn)
                x = [mp.mpf(e)] + [mp.mpf(k) for k in kap]
                g = []
                for r in range(m):
                    o = [0] * m
                    o[r] = 1
                    g.append(float(mp.diff(f, x, tuple(o))))
                h = []
                for c in range(m):
                    for r in range(c, m):
                        o = [0] * m
                        o[r] += 1
                        o[c] += 1
                        h.append(float(mp.diff(f, x, tuple(o))))
                # scipy: the category probability from the links' distributions
                dist = {24: None, 25: stats.logistic, 26: stats.norm}[code]
                if dist is not None:
                    # upper tails, which keep their digits far right
                    up = dist.sf(kap[j - 2] - e) if j > 1 else 1.0
                    dn = dist.sf(kap[j - 1] - e) if j <= len(kap) else 0.0
                    scipy_check(float(f(*x)), math.log(up - dn), "ordinal %d" % code)
                Y.append(j), E.append(e), L.append(float(f(*x))), G.append(g), H.append(h)
        out += [kmat("OY%d" % code, np.reshape(Y, (-1, 1))), kmat("OE%d" % code, np.reshape(E, (-1, 1))),
                kmat("OL%d" % code, np.reshape(L, (-1, 1))), kmat("OG%d" % code, G), kmat("OH%d" % code, H)]
    out.append(kmat("Okap", kap))


def tiny0(a):
    """mpmath's numerical derivatives leave noise where a value is 0."""
    return [[0.0 if abs(x) < 1e-40 else x for x in r] for r in a]


def far(out, cases):
    """Probabilities near 1 and far tails, where a value computed as 1 - p,
    or the log of a probability near 1, would lose its digits: the logit's
    third and fourth derivatives, the families with an auxiliary parameter
    (gaussian, survival, beta, 3pl) and the ordinal categories far from eta.
    The tests compare relative to each value itself."""
    mp.mp.dps = 60
    # logit third and fourth derivatives: bernoulli y = 0 and binomial 2 of 4
    Y, E, W, T = [], [], [], []
    for code, n, y in ((2, 1, 0), (5, 4, 2)):
        for e in (12.0, 17.9, 18.0):
            w = derivs(lambda x: y * mp.log(inv("logit", x)) + (n - y) * logq("logit", x), e)
            Y.append([y]), E.append(e), W.append([float(v) for v in w]), T.append(n)
    out += [kmat("XLY", Y), kmat("XLE", np.reshape(E, (-1, 1))), kmat("XLW", W), kmat("XLT", np.reshape(T, (-1, 1)))]
    # auxiliary-parameter families: (code, c, rows of (response, eta))
    nan = float("nan")
    rows = {10: (0.3, [((1e-8, 0.0, 0.0), 0.0), ((2e-8, 1e-8, 0.0), 0.0)]),
            11: (1.0, [((-10.0, nan, nan, nan), 0.0), ((nan, 10.0, nan, nan), 0.0), ((-9.0, 9.0, nan, nan), 0.0),
                       ((-9.0, nan, -10.0, nan), 0.0)]),
            17: (0.0, [((math.exp(-8), 0.0, 0.0), 0.0), ((math.exp(-10), 0.0, 0.0), 0.0),
                       ((math.exp(-8), math.exp(-9), 0.0), 0.0)]),
            18: (0.0, [((math.exp(-40), 0.0, 0.0), 0.0), ((math.exp(-30), math.exp(-31), 0.0), 0.0)]),
            19: (1.2, [((0.3,), 2.5), ((0.3,), 3.0)]),
            20: (1.2, [((0.3,), 25.0), ((0.3,), 30.0)]),
            21: (1.2, [((0.3,), 5.5), ((0.3,), 7.0)]),
            22: (0.2, [((1.0,), 12.0), ((1.0,), 17.9)]),
            23: (-5.0, [((1.0,), 12.0), ((1.0,), 17.9), ((0.0,), -12.0)])}
    for code in sorted(rows):
        c, rr = rows[code]
        Y, E, W = [], [], []
        for r, e in rr:
            f, sp = cases[code][2](*r)
            w = d2(f, e, c)
            Y.append(list(r)), E.append(e), W.append(w)
        out += [kmat("XY%d" % code, Y), kmat("XE%d" % code, np.reshape(E, (-1, 1))), kmat("XW%d" % code, tiny0(W)),
                kmat("XC%d" % code, c)]
    # ordinal categories whose probability is near 1 or far out in a tail
    kap = [0.0, 1.0, 2.0]
    m = len(kap) + 1
    F = {24: lambda t: mp.exp(-mp.exp(-t)), 25: lambda t: 1 / (1 + mp.exp(-t)), 26: mp.ncdf}
    S = {24: lambda t: -mp.expm1(-mp.exp(-t)), 25: lambda t: 1 / (1 + mp.exp(t)), 26: lambda t: mp.ncdf(-t)}
    cats = {24: ((2, -30.0), (3, -30.0), (4, 5.0)), 25: ((1, -40.0), (4, 40.0), (2, -30.0), (3, -25.0)),
            26: ((2, -7.0), (2, -9.0), (1, -9.0), (4, 9.0), (3, -8.0))}
    for code in (24, 25, 26):
        Y, E, L, G, H = [], [], [], [], []
        for j, e in cats[code]:
            def f(*x, j=j):
                eta, k = x[0], x[1:]
                # the upper tails of both ends, which mpmath holds exactly
                up = S[code](k[j - 2] - eta) if j > 1 else mp.mpf(1)
                dn = S[code](k[j - 1] - eta) if j <= len(k) else mp.mpf(0)
                return mp.log(up - dn)
            x = [mp.mpf(e)] + [mp.mpf(k) for k in kap]
            g = [float(mp.diff(f, x, tuple(1 if r == q else 0 for r in range(m)))) for q in range(m)]
            h = []
            for cc in range(m):
                for r in range(cc, m):
                    o = [0] * m
                    o[r] += 1
                    o[cc] += 1
                    h.append(float(mp.diff(f, x, tuple(o))))
            # the same probability from F, checked at mpmath's precision
            up = F[code](x[j] - x[0]) if j <= len(kap) else mp.mpf(1)
            dn = F[code](x[j - 1] - x[0]) if j > 1 else mp.mpf(0)
            if abs(mp.log(up - dn) / f(*x) - 1) > 1e-20:
                raise SystemExit("ordinal tails disagree %d %d %r" % (code, j, e))
            Y.append(j), E.append(e), L.append(float(f(*x))), G.append(g), H.append(h)
        out += [kmat("XOY%d" % code, np.reshape(Y, (-1, 1))), kmat("XOE%d" % code, np.reshape(E, (-1, 1))),
                kmat("XOL%d" % code, np.reshape(L, (-1, 1))), kmat("XOG%d" % code, tiny0(G)),
                kmat("XOH%d" % code, tiny0(H))]
    out.append(kmat("XOkap", kap))
    # multinomial logit, base 1 of 3 outcomes: an observed outcome of
    # probability near 1; the fractional form with the whole share on its
    # base (base 3)
    Me = [[-40.0, -40.0], [40.0, 0.0], [-5.0, 38.0], [1.0, 39.0]]
    Mo = [1, 2, 3, 2]
    L, G, H = [], [], []
    for e, o in zip(Me, Mo):
        def f(*x, o=o):
            return (0 if o == 1 else x[o - 2]) - mp.log(1 + mp.exp(x[0]) + mp.exp(x[1]))
        x = [mp.mpf(t) for t in e]
        L.append(float(f(*x)))
        G.append([float(mp.diff(f, x, q)) for q in ((1, 0), (0, 1))])
        H.append([float(mp.diff(f, x, q)) for q in ((2, 0), (1, 1), (0, 2))])
    Fe = [[-40.0, -40.0, 7.0], [-38.0, -45.0, 7.0]]
    FL = [float(-mp.log(1 + mp.exp(mp.mpf(e[0])) + mp.exp(mp.mpf(e[1])))) for e in Fe]
    # negative binomials near the poisson limit (alpha, delta = e^-18)
    for code in (13, 14):
        Y, E, W = [], [], []
        for y, e in ((3.0, 0.5), (0.0, 0.0), (10.0, -1.0)):
            f, sp = cases[code][2](y)
            W.append(d2(f, e, -18.0)), Y.append([y]), E.append(e)
        out += [kmat("XNY%d" % code, Y), kmat("XNE%d" % code, np.reshape(E, (-1, 1))), kmat("XNW%d" % code, W)]
    out += [kmat("XMeta", Me), kmat("XMy", np.reshape(Mo, (-1, 1))), kmat("XML", np.reshape(L, (-1, 1))),
            kmat("XMG", tiny0(G)), kmat("XMH", tiny0(H)), kmat("XFE", Fe), kmat("XFL", np.reshape(FL, (-1, 1)))]
    mp.mp.dps = 40


def multinomial(out, rng):
    """Multinomial logit: ll = eta_obs - ln(1 + sum exp(eta)), the fractional
    form sum y_k eta_k - ln(1 + sum exp(eta)); gradient and vech Hessian in
    the non-base predictors by mpmath, ll cross-checked with scipy."""
    v, base = 3, 2  # outcomes 1..4, base 2
    n = 8
    eta = rng.integers(-8, 9, (n, v)) / 4.0
    eta[0] = [-20.0, 0.0, 20.0]
    outc = [1, 2, 3, 4, 1, 3, 4, 2]
    L, G, H = [], [], []
    for i in range(n):
        def f(*x, i=i):
            o = outc[i]
            cols = [c for c in range(v)]
            eo = 0 if o == base else x[o - 1 if o < base else o - 2]
            return eo - mp.log(1 + sum(mp.exp(x[c]) for c in cols))
        x = [mp.mpf(float(e)) for e in eta[i]]
        gi = [float(mp.diff(f, x, tuple(1 if r == k else 0 for r in range(v)))) for k in range(v)]
        hi = []
        for c in range(v):
            for r in range(c, v):
                o = [0] * v
                o[r] += 1
                o[c] += 1
                hi.append(float(mp.diff(f, x, tuple(o))))
        full = np.insert(eta[i], base - 1, 0.0)
        scipy_check(float(f(*x)), full[outc[i] - 1] - special.logsumexp(full), "mlogit")
        L.append(float(f(*x))), G.append(gi), H.append(hi)
    out += [kmat("Meta", eta), kmat("My", np.reshape(outc, (-1, 1))), kmat("ML", np.reshape(L, (-1, 1))),
            kmat("MG", G), kmat("MH", H)]
    # fractional: K = 3 outcomes, base 3; the base columns hold junk
    K, fb = 3, 3
    Y = np.array([[0.2, 0.5, 9.0], [1.0, 0.0, 9.0], [0.3, 0.3, 9.0], [0.0, 0.0, 9.0]])
    Ef = np.array([[0.5, -1.0, 7.0], [2.0, 1.0, 7.0], [-3.0, 0.25, 7.0], [0.0, 0.0, 7.0]])
    L, G, H = [], [], []
    for i in range(len(Y)):
        def f(*x, i=i):
            return sum(Y[i, k] * x[k] for k in range(K - 1)) - mp.log(1 + sum(mp.exp(t) for t in x))
        x = [mp.mpf(float(e)) for e in Ef[i, :K - 1]]
        G.append([float(mp.diff(f, x, tuple(1 if r == k else 0 for r in range(K - 1)))) for k in range(K - 1)])
        hi = []
        for c in range(K - 1):
            for r in range(c, K - 1):
                o = [0] * (K - 1)
                o[r] += 1
                o[c] += 1
                hi.append(float(mp.diff(f, x, tuple(o))))
        H.append(hi)
        L.append(float(f(*x)))
    out += [kmat("FY", Y), kmat("FE", Ef), kmat("FL", np.reshape(L, (-1, 1))), kmat("FG", G), kmat("FH", H)]


def products(out, rng):
    # __gsem_XL: X[, c..c+h-1] = (Z[, mask], 1) * L, lower triangle of L.
    N, p = 6, 3
    Z = rng.integers(-4, 5, (N, p)).astype(float)
    L = np.tril(rng.integers(-3, 4, (p + 1, p + 1)).astype(float))
    Lfull = L + np.triu(np.full((p + 1, p + 1), 7.0), 1)  # upper triangle never read
    b = np.array([1.0, 0.0, 1.0, 1.0])
    Zm = np.hstack([Z * (b[:p] != 0), np.ones((N, 1)) * (b[p] != 0)])
    out += [kmat("PZ", Z), kmat("PL", Lfull), kmat("Pb", b), kmat("PXL", Zm @ L)]
    # __gsem_dXL: the same with L unpacked from vech order (column m of V).
    f = p + 1
    V = rng.integers(-3, 4, (f * (f + 1) // 2, 2)).astype(float)
    Lv = np.zeros((f, f))
    r = 0
    for c in range(f):
        for i in range(c, f):
            Lv[i, c] = V[r, 1]
            r += 1
    out += [kmat("PV", V), kmat("PdXL", Zm @ Lv)]
    # __gsem_xpSy: x' S_t y, S_t unpacked from row t in vech order.
    n = 3
    S = rng.integers(-3, 4, (N, n * (n + 1) // 2)).astype(float)
    x = rng.integers(-3, 4, n).astype(float)
    y = rng.integers(-3, 4, n).astype(float)
    res = []
    for t in range(N):
        St = np.zeros((n, n))
        k = 0
        for c in range(n):
            for i in range(c, n):
                St[i, c] = St[c, i] = S[t, k]
                k += 1
        res.append(x @ St @ y)
    out += [kmat("PS", S), kmat("Px", x.reshape(-1, 1)), kmat("Py", y.reshape(-1, 1)), kmat("PxSy", np.reshape(res, (-1, 1)))]


def constants(out):
    # binomial coefficients ln C(n, y) and -ln y! of the poisson
    yb = [3, 0, 5, 2, 7]
    nb = [5, 4, 5, 9, 20]
    out += [kmat("Cy", np.reshape(yb, (-1, 1))), kmat("Cn", np.reshape(nb, (-1, 1)))]
    out.append(kmat("Cbin", np.reshape([math.log(math.comb(n, y)) for y, n in zip(yb, nb)], (-1, 1))))
    out.append(kmat("Cpois", np.reshape([-special.gammaln(y + 1) for y in yb], (-1, 1))))


def irls(out):
    # Regular ranges only: (y/d - mu) / (dmu/deta) / sqrt(V(mu)).
    eta = np.array([-1.2, -0.3, 0.4, 0.9])
    y = np.array([0.0, 1.0, 2.0, 1.0])
    d = np.array([1.0, 2.0, 3.0, 2.0])
    mu = {"identity": eta, "log": np.exp(eta), "logit": special.expit(eta),
          "cloglog": -np.expm1(-np.exp(eta)), "probit": stats.norm.cdf(eta)}
    dmu = {"identity": np.ones(4), "log": np.exp(eta), "logit": special.expit(eta) * special.expit(-eta),
           "cloglog": np.exp(eta - np.exp(eta)), "probit": stats.norm.pdf(eta)}
    var = {"identity": np.ones(4), "log": mu["log"]}
    R = []
    for link in ("cloglog", "identity", "log", "logit", "probit"):
        m = mu[link]
        v = var.get(link, m * (1 - m))
        yy = y / d if link in ("logit", "cloglog", "probit") else y
        R.append((yy - m) / dmu[link] / np.sqrt(v))
    out += [kmat("Ieta", eta.reshape(-1, 1)), kmat("Iy", y.reshape(-1, 1)), kmat("Id", d.reshape(-1, 1)),
            kmat("IR", np.array(R).T)]


def main():
    out = []
    noaux(out)
    cases = scale(out)
    ordinal(out)
    multinomial(out, np.random.default_rng(27))
    products(out, np.random.default_rng(94))
    constants(out)
    irls(out)
    far(out, cases)
    sys.exit(keep(OUT, "".join(out), "mpmath and scipy"))


if __name__ == "__main__":
    main()
