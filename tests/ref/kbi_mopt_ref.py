"""Reference values of the optimiser's compiled evaluators and sums
(tests/scripts/kavu/mopt.inc): log likelihoods, gradients and Hessians of
logit and probit (statsmodels GLM of the binomial family with an offset,
with and without frequency weights), of multinomial logit (statsmodels MNLogit), of ordered
logit and probit (log likelihood from statsmodels OrderedModel, derivatives
from the general formulas in F and its density), and weighted score and
Hessian sums formed with numpy, and haplotype frequencies of two loci by
an EM of expected haplotype counts in numpy. Run with --check to compare with the kept
file."""
import os
import sys

import numpy as np
import statsmodels.api as sm
from scipy.stats import logistic, norm
from statsmodels.miscmodels.ordinal_model import OrderedModel

sys.path.insert(0, os.path.dirname(__file__))
from _keep import keep  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "scripts", "kavu", "mopt.inc")


def kmat(name, a):
    a = np.atleast_2d(np.asarray(a, dtype=float))
    rows = [", ".join(repr(float(x)) for x in r) for r in a]
    return "kavu: %s = (%s)\n" % (name, " \\ ".join(rows))


def ordered_derivs(dist, X, y, b, J, w):
    """lnf, gradient and Hessian of the ordered model by the general
    formulas: P = F(u1) - F(u0) with u = kappa - xb (F(-inf) = 0, F(inf) = 1)."""
    m = X.shape[1]
    k = m + J - 1
    beta, kap = b[:m], b[m:]
    F, f = dist.cdf, dist.pdf
    if dist is norm:
        def fp(u):
            return -u * norm.pdf(u)
    else:
        def fp(u):
            e = np.exp(-u)
            return e * (e - 1) / (1 + e) ** 3
    lnf, g, H = 0.0, np.zeros(k), np.zeros((k, k))
    for i in range(len(y)):
        j = int(y[i]) - 1
        x = X[i]
        xb = x @ beta
        # Derivative vectors of u0 = kappa_j - xb and u1 = kappa_{j+1} - xb.
        terms = []
        for cut, sign in ((j, -1.0), (j + 1, 1.0)):
            if cut == 0 or cut == J:
                continue
            du = np.zeros(k)
            du[:m] = -x
            du[m + cut - 1] = 1
            u = kap[cut - 1] - xb
            terms.append((sign, u, du))
        P = sum(s * F(u) for s, u, _ in terms) + (1.0 if j == J - 1 else 0.0)
        dP = sum(s * f(u) * du for s, u, du in terms)
        d2P = sum(s * fp(u) * np.outer(du, du) for s, u, du in terms)
        lnf += w[i] * np.log(P)
        g += w[i] * dP / P
        H += w[i] * (d2P / P - np.outer(dP, dP) / P ** 2)
    return lnf, g, H


