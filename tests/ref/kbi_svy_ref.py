"""Reference values of _svy() (tests/scripts/kavu/svy.inc): totals, means
and ratios in groups with their linearized variances over stratified,
clustered, finite-population and two-stage designs, poststratified and
standardized means, and the SRS variances, each from the textbook
linearization formulas with numpy. Run with --check to compare with the
kept file."""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(__file__))
from _keep import keep  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "scripts", "kavu", "svy.inc")


def kmat(name, a):
    a = np.atleast_2d(np.asarray(a, dtype=float))
    rows = [", ".join(repr(float(x)) for x in r) for r in a]
    return "kavu: %s = (%s)\n" % (name, " \\ ".join(rows))


def design_var(Z, w, st, un, fpc=None):
    """sum_h (1 - f_h) n_h / (n_h - 1) sum_u (z_u - zbar_h)(z_u - zbar_h)'."""
    k = Z.shape[1]
    V = np.zeros((k, k))
    for h in sorted(set(st)):
        units = sorted(set(un[st == h]))
        zu = np.array([(w[(st == h) & (un == u), None] * Z[(st == h) & (un == u)]).sum(axis=0) for u in units])
        n = len(units)
        f = 0.0
        if fpc is not None:
            F = fpc[st == h][0]
            f = F if F <= 1 else n / F
        d = zu - zu.mean(axis=0)
        V += (1 - f) * n / (n - 1) * d.T @ d
    return V


