"""Reference values of the dynamic-panel GMM built-ins (tests/scripts/kavu/
xtdpd.inc): the panel and period tables, the block-diagonal instrument
matrix and the moment sums and weight-matrix derivatives, each formed here
from its definition with numpy (plain products of each panel's stacked
rows), not by the built-ins' cursor walks. Run with --check to compare with
the kept file."""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(__file__))
from _keep import keep  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "scripts", "kavu", "xtdpd.inc")
MISSING = None


def kmat(name, a):
    a = np.atleast_2d(np.asarray(a, dtype=float))
    if a.size == 0:
        return "kavu: %s = J(%d, %d, 0)\n" % (name, a.shape[0], a.shape[1])
    rows = [", ".join("." if np.isnan(x) else repr(float(x)) for x in r) for r in a]
    return "kavu: %s = (%s)\n" % (name, " \\ ".join(rows))


def tables(out):
    # Three panels of a dataset: the first misses its first usable mark,
    # the second has a gap in time, the third has no usable row.
    ident = [1] * 5 + [2] * 4 + [3] * 3
    t = [1, 2, 3, 4, 5, 1, 2, 4, 5, 2, 3, 4]
    mark = [0, 1, 1, 1, 1, 0, 1, 1, 1, 0, 0, 0]
    x1 = [3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8]
    x2 = [2, 7, 1, 8, np.nan, 8, 1, 8, 2, 8, 4, 5]
    n = len(t)
    D = np.column_stack([ident, t, mark, t]).astype(float)
    spans = [(1, 5), (6, 9), (10, 12)]
    out.append(kmat("Dp", D))
    out.append(kmat("Pspan", spans))
    # The panel table, the period list L and the times since the first
    # usable observation.
    P = np.zeros((3, 7))
    L = np.zeros((3, 4))
    dt = np.full(n, np.nan)
    S = 0
    for i, (f, l) in enumerate(spans):
        rows = [r for r in range(f, l + 1) if mark[r - 1] > 0]
        P[i, 0:2] = (f, l)
        if rows:
            P[i, 2] = rows[0]
            P[i, 3] = t[rows[0] - 1]
            for k, r in enumerate(rows):
                L[i, k] = 1 + t[r - 1]
                dt[f - 1:l] = np.array(t[f - 1:l]) - t[rows[0] - 1]
        P[i, 4] = len(rows)
        P[i, 5] = S + 1
        S += len(rows)
        P[i, 6] = S
    out.append(kmat("Pwant", P))
    out.append(kmat("Lwant", L))
    out.append(kmat("dtwant", dt[:, None]))
    # The period table for periods 2..5: variable 1 lags 2..3, variable 2
    # lag 1 only; the largest count of observations in the window over the
    # panels (every observation, usable or not).
    periods = [2, 3, 4, 5]
    lags = [(2, 3), (1, 1)]
    T = np.zeros((len(periods) + 1, 7))
    T[:len(periods), 0] = periods
    for k, (a, b) in enumerate(lags, start=1):
        for p, T0 in enumerate(periods):
            A = max(sum(1 for r in range(f, l + 1) if T0 - b <= t[r - 1] <= T0 - a) for f, l in spans)
            T[p, 3 * k - 2:3 * k + 1] = (A, a, A + a - 1)
        T[len(periods), 3 * k - 2] = T[:len(periods), 3 * k - 2].sum()
    out.append(kmat("Twant", T))
    # The instrument matrix from its definition: the row of a usable
    # observation of period F holds, in variable k's section, after the
    # blocks of the earlier periods, the values b, b-1, ..., a rows above it
    # (0 outside the panel or where missing).
    X = np.column_stack([ident, t, t, x1, x2]).astype(float)
    out.append(kmat("Dz", X))
    Pfull = np.zeros((3, 11))
    Pfull[:, :7] = P
    Pfull[:, 7:] = L
    out.append(kmat("Pz", Pfull))
    widths = [int(T[len(periods), 3 * k - 2]) for k in (1, 2)]
    Z = np.zeros((S, sum(widths)))
    m = 0
    for i, (f, l) in enumerate(spans):
        for r in (r for r in range(f, l + 1) if mark[r - 1] > 0):
            F = t[r - 1]
            for k in (1, 2):
                p = periods.index(F)
                col = sum(widths[:k - 1]) + int(T[:p, 3 * k - 2].sum())
                a, b = int(T[p, 3 * k - 1]), int(T[p, 3 * k])
                for L_ in range(b, a - 1, -1):
                    q = r - L_
                    ok = q >= 1 and ident[q - 1] == ident[r - 1] and not np.isnan(X[q - 1, 2 + k])
                    Z[m, col] = X[q - 1, 2 + k] if ok else 0
                    col += 1
            m += 1
    out.append(kmat("Zwant", Z))
    out.append("kavu: Wz = %d\n" % Z.shape[1])


