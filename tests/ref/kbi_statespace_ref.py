"""Reference values of the state-space filter built-ins (tests/scripts/kavu/
statespace.inc): log likelihoods of a local-level model from statsmodels'
UnobservedComponents and from the plain covariance-form Kalman recursion
written here, the exact AR(1) likelihood in closed form, a two-state,
two-series model with an exogenous variable, and the diffuse (augmented)
filter with its collapse, in its per-observation and concentrated forms.
Scores are central differences of these log likelihoods. Run with --check
to compare with the kept file."""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(__file__))
from _keep import keep  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "scripts", "kavu", "statespace.inc")
C0 = np.log(2 * np.pi)


def kmat(name, a):
    a = np.atleast_2d(np.asarray(a, dtype=float))
    rows = [", ".join(repr(float(x)) for x in r) for r in a]
    return "kavu: %s = (%s)\n" % (name, " \\ ".join(rows))


def kf(T, Z, V, U, y, a1, P1, C=None, D=None, X=None):
    """Covariance-form Kalman filter: the log likelihood of each observation."""
    n, k = y.shape
    a, P = a1.copy(), P1.copy()
    ll = np.zeros(n)
    for t in range(n):
        yhat = Z @ a
        if D is not None:
            yhat = yhat + D @ X[t]
        v = y[t] - yhat
        F = Z @ P @ Z.T + U
        Fi = np.linalg.inv(F)
        ll[t] = -0.5 * (k * np.log(2 * np.pi) + np.linalg.slogdet(F)[1] + v @ Fi @ v)
        K = T @ P @ Z.T @ Fi
        a = T @ a + K @ v
        if C is not None:
            a = a + C @ (X[t + 1] if t + 1 < n else np.zeros(X.shape[1]))
        P = T @ P @ T.T + V - K @ F @ K.T
    return ll


def djong(T, Z, V, U, y, a1, A1, P1, c0, correct=True, eps=None):
    """The augmented (diffuse) filter in covariance form: the per-observation
    terms, sum log det F, sum v'F^-1 v, s and S, collapsed once the d
    diffuse directions are identified (one informative observation each;
    with eps, an observation counts only when its diffuse cross products
    exceed eps)."""
    n, k = y.shape
    d = A1.shape[1]
    a, A, P = a1.copy(), A1.copy(), P1.copy()
    s, S = np.zeros(d), np.zeros((d, d))
    terms = np.zeros(n)
    ldf, qf = 0.0, 0.0
    collapsed, info = False, 0
    coll_t = None
    for t in range(n):
        v = y[t] - Z @ a
        Vd = -Z @ A
        F = Z @ P @ Z.T + U
        Fi = np.linalg.inv(F)
        terms[t] = -0.5 * (c0 + np.linalg.slogdet(F)[1] + v @ Fi @ v)
        ldf += np.linalg.slogdet(F)[1]
        qf += v @ Fi @ v
        K = T @ P @ Z.T @ Fi
        a = T @ a + K @ v
        if not collapsed:
            s += Vd.T @ Fi @ v
            S += Vd.T @ Fi @ Vd
            A = T @ A + K @ Vd
            if eps is None or np.max(np.abs(Vd.T @ Fi @ Vd)) > eps:
                info += 1
        P = T @ P @ T.T + V - K @ F @ K.T
        if not collapsed and info >= d:
            Si = np.linalg.inv(S)
            if correct:
                a = a - A @ Si @ s
                P = P + A @ Si @ A.T
            collapsed = True
            coll_t = t + 1
    return terms, ldf, qf, s, S, coll_t


def diffuse_ll(terms, s, S):
    n = len(terms)
    corr = 0.5 * s @ np.linalg.solve(S, s) - 0.5 * np.linalg.slogdet(S)[1]
    return terms + corr / n


def concentrated_ll(n, k, d, ldf, qf, s, S, c0):
    N = k * n - d
    sigma2 = (qf - s @ np.linalg.solve(S, s)) / N
    return -0.5 * ldf - 0.5 * (n * c0 + N * np.log(sigma2) + N) - 0.5 * np.linalg.slogdet(S)[1], sigma2