def main():
    rng = np.random.default_rng(8905)
    out = []
    N = 40
    st = np.repeat([1, 2], 20)
    un = np.repeat(np.arange(1, 9), 5)
    g = rng.integers(0, 3, size=N)          # 0: outside both groups
    g[:2] = (1, 2)
    w = np.round(rng.uniform(0.5, 4, size=N), 1)
    x = np.round(rng.normal(3, 1, size=(N, 2)), 2)
    fpc = np.repeat([0.2, 40.0], 20)
    out += [kmat(n_, v) for n_, v in (("st", st[:, None]), ("un", un[:, None]), ("g", g[:, None]), ("w", w[:, None]),
                                       ("x", x), ("fpc", fpc[:, None]))]
    G, p = 2, 2
    # Totals: index variable x G + group.
    def slot(i, j):
        return i * G + j

    Z = np.zeros((N, G * p))
    for a in range(N):
        if g[a] >= 1:
            for i in range(p):
                Z[a, slot(i, g[a] - 1)] = x[a, i]
    T = (w[:, None] * Z).sum(axis=0)
    out.append(kmat("Ttot", T))
    out.append(kmat("Vtot", design_var(Z, w, st, un, fpc)))
    W = w.sum()
    zc = 0
    A = sum(w[a] * np.outer(W * Z[a] - T, W * Z[a] - T) for a in range(N)) / (W * (N - 1 - zc))
    out.append(kmat("Atot", A))
    Wg = np.array([w[g == j + 1].sum() for j in range(G)])
    cg = np.array([(g == j + 1).sum() for j in range(G)])
    B = np.zeros((G * p, G * p))
    for a in range(N):
        if g[a] < 1:
            continue
        j = g[a] - 1
        d = np.array([1.0 if e % G == j else 0.0 for e in range(G * p)])
        v = Wg[j] * Z[a] - T * d
        B += w[a] * np.outer(v, v)
    # Column i of the upper triangle is scaled by estimate i's group.
    Bs = np.zeros_like(B)
    for i in range(G * p):
        for jj in range(i + 1):
            Bs[jj, i] = Bs[i, jj] = B[jj, i] / (Wg[i % G] * (cg[i % G] - 1))
    out.append(kmat("Btot", Bs))
    # Means: scores (x W_j - T_m) / W_j^2 in the observation's group.
    Zm = np.zeros((N, G * p))
    for a in range(N):
        if g[a] >= 1:
            j = g[a] - 1
            for i in range(p):
                m = slot(i, j)
                Zm[a, m] = (x[a, i] * Wg[j] - T[m]) / Wg[j] ** 2
    out.append(kmat("Emean", [T[slot(i, j)] / Wg[j] for i in range(p) for j in range(G)]))
    out.append(kmat("Vmean", design_var(Zm, w, st, un)))
    # Ratios of variable 1 over variable 2.
    Zr = np.zeros((N, G))
    for a in range(N):
        if g[a] >= 1:
            j = g[a] - 1
            Nt, Dt = T[slot(0, j)], T[slot(1, j)]
            Zr[a, j] = (x[a, 0] * Dt - x[a, 1] * Nt) / Dt ** 2
    out.append(kmat("Eratio", [T[slot(0, j)] / T[slot(1, j)] for j in range(G)]))
    out.append(kmat("Vratio", design_var(Zr, w, st, un)))
    # Two stages: PSUs (FPC .5) in strata, SSUs of two or three observations
    # inside each PSU (FPC .25); means of one group.
    ssu = np.tile([1, 1, 2, 2, 3], 8)
    out.append(kmat("ssu", ssu[:, None]))
    g1 = np.ones(N, dtype=int)
    W1 = w.sum()
    T1 = (w * x[:, 0]).sum()
    z1 = ((x[:, 0] * W1 - T1) / W1 ** 2)[:, None]
    V2 = np.zeros((1, 1))
    for h in (1, 2):
        ps = sorted(set(un[st == h]))
        zu = np.array([(w[un == q, None] * z1[un == q]).sum(axis=0) for q in ps])
        d = zu - zu.mean(axis=0)
        V2 += 0.5 * len(ps) / (len(ps) - 1) * d.T @ d
        for q in ps:
            ss = sorted(set(ssu[un == q]))
            y = np.array([(w[(un == q) & (ssu == r), None] * z1[(un == q) & (ssu == r)]).sum(axis=0) for r in ss])
            dy = y - y.mean(axis=0)
            V2 += 0.5 * 0.75 * len(ss) / (len(ss) - 1) * dy.T @ dy
    out.append(kmat("V2mean", V2))
    out.append(kmat("E2mean", [[T1 / W1]]))
    # Poststratified mean of variable 1 (one group): poststrata 1..2 with
    # sizes 100 and 300, weights as given.
    ps = np.where(np.arange(N) % 4 == 0, 1, 2)
    size = np.where(ps == 1, 100.0, 300.0)
    out.append(kmat("post", np.column_stack([ps, size])))
    Wv = {v: w[ps == v].sum() for v in (1, 2)}
    t = np.array([size[a] / Wv[ps[a]] for a in range(N)])
    C = w * t
    Wp = C.sum()
    Tp = (C * x[:, 0]).sum()
    PT = {v: (w[ps == v] * x[ps == v, 0]).sum() for v in (1, 2)}
    PW = {v: w[ps == v].sum() for v in (1, 2)}
    zp = np.zeros((N, 1))
    for a in range(N):
        v = ps[a]
        f = size[a] / Wv[v] ** 2
        nn = x[a, 0] * Wv[v] - PT[v]
        dd = Wv[v] - PW[v]
        zp[a, 0] = f * (nn * Wp - dd * Tp) / Wp ** 2
    out.append(kmat("Epost", [[Tp / Wp]]))
    out.append(kmat("Vpost", design_var(zp, w, st, un)))
    # Standardized mean of variable 1 in group 1 and 2: standard strata by
    # parity, standard weights .3 and .7 (normalized over the cells).
    ss_ = np.where(np.arange(N) % 2 == 0, 1, 2)
    swv = np.where(ss_ == 1, 0.3, 0.7)
    out.append(kmat("stdd", np.column_stack([ss_, swv])))
    swc = np.array([[0.3, 0.3], [0.7, 0.7]])
    swc = swc / swc.sum()
    SW = np.array([[w[(ss_ == s + 1) & (g == j + 1)].sum() for j in range(G)] for s in range(2)])
    U = np.array([[(w * x[:, 0])[(ss_ == s + 1) & (g == j + 1)].sum() for j in range(G)] for s in range(2)])
    est = [sum(swc[s, j] * U[s, j] / SW[s, j] for s in range(2)) for j in range(G)]
    zs = np.zeros((N, G))
    for a in range(N):
        if g[a] >= 1:
            j, s = g[a] - 1, ss_[a] - 1
            zs[a, j] = swc[s, j] * (x[a, 0] * SW[s, j] - U[s, j]) / SW[s, j] ** 2
    out.append(kmat("Estd", est))
    out.append(kmat("Vstd", design_var(zs, w, st, un)))
    out.append(kmat("swwant", swc))
    sys.exit(keep(OUT, "".join(out), "the linearization formulas"))


if __name__ == "__main__":
    main()
