#!/usr/bin/python3
"""Reference values of the diagonal-vech multivariate t log-likelihood for
tests/unit/kavu/builtins/geo/kbi_dvech_tdist_test.cpp, computed by numpy from the model
itself: H_t = C + sum_i A_i o P_i,t + sum_j B_j o Q_j,t (o the elementwise
product), ll_t = c0 - ln det(H_t)/2 - (k + nu)/2 ln(e_t' H_t^-1 e_t/(nu - 2)
+ 1) with the determinant and the solve from numpy.linalg, 0 outside the
sample. Each case is the Kavu statements that set up the arguments, the
call, and the expected ll and final matrices (row by row).

    kavu_dvech_tdist_ref.py            rewrite the kept values
    kavu_dvech_tdist_ref.py --check    exit 1 when the kept values differ
"""
import math
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)
from _keep import keep  # noqa: E402

OUT = os.path.join(HERE, "..", "unit", "kavu", "builtins", "geo", "kbi_dvech_tdist_ref.inc")


def kmat(a):
    a = np.atleast_2d(np.asarray(a, dtype=float))
    if a.size == 0:
        return "J(%d, %d, 0)" % a.shape
    return "(" + " \\ ".join(", ".join(repr(float(x)) for x in r) for r in a) + ")"


def contribution(H, e, nu, c0, k):
    """ll_t; missing (None) when the determinant or the bracket is not
    positive, as neither has a logarithm then."""
    q = e @ np.linalg.solve(H, e)
    det, bracket = np.linalg.det(H), q / (nu - 2) + 1
    if det <= 0 or bracket <= 0:
        return None
    return c0 - 0.5 * math.log(det) - (k + nu) * 0.5 * math.log(bracket)