def main():
    rng = np.random.default_rng(86)
    n, m = 40, 2
    X = rng.normal(size=(n, m)).round(3)
    off = rng.normal(scale=0.3, size=n).round(3)
    w = rng.integers(1, 4, size=n).astype(float)
    b = np.array([0.6, -0.4, 0.25])
    Xc = np.hstack([X, np.ones((n, 1))])
    p = 1 / (1 + np.exp(-(Xc @ b + off)))
    y = (rng.uniform(size=n) < p).astype(float)
    out = [kmat("X", X), kmat("off", off.reshape(-1, 1)), kmat("w", w.reshape(-1, 1)), kmat("y", y.reshape(-1, 1)),
           kmat("b", b)]
    for name, link in (("L", sm.families.links.logit()), ("P", sm.families.links.probit())):
        fam = sm.families.Binomial(link=link)
        glm = sm.GLM(y, Xc, family=fam, offset=off)
        out.append(kmat(name + "lnf", glm.loglike(b)))
        out.append(kmat(name + "g", glm.score(b)))
        out.append(kmat(name + "H", glm.hessian(b, observed=True)))
        out.append(kmat(name + "s", glm.score_obs(b)[:, 2:3]))  # d lnf_i / d xb_i (constant column)
        glm = sm.GLM(y, Xc, family=fam, offset=off, freq_weights=w)
        out.append(kmat(name + "wlnf", glm.loglike(b)))
        out.append(kmat(name + "wg", glm.score(b)))
        out.append(kmat(name + "wH", glm.hessian(b, observed=True)))
    # Multinomial logit: outcomes 1, 2, 3, base 1, a constant.
    ym = np.array([1 + int(u * 3) for u in rng.uniform(size=n)], dtype=float)
    B = np.array([[0.3, -0.2, 0.1], [-0.5, 0.4, -0.3]])  # one row per non-base outcome: (x1, x2, cons)
    mn = sm.MNLogit(ym, Xc)
    params = B.T  # statsmodels: (K, J-1)
    out.append(kmat("ym", ym.reshape(-1, 1)))
    out.append(kmat("bm", B.reshape(1, -1)))
    out.append(kmat("Mlnf", mn.loglike(params)))
    # statsmodels orders the gradient equation by equation, as the blocks of b.
    out.append(kmat("Mg", mn.score(params.ravel(order="F"))))
    out.append(kmat("MH", mn.hessian(params.ravel(order="F"))))
    # Ordered logit and probit: outcomes 1 .. 4, no constant, cut-points.
    yo = np.array([1 + int(u * 4) for u in rng.uniform(size=n)], dtype=float)
    bo = np.array([0.5, -0.3, -0.8, 0.1, 0.9])
    out.append(kmat("yo", yo.reshape(-1, 1)))
    out.append(kmat("bo", bo))
    for name, dist, distr in (("O", logistic, "logit"), ("Q", norm, "probit")):
        om = OrderedModel(yo, X, distr=distr)
        kap = bo[2:]
        th = np.concatenate([bo[:2], [kap[0]], np.log(np.diff(kap))])
        lnf_sm = om.loglike(th)
        lnf, g, H = ordered_derivs(dist, X, yo, bo, 4, np.ones(n))
        assert abs(lnf - lnf_sm) < 1e-10 * abs(lnf)
        out.append(kmat(name + "lnf", lnf_sm))
        out.append(kmat(name + "g", g))
        out.append(kmat(name + "H", H))
        lnf, g, H = ordered_derivs(dist, X, yo, bo, 4, w)
        out.append(kmat(name + "wlnf", lnf))
        out.append(kmat(name + "wg", g))
        out.append(kmat(name + "wH", H))
    # Score and Hessian sums of two designs with weights.
    s = rng.normal(size=n).round(3)
    out.append(kmat("s", s.reshape(-1, 1)))
    out.append(kmat("VS", (w * s) @ Xc))
    out.append(kmat("HXX", Xc.T @ ((w * s)[:, None] * Xc)))
    Z = X[:, :1]
    out.append(kmat("HXY", Xc.T @ ((w * s)[:, None] * Z)))
    # Haplotype frequencies of two loci by EM: every individual's pairs of
    # haplotypes (codes 1 + 2 a + b for alleles a, b of the two loci) that
    # its genotype allows, expected counts iterated to the fixed point.
    geno = rng.integers(0, 3, size=(30, 2))
    pairs, ranges = [], []
    for g0, g1 in geno:
        first = len(pairs) + 1
        opts0 = {0: [(0, 0)], 1: [(1, 0), (0, 1)], 2: [(1, 1)]}[int(g0)]
        opts1 = {0: [(0, 0)], 1: [(1, 0), (0, 1)], 2: [(1, 1)]}[int(g1)]
        seen = set()
        for a0, b0 in opts0:
            for a1, b1 in opts1:
                h1, h2 = 1 + 2 * a0 + a1, 1 + 2 * b0 + b1
                key = (min(h1, h2), max(h1, h2))
                if key not in seen:
                    seen.add(key)
                    pairs.append(key)
        ranges.append((first, len(pairs)))
    pairs, ranges = np.array(pairs, dtype=float), np.array(ranges, dtype=float)
    p = np.full(4, 0.25)
    for _ in range(10000):
        cnt = np.zeros(4)
        for f, l in ranges.astype(int):
            pr = pairs[f - 1:l].astype(int) - 1
            wts = np.array([(2 if a != b else 1) * p[a] * p[b] for a, b in pr])
            for (a, b), wt in zip(pr, wts / wts.sum()):
                cnt[a] += wt
                cnt[b] += wt
        new = cnt / (2 * len(ranges))
        if np.max(np.abs(new - p)) < 1e-15:
            p = new
            break
        p = new
    ll = 0.0
    for f, l in ranges.astype(int):
        pr = pairs[f - 1:l].astype(int) - 1
        ll += np.log(sum((2 if a != b else 1) * p[a] * p[b] for a, b in pr))
    out.append(kmat("EP", pairs))
    out.append(kmat("ER", ranges))
    out.append(kmat("Ep", p.reshape(-1, 1)))
    out.append(kmat("Ell", ll))
    return keep(OUT, "".join(out), "numpy, statsmodels")


if __name__ == "__main__":
    sys.exit(main())
