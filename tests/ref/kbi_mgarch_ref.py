"""Reference values of the multivariate GARCH built-ins (tests/scripts/kavu/
mgarch.inc): the variance recursion of two series written out by hand, the
CCC log likelihood of a two-series fixture as scipy's multivariate normal
and multivariate t log densities of the residuals, and the DCC and VCC
correlation recursions by hand on five observations. Run with --check to
compare with the kept file."""
import os
import sys

import numpy as np
from scipy import stats

sys.path.insert(0, os.path.dirname(__file__))
from _keep import keep  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "scripts", "kavu", "mgarch.inc")


def kmat(name, a):
    a = np.atleast_2d(np.asarray(a, dtype=float))
    rows = [", ".join(repr(float(x)) for x in r) for r in a]
    return "kavu: %s = (%s)\n" % (name, " \\ ".join(rows))


def logdens(z, h, R, dist, nu):
    """Log density of e = z * sqrt(h) with covariance H^1/2 R H^1/2."""
    sd = np.sqrt(h)
    S = np.outer(sd, sd) * R
    e = z * sd
    if dist == 2:
        return stats.multivariate_t(loc=np.zeros(len(z)), shape=S * (nu - 2) / nu, df=nu).logpdf(e)
    return stats.multivariate_normal(mean=np.zeros(len(z)), cov=S).logpdf(e)


def corr(X):
    D = X - X.mean(axis=0)
    C = D.T @ D
    d = np.sqrt(np.diag(C))
    return C / np.outer(d, d)


def main():
    rng = np.random.default_rng(125)
    out = []
    # The variance recursion: series 1 ARCH(1) GARCH(1) with a constant,
    # series 2 ARCH lags 1 and 2 in exponential form with two regressors.
    T, s = 6, 1
    e = np.round(rng.normal(size=(T, 2)), 3)
    c = np.array([9, 3, 1.5, 0, 0, 0])
    E = np.array([0.8, 1.1])
    Z1 = np.ones((T - s, 1))
    Z2 = np.round(np.column_stack([np.ones(T - s), rng.normal(size=T - s)]), 3)
    theta = np.array([0.2, 0.5, 0.3, 0.15, 0.1, -0.4, 0.25])
    h = np.zeros((T, 2))
    z = np.zeros((T, 2))
    w1 = Z1 @ theta[2:3]
    for t in range(s, T):
        a = E[0] if c[t] > 1 else e[t - 1, 0] ** 2
        b = E[0] if c[t] > 1 else h[t - 1, 0]
        h[t, 0] = theta[0] * a + theta[1] * b + w1[t - s]
    w2 = np.exp(Z2 @ theta[5:7])
    for t in range(s, T):
        x = w2[t - s]
        for coef, L in ((theta[3], 1), (theta[4], 2)):
            x += coef * (E[1] if c[t] > L else e[t - L, 1] ** 2)
        h[t, 1] = x
    z[s:] = e[s:] / np.sqrt(h[s:])
    for name, v in (("le", e), ("lc", c[:, None]), ("lE", E[None, :]), ("lZ2", Z2), ("lth", theta[None, :]),
                    ("lh", h[s:]), ("lz", z[s:]), ("lw", w2[:, None])):
        out.append(kmat(name, v))

    # CCC: two series, eight rows from row 0, correlation 0.3 from theta.
    T = 8
    hc = np.round(rng.uniform(0.5, 2.0, size=(T, 2)), 3)
    zc = np.round(rng.normal(size=(T, 2)), 3)
    R = np.array([[1.0, 0.3], [0.3, 1.0]])
    out.append(kmat("ch", hc))
    out.append(kmat("cz", zc))
    out.append(kmat("cnorm", [[logdens(zc[t], hc[t], R, 0, 0)] for t in range(T)]))
    out.append(kmat("ct", [[logdens(zc[t], hc[t], R, 2, 6.5)] for t in range(T)]))
    # From the residuals: the sample correlation of rows 2 .. 7.
    Rs = corr(zc[2:])
    out.append(kmat("cRs", np.linalg.cholesky(Rs)))
    out.append(kmat("cfromz", [[logdens(zc[t], hc[t], Rs, 0, 0)] for t in range(2, T)]))

    # DCC on rows 1 .. 5 of three series, plain and adjusted.
    T, s, n = 6, 1, 3
    hd = np.round(rng.uniform(0.5, 2.0, size=(T, n)), 3)
    zd = np.round(rng.normal(size=(T, n)), 3)
    rb = np.array([0.2, -0.1, 0.4])
    Rb = np.eye(n)
    Rb[1, 0] = Rb[0, 1] = rb[0]
    Rb[2, 0] = Rb[0, 2] = rb[1]
    Rb[2, 1] = Rb[1, 2] = rb[2]
    l1, l2 = 0.1, 0.8
    out.append(kmat("dh", hd))
    out.append(kmat("dz", zd))
    for adj in (0, 1):
        S = sum(np.outer(zd[t], zd[t]) for t in range(s, T))
        Q = l1 / (1 - l2) * S + (1 - l1 - l2) / (1 - l2) * Rb
        ll = []
        for t in range(s, T):
            x = zd[t - 1] * (np.sqrt(np.diag(Q)) if adj else 1)
            Q = (1 - l1 - l2) * Rb + l2 * Q + l1 * np.outer(x, x)
            d = np.sqrt(np.diag(Q))
            Rt = Q / np.outer(d, d)
            ll.append([logdens(zd[t], hd[t], Rt, 2 if adj else 0, 7.0)])
        out.append(kmat("dll%d" % adj, ll))
        out.append(kmat("dQ%d" % adj, Q))
        out.append(kmat("dL%d" % adj, np.linalg.cholesky(Rt)))

    # VCC with window m = s = 2 on rows 2 .. 6 of two series.
    T, s, n = 7, 2, 2
    hv = np.round(rng.uniform(0.5, 2.0, size=(T, n)), 3)
    zv = np.round(rng.normal(size=(T, n)), 3)
    Rb = np.array([[1.0, 0.25], [0.25, 1.0]])
    Rt = np.array([[1.0, 0.1], [0.1, 1.0]])
    Psi = np.array([[1.0, -0.2], [-0.2, 1.0]])
    l1, l2 = 0.2, 0.7
    ll = []
    for t in range(s, T):
        Rt = (1 - l1 - l2) * Rb + l1 * Psi + l2 * Rt
        ll.append([logdens(zv[t], hv[t], Rt, 0, 0)])
        if t >= 2 * s:
            Psi = corr(zv[t - s + 1:t + 1])
    out.append(kmat("vh", hv))
    out.append(kmat("vz", zv))
    out.append(kmat("vll", ll))
    out.append(kmat("vR", Rt))
    out.append(kmat("vPsi", Psi))
    return keep(OUT, "".join(out), "scipy and the recursions in " + os.path.basename(__file__))


if __name__ == "__main__":
    sys.exit(main())
