"""Reference values of Kavu's multivariate normal probabilities and their
derivatives (tests/scripts/kavu/mvnormal.inc). Two variables: the bivariate
normal through Owen's T function (scipy.special.owens_t). More variables:
Gauss-Legendre quadrature over the first variable of the density times the
rectangle probability of the others conditioned on it, down to two
variables (scipy.stats.multivariate_normal.cdf is randomised in three or
more dimensions and would not give the same digits twice).
Derivatives are Richardson-extrapolated central differences of these
probabilities. Run with --check to compare with the kept file."""
import os
import sys

import numpy as np
from scipy import special
from scipy.stats import norm

sys.path.insert(0, os.path.dirname(__file__))
from _keep import keep  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "scripts", "kavu", "mvnormal.inc")


def kmat(name, a):
    a = np.atleast_2d(np.asarray(a, dtype=float))
    rows = [", ".join(repr(float(x)) for x in r) for r in a]
    return "kavu: %s = (%s)\n" % (name, " \\ ".join(rows))


def vech(r):
    n = r.shape[0]
    return np.array([r[j, k] for k in range(n) for j in range(k, n)])


BIG = 40.0
# Gauss-Legendre rule for the integrals over one variable: the integrands
# are smooth, and 120 nodes on at most [-12, 12] integrate them to rounding.
GL_X, GL_W = np.polynomial.legendre.leggauss(120)


def bvn(h, k, rho):
    """Bivariate normal P(X <= h, Y <= k) through Owen's T function
    (scipy.special.owens_t), elementwise; limits beyond +-BIG are infinite."""
    h = np.clip(np.asarray(h, float), -BIG, BIG)
    k = np.clip(np.asarray(k, float), -BIG, BIG)
    h = np.where(h == 0, 1e-300, h)
    k = np.where(k == 0, 1e-300, k)
    s = np.sqrt(1 - rho * rho)
    ah = (k - rho * h) / (h * s)
    ak = (h - rho * k) / (k * s)
    beta = np.where((h * k > 0) | ((h * k == 0) & (h + k >= 0)), 0.0, 0.5)
    p = 0.5 * norm.cdf(h) + 0.5 * norm.cdf(k) - special.owens_t(h, ah) - special.owens_t(k, ak) - beta
    p = np.where((h <= -BIG) | (k <= -BIG), 0.0, p)
    p = np.where(h >= BIG, norm.cdf(k), p)
    p = np.where(k >= BIG, norm.cdf(h), p)
    return p


def rect_rows(lo, up, r):
    """P(lo < X <= up) for every row of lo and up (N x n), X standard normal
    with correlation matrix r: the first variable integrated out."""
    n = lo.shape[1]
    lo = np.clip(lo, -BIG, BIG)
    up = np.clip(up, -BIG, BIG)
    if n == 1:
        return norm.cdf(up[:, 0]) - norm.cdf(lo[:, 0])
    if n == 2:
        rho = r[0, 1]
        return (bvn(up[:, 0], up[:, 1], rho) - bvn(up[:, 0], lo[:, 1], rho) - bvn(lo[:, 0], up[:, 1], rho) +
                bvn(lo[:, 0], lo[:, 1], rho))
    c = r[1:, 0]
    cov = r[1:, 1:] - np.outer(c, c)
    sd = np.sqrt(np.diag(cov))
    cr = cov / np.outer(sd, sd)
    a = np.maximum(lo[:, 0], -12.0)
    b = np.minimum(up[:, 0], 12.0)
    b = np.maximum(a, b)
    z = (a[:, None] + (b - a)[:, None] * (GL_X[None, :] + 1) / 2)  # N x K
    w = GL_W[None, :] * (b - a)[:, None] / 2 * norm.pdf(z)
    N, K = z.shape
    zf = z.reshape(-1)
    lo_r = (np.repeat(lo[:, 1:], K, axis=0) - np.outer(zf, c)) / sd
    up_r = (np.repeat(up[:, 1:], K, axis=0) - np.outer(zf, c)) / sd
    inner = rect_rows(lo_r, up_r, cr).reshape(N, K)
    return (w * inner).sum(axis=1)


def rect(lo, up, r):
    return float(rect_rows(np.atleast_2d(np.asarray(lo, float)), np.atleast_2d(np.asarray(up, float)), r)[0])


def cdf(u, r, lower=None, mean=None):
    n = len(u)
    mean = np.zeros(n) if mean is None else np.asarray(mean, float)
    lower = np.full(n, -np.inf) if lower is None else np.asarray(lower, float)
    sd = np.sqrt(np.diag(r))
    cr = r / np.outer(sd, sd)
    return rect((lower - mean) / sd, (np.asarray(u, float) - mean) / sd, cr)


def richardson(f, h=0.02):
    """Central difference of f(t) at 0, extrapolated from steps h and h/2."""
    def c(s):
        return (f(s) - f(-s)) / (2 * s)
    return (4 * c(h / 2) - c(h)) / 3


def corr(rng, n):
    a = rng.uniform(-1, 1, (n, n + 2))
    s = a @ a.T
    d = np.sqrt(np.diag(s))
    return np.round(s / np.outer(d, d), 3) * (1 - np.eye(n)) + np.eye(n)


def upper_grad(u, r):
    n = len(u)
    du = [richardson(lambda t, k=k: cdf(u + t * np.eye(n)[k], r)) for k in range(n)]
    dr = []
    for k in range(n):
        for j in range(k, n):
            if j == k:
                dr.append(0.0)
                continue
            e = np.zeros((n, n))
            e[j, k] = e[k, j] = 1
            dr.append(richardson(lambda t, e=e: cdf(u, r + t * e)))
    return np.array(du), np.array(dr)