def central(f, theta, h=1e-5):
    g = []
    for i in range(len(theta)):
        up, dn = theta.copy(), theta.copy()
        up[i] += h
        dn[i] -= h
        g.append((f(up) - f(dn)) / (2 * h))
    return np.column_stack(g)


def main():
    import statsmodels.api as sm

    rng = np.random.default_rng(91)
    out = []
    # Local level: y = a + e, a' = a + w, known start a1 = 0.5, P1 = 10.
    n = 12
    y = np.round(rng.normal(size=n).cumsum() + rng.normal(size=n) * 0.5, 3)
    h, q = 0.7, 0.3
    mod = sm.tsa.UnobservedComponents(y, "llevel")
    mod.ssm.initialize_known(np.array([0.5]), np.array([[10.0]]))
    mod.ssm.loglikelihood_burn = 0
    ll_sm = mod.loglikeobs(np.array([h, q]))
    ll = kf(np.eye(1), np.eye(1), np.eye(1) * q, np.eye(1) * h, y[:, None], np.array([0.5]), np.eye(1) * 10)
    assert np.max(np.abs(ll - ll_sm)) < 1e-10
    out.append(kmat("lly", y[:, None]))
    out.append(kmat("llwant", ll_sm[:, None]))
    # Scores with respect to h (code 8) and q (code 7), P1 held fixed.
    f = lambda th: kf(np.eye(1), np.eye(1), np.eye(1) * th[1], np.eye(1) * th[0], y[:, None], np.array([0.5]),
                      np.eye(1) * 10)
    out.append(kmat("llscore", central(f, np.array([h, q]))))

    # AR(1) observed without noise, stationary start: the exact likelihood.
    n = 10
    phi, s2 = 0.6, 1.3
    x = np.zeros(n)
    x[0] = rng.normal() * np.sqrt(s2 / (1 - phi ** 2))
    for t in range(1, n):
        x[t] = phi * x[t - 1] + rng.normal() * np.sqrt(s2)
    x = np.round(x, 3)
    ar = np.empty(n)
    ar[0] = -0.5 * (C0 + np.log(s2 / (1 - phi ** 2)) + x[0] ** 2 * (1 - phi ** 2) / s2)
    ar[1:] = -0.5 * (C0 + np.log(s2) + (x[1:] - phi * x[:-1]) ** 2 / s2)
    out.append(kmat("ary", x[:, None]))
    out.append(kmat("arwant", ar[:, None]))
    # Its score in phi with P1 held at its value (code 1).
    g = lambda th: kf(np.eye(1) * th[0], np.eye(1), np.eye(1) * s2, np.zeros((1, 1)), x[:, None], np.zeros(1),
                      np.eye(1) * s2 / (1 - phi ** 2))
    out.append(kmat("arscore", central(g, np.array([phi]))))

    # Two states, two series, one exogenous variable.
    n = 15
    T = np.array([[0.7, 0.2], [0.1, 0.5]])
    Z = np.array([[1.0, 0.5], [0.3, 1.0]])
    Dm = np.array([[0.4], [-0.2]])
    Cm = np.array([[0.1], [0.3]])
    qd = np.array([0.2, -0.3])  # log standard deviations of Q's diagonal
    Lh = np.array([[0.6, 0.0], [0.25, np.log(0.5)]])  # H's factor, log diagonal
    X = np.round(rng.normal(size=(n, 1)), 3)
    y2 = np.round(rng.normal(size=(n, 2)), 3)
    a1 = np.array([0.1, -0.2])
    P1 = np.array([[1.0, 0.2], [0.2, 0.8]])

    def model2(th):
        Tm = T.copy()
        Tm[0, 1] = th[0]
        Zm = Z.copy()
        Zm[1, 0] = th[1]
        Q = np.diag(np.exp(2 * np.array([th[2], qd[1]])))
        L = np.array([[np.exp(th[3]), 0.0], [th[4], np.exp(Lh[1, 1])]])
        H = L @ L.T
        D = Dm.copy()
        D[1, 0] = th[5]
        C = Cm.copy()
        C[0, 0] = th[6]
        return Tm, Zm, Q, H, D, C

    def ll2(th):
        Tm, Zm, Q, H, D, C = model2(th)
        return kf(Tm, Zm, Q, H, y2, a1, P1, C=C, D=D, X=X)

    th2 = np.array([T[0, 1], Z[1, 0], qd[0], np.log(0.6), 0.25, Dm[1, 0], Cm[0, 0]])
    Tm, Zm, Q, H, D, C = model2(th2)
    out.append(kmat("m2T", Tm))
    out.append(kmat("m2Z", Zm))
    out.append(kmat("m2Q", Q))
    out.append(kmat("m2Qf", np.linalg.cholesky(Q)))
    out.append(kmat("m2H", H))
    out.append(kmat("m2Hf", np.linalg.cholesky(H)))
    out.append(kmat("m2D", D))
    out.append(kmat("m2C", C))
    out.append(kmat("m2X", X))
    out.append(kmat("m2y", y2))
    out.append(kmat("m2a1", a1[:, None]))
    out.append(kmat("m2P1f", np.linalg.cholesky(P1)))
    out.append(kmat("m2want", ll2(th2)[:, None]))
    out.append(kmat("m2score", central(ll2, th2)))

    # Local level with a diffuse level: the augmented filter and collapse.
    n = 12
    yd = y.copy()
    hq = np.array([0.7, 0.3])

    def dj(th, c0=C0):
        return djong(np.eye(1), np.eye(1), np.eye(1) * th[1], np.eye(1) * th[0], yd[:, None], np.zeros(1),
                     np.ones((1, 1)), np.zeros((1, 1)), c0)

    terms, ldf, qf, s, S, coll = dj(hq)
    out.append(kmat("dfwant", diffuse_ll(terms, s, S)[:, None]))
    out.append(kmat("dfcoll", [coll]))
    L = np.linalg.cholesky(S)
    out.append(kmat("dfw", np.linalg.solve(L, s)[:, None]))
    out.append(kmat("dfL", L))
    out.append(kmat("dfscore", central(lambda th: diffuse_ll(*[dj(th)[i] for i in (0, 3, 4)]), hq)))
    # Concentrated: q relative to the scale, h = 1 (the scale).
    def cl(th):
        terms, ldf, qf, s, S, _ = dj(np.array([1.0, th[0]]))
        return np.array([concentrated_ll(n, 1, 1, ldf, qf, s, S, C0)[0]])

    out.append(kmat("cowant", cl(np.array([0.4]))))
    terms, ldf, qf, s, S, _ = dj(np.array([1.0, 0.4]))
    out.append(kmat("cosigma2", [concentrated_ll(n, 1, 1, ldf, qf, s, S, C0)[1]]))
    out.append(kmat("coscore", central(cl, np.array([0.4]))))
    # A damped cycle: frequency and damping on logistic scales (codes 9, 10),
    # an element of R (code 3), Q = exp(2 t) I (code 7, scaled identity on
    # the log scale), G (code 6) and H (code 8); known start.
    n = 14
    yc = np.round(rng.normal(size=(n, 1)), 3)

    def cyc(th):
        lam = np.pi / (1 + np.exp(-th[0]))
        rho = 1 / (1 + np.exp(-th[1]))
        Tc = rho * np.array([[np.cos(lam), np.sin(lam)], [-np.sin(lam), np.cos(lam)]])
        Rc = np.array([[1.0, 0.0], [th[2], 1.0]])
        Qc = np.exp(2 * th[3]) * np.eye(2)
        Gc = np.array([[th[4]]])
        Hc = np.array([[th[5]]])
        return lam, rho, Tc, Rc, Qc, Gc, Hc

    def llc(th):
        lam, rho, Tc, Rc, Qc, Gc, Hc = cyc(th)
        return kf(Tc, np.array([[1.0, 0.5]]), Rc @ Qc @ Rc.T, Gc @ Hc @ Gc.T, yc, np.zeros(2), np.eye(2))

    thc = np.array([0.3, 0.8, 0.3, -0.2, 0.8, 0.6])
    lam, rho, Tc, Rc, Qc, Gc, Hc = cyc(thc)
    out.append(kmat("cyy", yc))
    out.append(kmat("cyT", Tc))
    out.append(kmat("cyR", Rc))
    out.append(kmat("cyQ", Qc))
    out.append(kmat("cyWV", np.linalg.cholesky(Rc @ Qc @ Rc.T)))
    out.append(kmat("cyWU", np.sqrt(Gc @ Hc @ Gc.T)))
    out.append(kmat("cylr", [[lam, rho]]))
    out.append(kmat("cywant", llc(thc)[:, None]))
    out.append(kmat("cyscore", central(llc, thc)))

    # The alternative diffuse determinant (method 1): -0.5 log det(I + Phi S)
    # in place of -0.5 log det S, the state left as it was at the collapse.
    phi = 2.0

    def alt(th):
        terms, ldf, qf, s, S, _ = djong(np.eye(1), np.eye(1), np.eye(1) * th[1], np.eye(1) * th[0], yd[:, None],
                                        np.zeros(1), np.ones((1, 1)), np.zeros((1, 1)), C0, correct=False)
        corr = 0.5 * s @ np.linalg.solve(S, s) - 0.5 * np.linalg.slogdet(np.eye(1) + phi * S)[1]
        return terms + corr / len(terms)

    out.append(kmat("altwant", alt(hq)[:, None]))
    out.append(kmat("altscore", central(alt, hq)))

    # Moment residuals of the two-state model from observation 2m + 1 = 5 on,
    # the unconditional recursion P := T P T' + V started at V.
    n, k, m = 15, 2, 2
    Nr = k * (k + 1) // 2 + k + (n - 2 * m - 1) * (k + k * (k + 1))
    c = np.sqrt(Nr)
    g, hh, a = a1.copy(), np.zeros(m), a1.copy()
    Pm, Cl, up = Q.copy(), np.zeros((m, m)), np.zeros(k)
    res = []
    for t in range(2 * m, n):
        if t > 2 * m:
            g = Tm @ g
            hh = Tm @ hh + C @ X[t]
            a = g + hh
            Pm = Tm @ Pm @ Tm.T + Q
        u = y2[t] - Zm @ a - D @ X[t]
        res += list(u / c)
        W = Zm @ Pm @ Zm.T
        res += [(u[j] * u[i] - W[j, i] - H[j, i]) / c for i in range(k) for j in range(i, k)]
        if t > 2 * m:
            Cl = Tm @ Cl @ Tm.T + Tm @ Q
            W = Zm @ Cl @ Zm.T
            res += [(u[j] * up[i] - W[j, i]) / c for i in range(k) for j in range(i, k)]
        up = u
    assert len(res) == Nr
    out.append(kmat("mrwant", np.array(res)[:, None]))
    out.append(kmat("mrlast", a[:, None]))

    # The covariance rules the cases above leave out, on a series of 12:
    # stacked state blocks (Q = diag(Q_a, Q_b), the H parameter also Q_b),
    # the elements of an unstructured H, and a diagonal Q whose variance is
    # tied along a block of 2.
    n = 12
    yb = np.round(rng.normal(size=(n, 1)), 3)
    Tb = np.array([[0.5, 0.1], [0.0, 0.3]])
    Zb = np.array([[1.0, 1.0]])
    llb = lambda th: kf(Tb, Zb, np.diag([th[0], th[1]]), np.array([[th[1]]]), yb, np.zeros(2), np.eye(2))
    thb = np.array([0.4, 0.6])
    out.append(kmat("bly", yb))
    out.append(kmat("blwant", llb(thb)[:, None]))
    out.append(kmat("blscore", central(llb, thb)))
    ye = np.round(rng.normal(size=(n, 2)), 3)
    Ze = np.array([[1.0], [0.5]])

    def lle(th):
        He = np.array([[th[1], th[0]], [th[0], th[2]]])
        return kf(np.eye(1) * 0.7, Ze, np.eye(1) * 0.5, He, ye, np.zeros(1), np.eye(1))

    the = np.array([0.3, 1.0, 0.8])
    out.append(kmat("uny", ye))
    out.append(kmat("unwant", lle(the)[:, None]))
    out.append(kmat("unscore", central(lle, the)))
    Tt = np.diag([0.5, 0.8])
    llt = lambda th: kf(Tt, Zb, np.eye(2) * th[0], np.eye(1) * th[1], yb, np.zeros(2), np.eye(2))
    tht = np.array([0.3, 0.5])
    out.append(kmat("tiwant", llt(tht)[:, None]))
    out.append(kmat("tiscore", central(llt, tht)))

    # A diffuse slope that the first observation does not see: y = level +
    # e, level' = level + slope + w1, slope' = slope + w2. The first
    # observation carries no information on the slope, so the collapse comes
    # after the second.
    Tu = np.array([[1.0, 1.0], [0.0, 1.0]])
    Zu = np.array([[1.0, 0.0]])

    def du(th):
        return djong(Tu, Zu, np.diag([th[1], 0.1]), np.eye(1) * th[0], yb, np.array([0.3, 0.0]),
                     np.array([[0.0], [1.0]]), np.diag([1.0, 0.0]), C0, eps=2.0 ** -32)

    thu = np.array([0.5, 0.2])
    terms, ldf, qf, s, S, coll = du(thu)
    out.append(kmat("duwant", diffuse_ll(terms, s, S)[:, None]))
    out.append(kmat("ducoll", [coll]))
    out.append(kmat("duscore", central(lambda th: diffuse_ll(*[du(th)[i] for i in (0, 3, 4)]), thu)))

    # Concentrated without diffuse elements: the local level with its known
    # start, h = 1 the scale and q relative to it.
    def kfq(q):
        n_, a, P = len(y), 0.5, 10.0
        ldf_, qf_ = 0.0, 0.0
        for t in range(n_):
            F = P + 1.0
            v = y[t] - a
            ldf_ += np.log(F)
            qf_ += v * v / F
            K = P / F
            a = a + K * v
            P = P + q - K * F * K
        return ldf_, qf_

    def cq(th):
        ldf_, qf_ = kfq(th[0])
        s2 = qf_ / len(y)
        return np.array([-0.5 * (ldf_ + len(y) * C0 + len(y) * np.log(s2) + len(y))])

    ldf_, qf_ = kfq(0.4)
    out.append(kmat("c0want", cq(np.array([0.4]))))
    out.append(kmat("c0ss", [qf_]))
    out.append(kmat("c0score", central(cq, np.array([0.4]))))

    # A nearly singular innovation covariance: two series 1e-4 apart seen
    # with observation variance 1e-10 (F has condition about 1e10), the
    # local level's likelihood in 50-digit arithmetic.
    import mpmath as mp

    mp.mp.dps = 50
    y1 = np.round(rng.normal(size=10).cumsum(), 3)
    y2 = y1 + np.round(rng.normal(size=10) * 1e-4, 7)
    Zn = mp.matrix([[1], [1]])
    Un = mp.matrix([[mp.mpf(1e-10), 0], [0, mp.mpf(1e-10)]])
    an, Pn, lln = mp.mpf(0), mp.mpf(1), []
    for t in range(10):
        v = mp.matrix([[mp.mpf(y1[t]) - an], [mp.mpf(y2[t]) - an]])
        F = Zn * Pn * Zn.T + Un
        Fi = F ** -1
        lln.append(float(-0.5 * (2 * mp.log(2 * mp.pi) + mp.log(mp.det(F)) + (v.T * Fi * v)[0])))
        K = Pn * Zn.T * Fi
        an = an + (K * v)[0]
        Pn = Pn - (K * F * K.T)[0] + mp.mpf("0.3")
    out.append(kmat("nsy", np.column_stack([y1, y2])))
    out.append(kmat("nswant", np.array(lln)[:, None]))
    return keep(OUT, "".join(out), "statsmodels and the recursions in " + os.path.basename(__file__), rel=1e-8)


if __name__ == "__main__":
    sys.exit(main())
