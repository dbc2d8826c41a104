"""Reference values of _robust_work() (tests/scripts/kavu/robust.inc): the
middle matrices of clustered, stratified, finite-population and two-stage
designs, subpopulations with an omitted stratum, single-unit strata,
frequency and analytic weights and poststrata, each from the textbook
formula of its design (statsmodels' cluster sum for the clustered case),
and the SRS variances. Run with --check to compare with the kept file."""
import os
import sys

import numpy as np
from statsmodels.stats.sandwich_covariance import S_crosssection

sys.path.insert(0, os.path.dirname(__file__))
from _keep import keep  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "scripts", "kavu", "robust.inc")


def kmat(name, a):
    a = np.atleast_2d(np.asarray(a, dtype=float))
    rows = [", ".join(repr(float(x)) for x in r) for r in a]
    return "kavu: %s = (%s)\n" % (name, " \\ ".join(rows))


def between(z, centre=None, factor=1.0):
    """factor * sum over rows of z of (z_u - c)(z_u - c)'."""
    z = np.atleast_2d(z)
    c = z.mean(axis=0) if centre is None else centre
    d = z - c
    return factor * d.T @ d


def main():
    rng = np.random.default_rng(891)
    out = []
    N = 30
    X = np.round(rng.normal(size=(N, 2)), 2)
    e = np.round(rng.normal(size=N), 2)
    w = np.round(rng.uniform(0.5, 3, size=N), 1)
    R = e[:, None] * np.column_stack([X, np.ones(N)])   # score rows, k = 3
    out += [kmat("X", X), kmat("e", e[:, None]), kmat("w", w[:, None])]

    # Clustered: six clusters of five, no strata; statsmodels' sum of the
    # outer products of the cluster score totals.
    cl = np.repeat(np.arange(1, 7), 5)
    out.append(kmat("cl", cl[:, None]))
    meat = S_crosssection(R, cl)
    out.append(kmat("Vcl0", meat))
    out.append(kmat("Vcl1", meat * 6 / 5))
    # Weighted unit totals.
    Z = np.array([(w[cl == g, None] * R[cl == g]).sum(axis=0) for g in range(1, 7)])
    out.append(kmat("Vclw", Z.T @ Z * 6 / 5))

    # Stratified: three strata of 3, 3 and 4 units (units of 3, 3, 3 / 3, 3,
    # 3 / 3, 3, 2, 2 observations), FPC rate .25, rate 0 and a count of 16.
    st = np.repeat([1, 2, 3], [9, 9, 12])
    un = np.concatenate([np.repeat([1, 2, 3], 3), np.repeat([1, 2, 3], 3), np.repeat([1, 2, 3, 4], [3, 3, 3, 3])])
    fpcv = np.repeat([0.25, 0.0, 16.0], [9, 9, 12])
    out += [kmat("st", st[:, None]), kmat("un", un[:, None]), kmat("fpcv", fpcv[:, None])]
    V = np.zeros((3, 3))
    Vnofpc = np.zeros((3, 3))
    for h in (1, 2, 3):
        units = sorted(set(un[st == h]))
        z = np.array([(w[(st == h) & (un == u), None] * R[(st == h) & (un == u)]).sum(axis=0) for u in units])
        n = len(units)
        F = fpcv[st == h][0]
        r = F if F <= 1 else n / F
        Vnofpc += between(z, factor=n / (n - 1))
        V += between(z, factor=n / (n - 1) * (1 - r))
    out += [kmat("Vst", Vnofpc), kmat("Vstfpc", V)]
    # SRS variances of the whole sample and of a subpopulation.
    sub = (np.arange(N) % 3 != 0).astype(float)
    out.append(kmat("sub", sub[:, None]))
    D = w.sum()
    E = w[sub == 1].sum()
    nsub = (sub == 1).sum()
    u = R * (sub[:, None] >= 1)
    Vsrs = D * D * (w[:, None] * u).T @ u / (D * (N - 1))
    Vsrs_sub = E * E * (w[:, None] * u).T @ u / (E * (nsub - 1))
    out += [kmat("Vsrs", Vsrs), kmat("Vsrssub", Vsrs_sub)]

    # Two stages: strata of PSUs (FPC .5), SSUs inside each PSU (FPC .25).
    psu = np.repeat(np.arange(1, 7), 5)
    strat2 = np.repeat([1, 2], 15)
    ssu = np.tile([1, 1, 2, 2, 3], 6)
    out += [kmat("psu", psu[:, None]), kmat("strat2", strat2[:, None]), kmat("ssu", ssu[:, None])]
    V2 = np.zeros((3, 3))
    for h in (1, 2):
        ps = sorted(set(psu[strat2 == h]))
        z = np.array([(w[psu == p, None] * R[psu == p]).sum(axis=0) for p in ps])
        n = len(ps)
        V2 += between(z, factor=n / (n - 1) * (1 - 0.5))
        for p in ps:
            ss = sorted(set(ssu[psu == p]))
            y = np.array([(w[(psu == p) & (ssu == q), None] * R[(psu == p) & (ssu == q)]).sum(axis=0) for q in ss])
            mm = len(ss)
            V2 += 0.5 * between(y, factor=mm / (mm - 1) * (1 - 0.25))
    out.append(kmat("V2stage", V2))
    one = np.zeros((3, 3))
    for h in (1, 2):
        ps = sorted(set(psu[strat2 == h]))
        z = np.array([(w[psu == p, None] * R[psu == p]).sum(axis=0) for p in ps])
        one += between(z, factor=len(ps) / (len(ps) - 1))
    out.append(kmat("V1stage", one))

    # A subpopulation that leaves stratum 2 empty: its rows are zero, the
    # stratum is omitted.
    sub2 = np.where(st == 2, 0.0, 1.0)
    sub2[[0, 20]] = 0
    out.append(kmat("sub2", sub2[:, None]))
    Vs = np.zeros((3, 3))
    for h in (1, 3):
        units = sorted(set(un[st == h]))
        z = np.array([((w * (sub2 >= 1))[(st == h) & (un == u), None] * R[(st == h) & (un == u)]).sum(axis=0)
                      for u in units])
        Vs += between(z, factor=len(units) / (len(units) - 1))
    out.append(kmat("Vsub", Vs))
    out.append("kavu: omitw = %r\n" % float(w[st == 2].sum()))
    out.append("kavu: subw = %r\n" % float(w[sub2 == 1].sum()))

    # Single-unit strata: stratum 3 of one unit (the others as before).
    un1 = un.copy()
    un1[st == 3] = 1
    out.append(kmat("un1", un1[:, None]))
    parts = []
    for h in (1, 2):
        units = sorted(set(un1[st == h]))
        z = np.array([(w[(st == h) & (un1 == u), None] * R[(st == h) & (un1 == u)]).sum(axis=0) for u in units])
        parts.append(between(z, factor=len(units) / (len(units) - 1)))
    base = parts[0] + parts[1]
    out.append(kmat("Vsingle1", base))
    out.append(kmat("Vsingle2", base * 3 / 2))
    centre = (w[:, None] * R).sum(axis=0) / w.sum()
    z3 = (w[st == 3, None] * R[st == 3]).sum(axis=0)
    out.append(kmat("Vsingle3", base + np.outer(z3 - centre, z3 - centre)))

    # Frequency weights, no design: N' = sum of the weights.
    fw = rng.integers(1, 4, size=N).astype(float)
    out.append(kmat("fw", fw[:, None]))
    Np = fw.sum()
    out.append(kmat("Vfw", Np / (Np - 1) * (fw[:, None] * R).T @ R))
    out.append("kavu: Nfw = %r\n" % float(Np))
    # Analytic weights with minus 2: a = (N-1)/(N-2) / mean(w)^2.
    b = w.mean()
    out.append(kmat("Vaw", (N - 1) / (N - 2) / b ** 2 * N / (N - 1) * (w[:, None] * R).T @ (w[:, None] * R)))

    # Poststrata: all weights 1, sizes 30 and 70 over 20 and 30 observations.
    n2 = 50
    X2 = np.round(rng.normal(size=(n2, 1)), 2)
    e2 = np.round(rng.normal(size=n2), 2)
    R2 = e2[:, None] * np.column_stack([X2, np.ones(n2)])
    ps = np.repeat([1, 2], [20, 30])
    size = np.repeat([30.0, 70.0], [20, 30])
    out += [kmat("X2", X2), kmat("e2", e2[:, None]), kmat("ps", np.column_stack([ps, size]))]
    W = (30 + 70) / n2
    Wh = {1: 20 * W, 2: 30 * W}
    Sh = {1: 30.0, 2: 70.0}
    Zh = {h: (W * R2[ps == h]).sum(axis=0) for h in (1, 2)}
    rows = np.array([(Wh[h] * R2[i] - Zh[h]) * Sh[h] / Wh[h] ** 2 for i, h in enumerate(ps)])
    z = W * rows
    out.append(kmat("Vpost", n2 / (n2 - 1) * z.T @ z))
    out.append(kmat("postw", [[Wh[1], Wh[2]]]))

    # Frequency weights 1, 2, 2 in one poststratum of size 7: the adjusted
    # weights 7/5, 14/5, 14/5 add up to 7 only up to rounding (the sum in
    # order falls short of it), and N' = 7. No design: each observation is
    # a unit carrying its weight; minus 2 gives N'/(N'-1) (N'-1)/(N'-2).
    fw3 = np.array([1.0, 2.0, 2.0])
    X3 = np.array([1.0, 2.0, 3.0])
    e3 = np.array([1.0, -2.0, 0.5])
    total = 0.0
    for x in fw3:
        total += x * 7.0 / fw3.sum()
    assert total < 7.0
    R3 = e3[:, None] * np.column_stack([X3, np.ones(3)])
    Z3 = (fw3[:, None] * R3).sum(axis=0)
    rows3 = (fw3.sum() * R3 - Z3) * 7.0 / fw3.sum() ** 2
    out += [kmat("fw3", fw3[:, None]), kmat("X3", X3[:, None]), kmat("e3", e3[:, None])]
    out.append(kmat("Vfwpost", 7.0 / 5.0 * (fw3[:, None] * rows3).T @ rows3))
    sys.exit(keep(OUT, "".join(out), "the design formulas"))


if __name__ == "__main__":
    main()
