#!/usr/bin/python3
"""Reference values of the multivariate normal and structural-model SEM
built-ins (tests/scripts/kavu/gsem95.inc, gsem95_util.inc): the log
density of the observed components of each observation with its gradient
and Hessian in the means and the free covariance elements, by mpmath's
numerical differentiation at 40 digits of -0.5 (r' inv(S_o) r + ln det(2 pi
S_o)), cross-checked against scipy's multivariate normal log density; the
congruence L'SL of packed rows, the chain rule J'TJ + g'd2z of the
structural-model Hessian, A'BA and the second derivatives of F and ln F,
all by numpy from the unpacked matrices.

    kbi_gsem95_ref.py            rewrite the kept values
    kbi_gsem95_ref.py --check    exit 1 when the kept values differ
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
OUT1 = os.path.join(HERE, "..", "scripts", "kavu", "gsem95.inc")
OUT2 = os.path.join(HERE, "..", "scripts", "kavu", "gsem95_util.inc")
mp.mp.dps = 40


def kmat(name, a):
    a = np.atleast_2d(np.asarray(a, dtype=float))
    if a.size == 0:
        return "kavu: %s = J(%d, %d, 0)\n" % (name, a.shape[0], a.shape[1])
    rows = [", ".join("." if np.isnan(x) else repr(float(x)) for x in r) for r in a]
    return "kavu: %s = (%s)\n" % (name, " \\ ".join(rows))


def vech_pairs(h):
    return [(r, c) for c in range(h) for r in range(c, h)]


def spd(rng, h):
    X = rng.normal(size=(h, h))
    return X @ X.T + h * np.eye(h)


# ------------------------------------------------------------ gaussian
def gaussian_case(h, rng, patterns, free, nobs_per):
    """Observations of every pattern (a tuple of observed components), the
    pattern matrices and constants, and the mpmath derivatives."""
    Sig = spd(rng, h)
    P = len(patterns)
    Ms, cps = [], []
    for obs in patterns:
        M = np.zeros((h, h))
        c = 0.0
        if obs:
            So = Sig[np.ix_(obs, obs)]
            M[np.ix_(obs, obs)] = np.linalg.inv(So)
            c = float(np.linalg.slogdet(2 * np.pi * So)[1])
        Ms.append(M)
        cps.append(c)
    fp = [p for p, f in zip(vech_pairs(h), free) if f]
    s = len(fp)
    w = h + s
    rows = []
    for p, obs in enumerate(patterns):
        for _ in range(nobs_per):
            y = rng.normal(size=h)
            a = rng.normal(size=h) * 0.5
            b = rng.normal(size=h) * 0.5
            rows.append((p + 1, obs, y, a, b))
    Y = np.array([r[2] for r in rows])
    A = np.array([r[3] for r in rows])
    B = np.array([r[4] for r in rows])
    IND = np.array([[1.0 if j in r[1] else 0.0 for j in range(h)] for r in rows])
    PAT = np.array([[r[0]] for r in rows], dtype=float)
    LL, G, H = [], [], []
    for (p, obs, y, a, b) in rows:
        mu0 = [mp.mpf(x) for x in (a + b)]

        def f(*t):
            mu = t[:h]
            S = mp.matrix(Sig.tolist())
            for e, (r, c) in enumerate(fp):
                S[r, c] = S[c, r] = mp.mpf(Sig[r, c]) + t[h + e]
            if not obs:
                return mp.mpf(0)
            So = mp.matrix(len(obs), len(obs))
            rv = mp.matrix(len(obs), 1)
            for i, oi in enumerate(obs):
                rv[i] = mp.mpf(y[oi]) - mu[oi]
                for j, oj in enumerate(obs):
                    So[i, j] = S[oi, oj]
            q = (rv.T * mp.inverse(So) * rv)[0]
            return -0.5 * (q + mp.log(mp.det(2 * mp.pi * So)))
        x0 = mu0 + [mp.mpf(0)] * s
        ll = -0.5 * (float((np.array(y) - a - b)[list(obs)] @ Ms[p - 1][np.ix_(obs, obs)]
                           @ (np.array(y) - a - b)[list(obs)]) + cps[p - 1]) if obs else -0.5 * cps[p - 1]
        LL.append(float(f(*x0)) if obs else -0.5 * cps[p - 1])
        if obs:
            sc = stats.multivariate_normal(mean=(a + b)[list(obs)], cov=Sig[np.ix_(obs, obs)]).logpdf(
                np.array(y)[list(obs)])
            if abs(sc - LL[-1]) > 1e-10 * max(1, abs(sc)) or abs(ll - LL[-1]) > 1e-10 * max(1, abs(ll)):
                raise SystemExit("scipy disagrees for the gaussian log density")
        g = []
        for i in range(w):
            o = [0] * w
            o[i] = 1
            g.append(float(mp.diff(f, x0, tuple(o))) if obs else 0.0)
        Hm = []
        for c in range(w):
            for r in range(c, w):
                o = [0] * w
                o[r] += 1
                o[c] += 1
                Hm.append(float(mp.diff(f, x0, tuple(o))) if obs else 0.0)
        G.append(g)
        H.append(Hm)
    MP = np.hstack(Ms) if P else np.zeros((h, 0))
    return dict(Y=Y, A=A, B=B, IND=IND, PAT=PAT, CP=np.array([cps]), M=Ms, FREE=np.array([[float(x)] for x in free]),
                LL=np.array([[x] for x in LL]), G=np.array(G), H=np.array(H), MU=(A + B) * IND, h=h, s=s)


def gaussian(out):
    rng = np.random.default_rng(9501)
    cases = [
        ("G1", 1, [(0,)], [1], 3),
        ("G2", 2, [(0, 1), (1,)], [1, 1, 0], 2),
        ("G3", 3, [(0, 1, 2), (0, 2), (1,)], [1, 1, 1, 1, 0, 1], 2),
    ]
    for name, h, pats, free, npp in cases:
        c = gaussian_case(h, rng, pats, free, npp)
        for key in ("Y", "A", "B", "IND", "PAT", "CP", "FREE", "LL", "G", "H", "MU"):
            out.append(kmat(name + key, c[key]))
        for p, M in enumerate(c["M"]):
            out.append(kmat("%sM%d" % (name, p + 1), M))


# -------------------------------------------------------------- qform
def qform(out):
    rng = np.random.default_rng(9502)
    b = 3
    L = rng.normal(size=(b, b))
    rows, want = [], []
    for _ in range(4):
        S = rng.normal(size=(b, b))
        S = S + S.T
        rows.append([S[r, c] for (r, c) in vech_pairs(b)])
        T = L.T @ S @ L
        want.append([T[r, c] for (r, c) in vech_pairs(b)])
    out.append(kmat("QL", L))
    out.append(kmat("QX", rows))
    out.append(kmat("QW", want))


# ------------------------------------------------- structural Hessian
def smhess(out):
    """k = 2 equations, eq_beta with K = 2 free coefficients, nX = (2, 1),
    nREsel = (1, 0), one random-effect mean parameter, two pdRdS
    parameters, R = 2 covariance parameters; F = 3 observations."""
    rng = np.random.default_rng(9503)
    k, F = 2, 3
    eqb = np.array([[0.0, 1.0], [1.0, 0.0]])
    C = [(0, 1), (1, 0)]
    K = 2
    nX = [2, 1]
    nsel = [1, 0]
    Mm, Ns = 1, 2
    L = sum(nX)
    E = sum(nsel)
    H = k * (k + 1) // 2
    I = k + H
    Am = rng.normal(size=(k, k))
    R = 2
    dmudb = rng.normal(size=(F, k * K))
    dmudx = rng.normal(size=(F, k * L))
    dSdb = rng.normal(size=(H, K))
    dSdP = rng.normal(size=(H, R))
    d2bb = rng.normal(size=(F, k * K * (K + 1) // 2))
    d2bx = rng.normal(size=(F, k * K * L))
    d2Sbb = rng.normal(size=(H, K * (K + 1) // 2))
    d2SbP = rng.normal(size=(H, K * R))
    g = rng.normal(size=(F, I))
    Hz = rng.normal(size=(F, I * (I + 1) // 2))
    pdl = [rng.normal(size=(F, nsel[q])) for q in range(k)]
    pdM = [rng.normal(size=(F, Mm)) for q in range(k)]
    pdS = [rng.normal(size=(F, Ns)) for q in range(k)]
    # theta: b0 b1 | eq0: x0 x1 l0 | eq1: x2 | P0 P1 | m0 | s0 s1
    kinds = [("b", 0), ("b", 1)]
    t = 0
    lrow = 0
    for q in range(k):
        for i in range(nX[q]):
            kinds.append(("x", t))
            t += 1
        for i in range(nsel[q]):
            kinds.append(("l", (q, i)))
    kinds += [("P", r) for r in range(R)] + [("m", 0)] + [("s", s) for s in range(Ns)]
    w = len(kinds)
    res = []
    for a in range(F):
        T = np.zeros((I, I))
        pos = 0
        for c in range(I):
            for r in range(c, I):
                T[r, c] = T[c, r] = Hz[a, pos]
                pos += 1

        def rho(kind):
            if kind[0] == "l":
                q, i = kind[1]
                return pdl[q][a, i] * Am[q]
            if kind[0] == "m":
                return sum(pdM[q][a, kind[1]] * Am[q] for q in range(k))
            return sum(pdS[q][a, kind[1]] * Am[q] for q in range(k))
        Jm = np.zeros((I, w))
        for u, kind in enumerate(kinds):
            if kind[0] == "b":
                j = kind[1]
                Jm[:k, u] = dmudb[a, k * j:k * j + k]
                Jm[k:, u] = dSdb[:, j]
            elif kind[0] == "x":
                Jm[:k, u] = dmudx[a, k * kind[1]:k * kind[1] + k]
            elif kind[0] == "P":
                Jm[k:, u] = dSdP[:, kind[1]]
            else:
                Jm[:k, u] = rho(kind)
        D2 = np.zeros((w, w, I))
        for u, ku in enumerate(kinds):
            for v, kv in enumerate(kinds):
                if v < u or ku[0] != "b":
                    continue
                j = ku[1]
                if kv[0] == "b":
                    jp = kv[1]
                    p = j * K - j * (j - 1) // 2 + (jp - j)
                    D2[u, v, :k] = d2bb[a, k * p:k * p + k]
                    D2[u, v, k:] = d2Sbb[:, p]
                elif kv[0] == "x":
                    blk = j * L + kv[1]
                    D2[u, v, :k] = d2bx[a, k * blk:k * blk + k]
                elif kv[0] == "P":
                    D2[u, v, k:] = d2SbP[:, j * R + kv[1]]
                else:
                    Cj, cj = C[j]
                    D2[u, v, :k] = rho(kv)[cj] * Am[Cj]
                D2[v, u] = D2[u, v]
        Hth = Jm.T @ T @ Jm + np.einsum("uvi,i->uv", D2, g[a])
        res.append([Hth[r, c] for c in range(w) for r in range(c, w)])
    for name, val in (("SEQB", eqb), ("SA", Am), ("SNX", [nX]), ("SNSEL", [[x] for x in nsel]),
                      ("SDMUDB", dmudb), ("SDMUDX", dmudx), ("SDSDB", dSdb), ("SDSDP", dSdP),
                      ("SD2BB", d2bb), ("SD2BX", d2bx), ("SD2SBB", d2Sbb), ("SD2SBP", d2SbP),
                      ("SG", g), ("SHZ", Hz), ("SRES", res)):
        out.append(kmat(name, val))
    for q in range(k):
        if nsel[q]:
            out.append(kmat("SPL%d" % (q + 1), pdl[q]))
        out.append(kmat("SPM%d" % (q + 1), pdM[q]))
        out.append(kmat("SPS%d" % (q + 1), pdS[q]))


# -------------------------------------------------- utilities (file 2)
def utilities(out):
    rng = np.random.default_rng(9504)
    # A'BA for a symmetric B.
    A = rng.normal(size=(3, 4))
    Bm = rng.normal(size=(3, 3))
    Bm = Bm + Bm.T
    out.append(kmat("UA", A))
    out.append(kmat("UB", Bm))
    out.append(kmat("UATBA", A.T @ Bm @ A))
    # Second derivatives of F from those of ln F, and back (upper triangle
    # row by row).
    d, n = 3, 4
    G = rng.normal(size=(n, d))
    f = np.exp(rng.normal(size=(n, 1)))
    Hl = rng.normal(size=(n, d * (d + 1) // 2))
    up = [(j, k) for j in range(d) for k in range(j, d)]
    d2F = [[(Hl[i, p] + G[i, j] * G[i, k]) * f[i, 0] for p, (j, k) in enumerate(up)] for i in range(n)]
    d2L = [[Hl[i, p] / f[i, 0] - G[i, j] * G[i, k] for p, (j, k) in enumerate(up)] for i in range(n)]
    # The same through full matrices: (H + G G') f and H / f - G G'.
    for i in range(n):
        Hf = np.zeros((d, d))
        for p, (j, k) in enumerate(up):
            Hf[j, k] = Hf[k, j] = Hl[i, p]
        gg = np.outer(G[i], G[i])
        a1, a2 = (Hf + gg) * f[i, 0], Hf / f[i, 0] - gg
        if not np.allclose([a1[j, k] for j, k in up], d2F[i]) or not np.allclose([a2[j, k] for j, k in up], d2L[i]):
            raise SystemExit("the two forms of the second derivatives disagree")
    for name, val in (("UG", G), ("UF", f), ("UH", Hl), ("UD2F", d2F), ("UD2L", d2L)):
        out.append(kmat(name, val))


def main():
    out1, out2 = [], []
    gaussian(out1)
    qform(out1)
    smhess(out1)
    utilities(out2)
    what = "mpmath, scipy and numpy"
    rc = keep(OUT1, "".join(out1), what, rel=1e-9)
    rc |= keep(OUT2, "".join(out2), what)
    sys.exit(rc)


if __name__ == "__main__":
    main()