def box_grad(lo, up, r):
    n = len(up)
    dl = [richardson(lambda t, k=k: cdf(up, r, lower=lo + t * np.eye(n)[k])) for k in range(n)]
    du = [richardson(lambda t, k=k: cdf(up + t * np.eye(n)[k], r, lower=lo)) for k in range(n)]
    dr = []
    for k in range(n):
        for j in range(k, n):
            if j == k:
                dr.append(0.0)
                continue
            e = np.zeros((n, n))
            e[j, k] = e[k, j] = 1
            dr.append(richardson(lambda t, e=e: cdf(up, r + t * e, lower=lo)))
    return np.array(dl), np.array(du), np.array(dr)


def cv_grad(lo, up, m, v):
    n = len(up)
    eye = np.eye(n)
    dl = [richardson(lambda t, k=k: cdf(up, v, lower=lo + t * eye[k], mean=m)) for k in range(n)]
    du = [richardson(lambda t, k=k: cdf(up + t * eye[k], v, lower=lo, mean=m)) for k in range(n)]
    dm = [richardson(lambda t, k=k: cdf(up, v, lower=lo, mean=m + t * eye[k])) for k in range(n)]
    dv = []
    for k in range(n):
        for j in range(k, n):
            e = np.zeros((n, n))
            e[j, k] = e[k, j] = 1
            dv.append(richardson(lambda t, e=e: cdf(up, v + t * e, lower=lo, mean=m), h=0.01))
    return np.array(dl), np.array(du), np.array(dm), np.array(dv)


def main():
    rng = np.random.default_rng(85)
    out = ["* Generated by tests/ref/kbi_mvnormal_ref.py; do not edit.\n"]
    # Equicorrelated orthants at 0: 1/(d + 1) for rho = 1/2.
    for d in (2, 4):
        r = np.full((d, d), 0.5) + 0.5 * np.eye(d)
        out.append(kmat("EQ%d" % d, cdf(np.zeros(d), r)))
    # Lower orthants with one correlation matrix and with one per row.
    for d in (3, 4):
        r = corr(rng, d)
        u = rng.uniform(-1.5, 1.5, (3, d)).round(2)
        out += [kmat("OR%d" % d, vech(r)), kmat("OU%d" % d, u),
                kmat("OP%d" % d, [[cdf(x, r)] for x in u])]
    rs = [corr(rng, 4) for _ in range(3)]
    u = rng.uniform(-1, 1.5, 4).round(2)
    out += [kmat("NR4", [vech(r) for r in rs]), kmat("NU4", u), kmat("NP4", [[cdf(u, r)] for r in rs])]
    # Rectangles, one with a pair of infinite limits.
    for d in (2, 3, 4):
        r = corr(rng, d)
        lo = rng.uniform(-2, 0, (2, d)).round(2)
        up = lo + rng.uniform(0.5, 2.5, (2, d)).round(2)
        lo[1, 0] = -1000
        up[1, d - 1] = 1000
        lo_s = np.where(lo <= -1000, -np.inf, lo)
        up_s = np.where(up >= 1000, np.inf, up)
        out += [kmat("BR%d" % d, vech(r)), kmat("BL%d" % d, lo), kmat("BU%d" % d, up),
                kmat("BP%d" % d, [[cdf(up_s[i], r, lower=lo_s[i])] for i in range(2)])]
    # Means and covariances.
    for d in (3, 4):
        r = corr(rng, d)
        s = rng.uniform(0.5, 2, d).round(2)
        v = np.round(r * np.outer(s, s), 4)
        m = rng.uniform(-1, 1, d).round(2)
        lo = m - rng.uniform(0.3, 2, d).round(2)
        up = m + rng.uniform(0.3, 2, d).round(2)
        out += [kmat("CV%d" % d, vech(v)), kmat("CL%d" % d, lo), kmat("CU%d" % d, up), kmat("CM%d" % d, m),
                kmat("CP%d" % d, cdf(up, v, lower=lo, mean=m))]
    # Gradients of lower orthants, rectangles and the mean-covariance form.
    for d in (3, 4):
        r = corr(rng, d)
        u = rng.uniform(-1, 1.5, d).round(2)
        du, dr = upper_grad(u, r)
        out += [kmat("GR%d" % d, vech(r)), kmat("GU%d" % d, u), kmat("GDU%d" % d, du), kmat("GDR%d" % d, dr)]
        lo = rng.uniform(-2, 0, d).round(2)
        up = lo + rng.uniform(0.5, 2.5, d).round(2)
        dl, dub, drb = box_grad(lo, up, r)
        out += [kmat("HL%d" % d, lo), kmat("HU%d" % d, up), kmat("HDL%d" % d, dl), kmat("HDU%d" % d, dub),
                kmat("HDR%d" % d, drb)]
    r = corr(rng, 3)
    s = np.array([0.8, 1.5, 1.2])
    v = np.round(r * np.outer(s, s), 4)
    m = np.array([0.2, -0.3, 0.5])
    lo = m - np.array([1.1, 0.7, 1.6])
    up = m + np.array([0.9, 1.8, 0.6])
    dl, du, dm, dv = cv_grad(lo, up, m, v)
    out += [kmat("KV", vech(v)), kmat("KL", lo), kmat("KU", up), kmat("KM", m), kmat("KDL", dl), kmat("KDU", du),
            kmat("KDM", dm), kmat("KDV", dv)]
    return keep(OUT, "".join(out), "scipy", rel=1e-8)


if __name__ == "__main__":
    sys.exit(main())
