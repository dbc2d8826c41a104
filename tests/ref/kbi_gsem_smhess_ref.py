#!/usr/bin/python3
"""Reference values of the structural-model Hessian builder (tests/scripts/
kavu/gsem_smhess.inc): a two-equation non-recursive linear structural model
y = B y + G x + r + e, e ~ N(0, Psi), with B = (0, b0 \\ b1, 0), three
explanatory-variable coefficients, a random-effect term r linear in one
equation-specific parameter l, one mean parameter m and one further
parameter s, and Psi = (p0, p1 \\ p1, p2). For each of three observations the
script derives with mpmath (40 digits, numerical differentiation) the
caller's inputs: the first and second derivatives of the means and of vech
Sigma with respect to the parameters, and the gradient and Hessian of the
gaussian log likelihood with respect to (mu, vech Sigma). The expected
result is the Hessian of the observation's log likelihood taken directly
with respect to the parameters, never through the chain rule.

    kbi_gsem_smhess_ref.py            rewrite the kept values
    kbi_gsem_smhess_ref.py --check    exit 1 when the kept values differ
"""
import os
import sys

import mpmath as mp
import numpy as np

sys.path.insert(0, os.path.dirname(__file__))
sys.dont_write_bytecode = True
from _keep import keep  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "scripts", "kavu", "gsem_smhess.inc")
mp.mp.dps = 40

# theta: b0 b1 | eq 0: x0 x1 l0 | eq 1: x2 | P0 P1 P2 | m0 | s0
THETA = [0.3, -0.45, 0.8, -1.2, 0.6, 0.5, 1.3, 0.4, 0.9, -0.7, 0.35]
NAMES = ["b0", "b1", "x0", "x1", "l0", "x2", "P0", "P1", "P2", "m0", "s0"]
F = 3
rng = np.random.default_rng(38117)
Y = np.round(rng.normal(size=(F, 2)), 3)
X = np.round(rng.normal(size=(F, 3)), 3)      # covariates of x0, x1 (eq 0) and x2 (eq 1)
Z = np.round(rng.normal(size=(F, 1)), 3)      # random-effect loading of l0 (eq 0)
W = np.round(rng.normal(size=(F, 2)), 3)      # loadings of m0 in eq 0 and eq 1
V = np.round(rng.normal(size=(F, 2)), 3)      # loadings of s0 in eq 0 and eq 1


def model(th, a):
    """mu (2) and vech Sigma (3) of observation a."""
    b0, b1, x0, x1, l0, x2, p0, p1, p2, m0, s0 = th
    IB = mp.matrix([[1, -b0], [-b1, 1]])
    Bi = IB ** -1
    t0 = x0 * X[a, 0] + x1 * X[a, 1] + l0 * Z[a, 0] + m0 * W[a, 0] + s0 * V[a, 0]
    t1 = x2 * X[a, 2] + m0 * W[a, 1] + s0 * V[a, 1]
    mu = Bi * mp.matrix([t0, t1])
    Sg = Bi * mp.matrix([[p0, p1], [p1, p2]]) * Bi.T
    return [mu[0], mu[1], Sg[0, 0], Sg[1, 0], Sg[1, 1]]


def loglik_z(z, a):
    """Gaussian log density of y_a at z = (mu, vech Sigma)."""
    S = mp.matrix([[z[2], z[3]], [z[3], z[4]]])
    r = mp.matrix([Y[a, 0] - z[0], Y[a, 1] - z[1]])
    q = (r.T * S ** -1 * r)[0]
    return -mp.log(2 * mp.pi) - mp.log(mp.det(S)) / 2 - q / 2


def diff(f, x, i, j=None):
    order = [0] * len(x)
    order[i] += 1
    if j is not None:
        order[j] += 1
    return mp.diff(lambda *v: f(list(v)), [mp.mpf(t) for t in x], tuple(order))


def kmat(name, a):
    a = np.atleast_2d(np.asarray(a, dtype=float))
    rows = [", ".join(repr(float(x)) for x in r) for r in a]
    return "kavu: %s = (%s)\n" % (name, " \\ ".join(rows))