def blocks(M, k):
    return [M[:, i * k:(i + 1) * k] for i in range(M.shape[1] // k)]


def nogaps(nu, c0, a, A, b, B, C, H0, E, ind):
    T, k = E.shape
    Ab, Bb = blocks(A, k), blocks(B, k)
    EE = [np.outer(E[t], E[t]) for t in range(T)]
    HH, ll = [], []
    for t in range(T):
        H = C.copy()
        if ind[t] != 0:
            for lag, Ai in zip(a, Ab):
                s = t - lag  # 0-based observation seen
                H = H + Ai * (H0 if s < 0 else EE[s])
            for lag, Bj in zip(b, Bb):
                s = t - lag
                H = H + Bj * (H0 if s < 0 else HH[s])
        HH.append(H)
        ll.append(contribution(H, E[t], nu, c0, k) if ind[t] != 0 else 0.0)
    return ll, np.hstack(EE), np.hstack(HH)


def gapsfast(nu, c0, a, A, b, B, RA, RB, C, S0, E, ind):
    T, k = E.shape
    Ab, Bb = blocks(A, k), blocks(B, k)
    RA, RB = blocks(RA, k), blocks(RB, k)
    ll = []
    H = C
    for t in range(T):
        H = C.copy()
        for lag, Ai in zip(a, Ab):
            H = H + Ai * RA[lag - 1]
        for lag, Bj in zip(b, Bb):
            H = H + Bj * RB[lag - 1]
        ll.append(contribution(H, E[t], nu, c0, k) if ind[t] != 0 else 0.0)
        RA = [np.outer(E[t], E[t]) if ind[t] != 0 else S0] + RA[:-1]
        RB = [H] + RB[:-1]
    Linv = np.linalg.inv(np.linalg.cholesky(H))
    return ll, np.hstack(RA), np.hstack(RB), Linv


def c0_of(nu, k):
    return math.lgamma((nu + k) / 2) - math.lgamma(nu / 2) - k / 2 * math.log((nu - 2) * math.pi)


def sym(rng, k, scale, diag):
    X = rng.uniform(-scale, scale, (k, k))
    return (X + X.T) / 2 + diag * np.eye(k)


def cases():
    rng = np.random.default_rng(105)
    out = []
    k2 = dict(C=np.array([[0.5, 0.1], [0.1, 0.4]]), A=np.array([[0.1, 0.05], [0.05, 0.12]]),
              B=np.array([[0.8, 0.1], [0.1, 0.75]]), H0=np.array([[1.0, 0.2], [0.2, 0.9]]),
              S0=np.array([[0.6, -0.1], [-0.1, 0.4]]), E=np.array([[0.3, -0.5], [1.1, 0.2], [-0.7, 0.9]]))
    # k = 3 with two ARCH lags (1 and 3) and one GARCH lag (2) over six
    # observations, so that blocks of both kinds are read at every distance.
    k3 = dict(C=sym(rng, 3, 0.1, 0.4), A=np.hstack([np.full((3, 3), 0.08) + 0.02 * np.eye(3),
                                                    np.full((3, 3), 0.03)]),
              B=np.full((3, 3), 0.6) + 0.1 * np.eye(3), H0=sym(rng, 3, 0.2, 1.0), S0=sym(rng, 3, 0.1, 0.5),
              E=rng.normal(size=(6, 3)))
    for name, d, a, b, ind, nu in [
        ("k2_all", k2, [1], [1], [1, 1, 1], 5.0),
        ("k2_gap", k2, [1], [1], [1, 0, 1], 5.0),
        ("k3_all", k3, [1, 3], [2], [1] * 6, 7.5),
        ("k3_gaps", k3, [1, 3], [2], [1, 1, 0, 1, 0, 1], 7.5),
        # nu below 2: the bracket 1 - 2 q is positive only for the small
        # residuals of observations 1 and 3.
        ("k2_nu", dict(k2, E=np.array([[0.1, -0.05], [1.1, 0.2], [0.05, 0.1]])), [1], [1], [1, 1, 1], 1.5),
    ]:
        E, C, A, B, H0, S0 = d["E"], d["C"], d["A"], d["B"], d["H0"], d["S0"]
        T, k = E.shape
        p, q = len(a), len(b)
        c0 = c0_of(nu, k) if nu > 2 else -1.25
        indv = np.array(ind, dtype=float)
        setup = ["dtk = %d" % k, "dtT = %d" % T, "dtnu = %r" % nu, "dtc0 = %r" % c0, "dtW1 = J(%d, %d, 9)" % (k, k),
                 "dtW2 = J(%d, %d, 9)" % (k, k), "dta = %s" % kmat([a]), "dtb = %s" % kmat([b]),
                 "dtA = %s" % kmat(A), "dtB = %s" % kmat(B), "dtC = %s" % kmat(C), "dtHw = J(%d, %d, 9)" % (k, k),
                 "dtE = %s" % kmat(E), "dtind = %s" % kmat(indv.reshape(-1, 1)), "dtll = J(%d, 1, 9)" % T]
        ll, EE, HH = nogaps(nu, c0, a, A, b, B, C, H0, E, ind)
        out.append(("nogaps_" + name, setup + [
            "dtH0 = %s" % kmat(H0), "dtEE = J(%d, %d, 9)" % (k, k * T), "dtHH = J(%d, %d, 9)" % (k, k * T),
            "dtrc = _dvech_nogaps_tdist_u(dtk, dtT, dtnu, dtc0, dtW1, dtW2, %d, dta, dtA, dtEE, %d, dtb, dtB, dtHH, "
            "dtC, dtHw, dtH0, dtE, dtind, dtll)" % (p, q)], [("dtll", ll), ("dtEE", EE), ("dtHH", HH)]))
        mA, mB = max(a) + (1 if name.startswith("k3") else 0), max(b)
        RA0, RB0 = np.hstack([H0] * mA), np.hstack([H0 * (1 + 0.1 * i) for i in range(mB)])
        ll, RA, RB, Linv = gapsfast(nu, c0, a, A, b, B, RA0, RB0, C, S0, E, ind)
        out.append(("gaps_" + name, setup + [
            "dtS0 = %s" % kmat(S0), "dtRA = %s" % kmat(RA0), "dtRB = %s" % kmat(RB0),
            "dtrc = _dvech_gapsfast_tdist_u(dtk, dtT, dtnu, dtc0, dtW1, dtW2, %d, dta, %d, dtA, dtRA, %d, dtb, %d, "
            "dtB, dtRB, dtC, dtHw, dtS0, dtE, dtind, dtll)" % (p, mA, q, mB)],
            [("dtll", ll), ("dtRA", RA), ("dtRB", RB), ("dtHw", Linv)]))
    return out


def num(x):
    return "M" if x is None else repr(float(x))


def generate():
    lines = ["// Written by tests/ref/kavu_dvech_tdist_ref.py (numpy); do not edit.\n",
             "const DtCase dt_ref_cases[] = {\n"]
    for name, stmts, expect in cases():
        lines.append('    {"%s",\n     {%s},\n     {%s}},\n' % (
            name, ",\n      ".join('"%s"' % s.replace("\\", "\\\\") for s in stmts),
            ",\n      ".join('{"%s", {%s}}' % (g, ", ".join(num(x) for x in (v if isinstance(v, list) else np.ravel(v))))
                             for g, v in expect)))
    lines.append("};\n")
    return "".join(lines)


if __name__ == "__main__":
    sys.exit(keep(OUT, generate(), "numpy's multivariate t likelihood"))