def moments(out, rng):
    def mat(r, c):
        a = rng.integers(-4, 5, size=(r, c)).astype(float)
        a[rng.random(size=(r, c)) < 0.2] = 0
        return a

    # Block products on sub-blocks, every transpose combination.
    A = mat(4, 5)
    B = mat(5, 4)
    C0 = mat(6, 6)
    out += [kmat("A3", A), kmat("B3", B), kmat("C3", C0)]
    blocks = {
        "00": (A[1:4, 0:3], B[0:3, 1:3]),
        "10": (A[0:3, 1:3].T, B[1:4, 0:2]),
        "01": (A[1:3, 0:4], B[0:2, 0:4].T),
        "11": (A[0:4, 2:4].T, B[1:3, 0:4].T),
    }
    for name, (a, b) in blocks.items():
        out.append(kmat("P3_" + name, a @ b))
    # Sums over panels of outer products of score rows.
    counts = [3, 0, 2, 4]
    rows = sum(counts)
    Z1, Z2 = mat(rows, 3), mat(rows, 2)
    e1, e2 = mat(rows, 1), mat(rows, 1)
    P4 = np.column_stack([np.ones(4), counts])
    out += [kmat("P4", P4), kmat("Z41", Z1), kmat("Z42", Z2), kmat("e41", e1), kmat("e42", e2)]
    Rs = np.zeros((3, 3))
    Rg = np.zeros((3, 2))
    f = 0
    for c in counts:
        if c > 0:
            s1 = e1[f:f + c].T @ Z1[f:f + c]
            Rs += s1.T @ s1
            Rg += (Z1[f:f + c].T @ e1[f:f + c]) @ (e2[f:f + c].T @ Z2[f:f + c])
            f += c
    out += [kmat("R4same", Rs), kmat("R4gen", Rg)]
    # The stacked system: differenced rows 3, 0, 2; level rows 2, 1, 0.
    dcount, lcount = [3, 0, 2], [2, 1, 0]
    nd, nl = sum(dcount), sum(lcount)
    Zd, Zl, Sd, Sl = mat(nd, 2), mat(nl, 2), mat(nd, 1), mat(nl, 1)
    ed, el, Zx = mat(nd, 1), mat(nl, 1), mat(nd, 3)
    Pi = np.zeros((3, 7))
    Lv = np.zeros((3, 3))
    fd = fl = 1
    for i in range(3):
        Pi[i, 4:7] = (dcount[i], fd, fd + dcount[i] - 1)
        Lv[i] = (fl, fl + lcount[i] - 1, lcount[i])
        fd += dcount[i]
        fl += lcount[i]
    out += [kmat(n_, v) for n_, v in (("Zd", Zd), ("Zl", Zl), ("Sd", Sd), ("Sl", Sl), ("ed", ed), ("el", el),
                                       ("Zx", Zx), ("Pi", Pi), ("Lv", Lv))]
    K = 2 + 2 + 1
    Rk = np.zeros((K, K))
    Rx = np.zeros((K, 3))
    fd = fl = 0
    for i in range(3):
        d = slice(fd, fd + dcount[i])
        l_ = slice(fl, fl + lcount[i])
        w1 = np.concatenate([(ed[d].T @ Zd[d]).ravel(), (el[l_].T @ Zl[l_]).ravel(),
                             (ed[d].T @ Sd[d] + el[l_].T @ Sl[l_]).ravel()])[None, :]
        Rk += w1.T @ w1
        Rx += w1.T @ (ed[d].T @ Zx[d])
        fd += dcount[i]
        fl += lcount[i]
    out += [kmat("Rlev", Rk), kmat("Rlevx", Rx)]
    # X_i' H_i Y_i over panels of 3, 0 and 4 rows.
    Xg, Yg, H = mat(7, 2), mat(7, 3), mat(4, 4)
    pos = [[1, 2, 4], [], [1, 2, 3, 4]]
    Q = np.zeros((3, 7))
    s = 1
    for i, g in enumerate(pos):
        Q[i, 0], Q[i, 1] = len(g), s
        Q[i, 3:3 + len(g)] = g
        s += len(g)
    Rgls = np.zeros((2, 3))
    s = 0
    for g in pos:
        if g:
            idx = np.array(g) - 1
            Rgls += Xg[s:s + len(g)].T @ H[np.ix_(idx, idx)] @ Yg[s:s + len(g)]
            s += len(g)
    out += [kmat("Xg", Xg), kmat("Yg", Yg), kmat("Hg", H), kmat("Qg", Q), kmat("Rgls", Rgls)]
    # A3_j of one regressor column.
    Za, ua, Xa = mat(rows, 3), mat(rows, 1), mat(rows, 2)
    Pa = np.zeros((4, 5))
    Pa[:, 4] = counts
    A3 = np.zeros((3, 3))
    f = 0
    for c in counts:
        if c > 0:
            u_, x_, z_ = ua[f:f + c], Xa[f:f + c, 1:2], Za[f:f + c]
            A3 += z_.T @ (u_ @ x_.T + x_ @ u_.T) @ z_
            f += c
    out += [kmat("Za", Za), kmat("ua", ua), kmat("Xa", Xa), kmat("Pa", Pa), kmat("A3want", A3)]
    # A3_j v for every regressor of the stacked systems.
    Gd, Gl, Xd, Xl, ud, ul = mat(nd, 2), mat(nl, 2), mat(nd, 2), mat(nl, 2), mat(nd, 1), mat(nl, 1)
    out += [kmat(n_, v) for n_, v in (("Gd", Gd), ("Gl", Gl), ("Xd", Xd), ("Xl", Xl), ("ud", ud), ("ul", ul))]

    def a3v(zblocks, v):
        R = np.zeros((v.shape[0], 2))
        fd = fl = 0
        for i in range(3):
            d = slice(fd, fd + dcount[i])
            l_ = slice(fl, fl + lcount[i])
            if dcount[i] + lcount[i] > 0:
                Zi = np.vstack([zblocks(d, l_, True), zblocks(d, l_, False)])
                Xi = np.vstack([Xd[d], Xl[l_]])
                ui = np.vstack([ud[d], ul[l_]])
                for j in range(2):
                    xj = Xi[:, j:j + 1]
                    R[:, j:j + 1] += Zi.T @ xj * (ui.T @ Zi @ v) + Zi.T @ ui * (xj.T @ Zi @ v)
            fd += dcount[i]
            fl += lcount[i]
        return R

    def zl0(d, l_, diff):
        if diff:
            return np.hstack([Gd[d], Sd[d]])
        return np.hstack([np.zeros((l_.stop - l_.start, 2)), Sl[l_]])

    def sys_(d, l_, diff):
        if diff:
            return np.hstack([Gd[d], np.zeros((d.stop - d.start, 2)), Sd[d]])
        return np.hstack([np.zeros((l_.stop - l_.start, 2)), Gl[l_], Sl[l_]])

    def sys2(d, l_, diff):
        if diff:
            return np.hstack([Gd[d], np.zeros((d.stop - d.start, 2))])
        return np.hstack([np.zeros((l_.stop - l_.start, 2)), Gl[l_]])

    v3, v5, v4 = mat(3, 1), mat(5, 1), mat(4, 1)
    out += [kmat("v3", v3), kmat("v5", v5), kmat("v4", v4)]
    out.append(kmat("RzL0", a3v(zl0, v3)))
    out.append(kmat("Rsys", a3v(sys_, v5)))
    out.append(kmat("Rsys2", a3v(sys2, v4)))


def main():
    out = []
    tables(out)
    moments(out, np.random.default_rng(89))
    sys.exit(keep(OUT, "".join(out), "numpy's products"))


if __name__ == "__main__":
    main()