def main():
    w = len(THETA)
    ib, ix, iP = [0, 1], [2, 3, 5], [6, 7, 8]
    pairs_bb = [(jp, j) for j in range(2) for jp in range(j, 2)]   # (j', j), column by column
    rows = {k: [] for k in ("dmudb", "dmudx", "d2bb", "d2bx", "g", "Hz", "want", "want14")}
    Sig = {}
    for a in range(F):
        zf = [lambda th, i=i: model(th, a)[i] for i in range(5)]
        d1 = [[diff(zf[i], THETA, u) for u in range(w)] for i in range(5)]
        rows["dmudb"].append([d1[i][u] for u in ib for i in range(2)])
        rows["dmudx"].append([d1[i][u] for u in ix for i in range(2)])
        rows["d2bb"].append([diff(zf[i], THETA, ib[j], ib[jp]) for jp, j in pairs_bb for i in range(2)])
        rows["d2bx"].append([diff(zf[i], THETA, ib[j], ix[t]) for j in range(2) for t in range(3) for i in range(2)])
        if a == 0:
            # Sigma does not depend on the observation.
            Sig["dSdb"] = [[d1[2 + s][u] for u in ib] for s in range(3)]
            Sig["dSdP"] = [[d1[2 + s][u] for u in iP] for s in range(3)]
            Sig["d2Sbb"] = [[diff(zf[2 + s], THETA, ib[j], ib[jp]) for jp, j in pairs_bb] for s in range(3)]
            Sig["d2SbP"] = [[diff(zf[2 + s], THETA, ib[j], iP[r]) for j in range(2) for r in range(3)]
                            for s in range(3)]
        z0 = model([mp.mpf(t) for t in THETA], a)
        lz = lambda z: loglik_z(z, a)  # noqa: E731
        rows["g"].append([diff(lz, z0, i) for i in range(5)])
        rows["Hz"].append([diff(lz, z0, r, c) for c in range(5) for r in range(c, 5)])
        lt = lambda th: loglik_z(model(th, a), a)  # noqa: E731
        Hth = [[None] * w for _ in range(w)]
        for c in range(w):
            for r in range(c, w):
                Hth[r][c] = Hth[c][r] = diff(lt, THETA, r, c)
        rows["want"].append([Hth[r][c] for c in range(w) for r in range(c, w)])
        sub = [0, 1, 2, 3, 5, 6, 7, 8]  # without the random-effect parameters
        rows["want14"].append([Hth[sub[r]][sub[c]] for c in range(len(sub)) for r in range(c, len(sub))])
    # The structural map: row q is how a unit change of equation q's term
    # moves the two means, column q of (I - B)^-1.
    b0, b1 = THETA[0], THETA[1]
    Bi = mp.matrix([[1, -b0], [-b1, 1]]) ** -1
    out = [kmat("HEQB", [[0, 1], [1, 0]]), kmat("HA", [[Bi[c, q] for c in range(2)] for q in range(2)]),
           kmat("HNX", [[2, 1]]), kmat("HNSEL", [[1], [0]]), kmat("HZ", Z), kmat("HW0", W[:, :1]),
           kmat("HW1", W[:, 1:]), kmat("HV0", V[:, :1]), kmat("HV1", V[:, 1:])]
    for name, key in (("HDMUDB", "dmudb"), ("HDMUDX", "dmudx"), ("HD2BB", "d2bb"), ("HD2BX", "d2bx"),
                      ("HG", "g"), ("HHZ", "Hz")):
        out.append(kmat(name, rows[key]))
    # The expected Hessians one observation a line (a line holds a bounded
    # number of tokens).
    for name, key in (("HWANT", "want"), ("HWANT14", "want14")):
        for a in range(F):
            out.append(kmat("%s_%d" % (name, a + 1), [rows[key][a]]))
    for name in ("dSdb", "dSdP", "d2Sbb", "d2SbP"):
        out.append(kmat("H" + name.upper(), Sig[name]))
    sys.exit(keep(OUT, "".join(out), "mpmath", rel=1e-9))


if __name__ == "__main__":
    main()
