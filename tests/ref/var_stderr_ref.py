#!/usr/bin/python3
"""Reference values for tests/scripts/estimation/var_stderr.do: numpy
evaluations of the closed forms of the VAR variance commands on small
two-equation inputs made of exact binary fractions.

  _sfevdstd  out[k, j] = sum_{l,m} z_{l,r} (Q_l S0 Q_m' + G_l V2 G_m') z_{m,r}'
             with Q_h = S (x) J A_h J', r = (j - 1) n + k, z_{h,r} row r of Z_h
  _varfstd   omh = sum_t Q_t V2 Q_t', Q_t = sum_{i<s} (z_t B_{s-1-i}) (x) Theta_i
  _fevdstd   for one step h: mse_j += e_j Phi_h Su Phi_h' e_j',
             Os[j, i] += (e_j Theta_h e_i')^2, O = Os / mse_j, and the
             delta-method variance dbar Ss dbar' + d V2 d' of O[j, i], with
             d = (m z1 - e z3_j) 2 / m^2, dbar = (2 m z4 - e z6_j) / m^2,
             z1 = sum_{k<=h} r_k (e_i P' (x) e_j) G_k, z4 = sum_k r_k (e_i (x) e_j Phi_k) H,
             r_k = e_j Phi_k P e_i', e = sum_k r_k^2 (m = mse_j after the step).

    var_stderr_ref.py            rewrite the kept values
    var_stderr_ref.py --check    exit 1 when the kept values differ
"""
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)
from _keep import keep, mat  # noqa: E402

OUT = os.path.join(HERE, "..", "scripts", "estimation", "var_stderr.values")


def fill(rows, cols, seed):
    """Small binary fractions from a fixed integer pattern."""
    i = np.arange(rows * cols).reshape(rows, cols)
    return (((i * 7 + seed * 5) % 11) - 5) / 8.0


def spd(n, seed):
    a = fill(n, n, seed)
    return a @ a.T / 4 + np.eye(n)


def sfevd(out):
    n, H = 2, 1
    J = fill(2, 4, 1)
    S = fill(2, 2, 2) + np.eye(2)
    S0 = spd(4, 3)
    V2 = spd(3, 4)
    A = [fill(4, 4, 5 + h) for h in range(H + 1)]
    G = [fill(4, 3, 8 + h) for h in range(H + 1)]
    Z = [fill(4, 4, 11 + h) for h in range(H + 1)]
    for name, m in (("sf_J", J), ("sf_S", S), ("sf_S0", S0), ("sf_V2", V2)):
        out.append(mat(name, m))
    for h in range(H + 1):
        out.append(mat("sf_A%d" % h, A[h]))
        out.append(mat("sf_G%d" % h, G[h]))
        out.append(mat("sf_Z%d" % h, Z[h]))
    Q = [np.kron(S, J @ a @ J.T) for a in A]
    for last, name in ((H, "ref_sf"), (0, "ref_sf0")):
        res = np.zeros((n, n))
        for j in range(n):
            for k in range(n):
                r = j * n + k
                for l in range(last + 1):
                    for m in range(last + 1):
                        C = Q[l] @ S0 @ Q[m].T + G[l] @ V2 @ G[m].T
                        res[k, j] += Z[l][r] @ C @ Z[m][r]
        out.append(mat(name, res))


def varf(out):
    n, K, s = 2, 3, 2
    c = 6
    B = [fill(K, K, 20 + h) for h in range(s)]
    Th = [fill(n, c // K, 23 + h) for h in range(s)]
    V2 = spd(c, 26)
    x1 = np.array([1, 2, 3, 4, 5]) / 2.0
    x2 = np.array([3, -1, 2, 0, 1]) / 4.0
    touse = np.array([1, 0, 1, 1, 1])
    for h in range(s):
        out.append(mat("vf_B%d" % h, B[h]))
        out.append(mat("vf_T%d" % h, Th[h]))
    out.append(mat("vf_V2", V2))
    omh = np.zeros((n, n))
    for t in range(5):
        if not touse[t]:
            continue
        z = np.array([[1.0, x1[t], x2[t]]])
        Qt = sum(np.kron(z @ B[s - 1 - i], Th[i]) for i in range(s))
        omh += Qt @ V2 @ Qt.T
    out.append(mat("ref_omh", omh))


def fevd(out):
    n, p, s, steps = 2, 3, 3, 2
    Phi = [fill(n, n, 30 + h) + np.eye(n) for h in range(steps)]
    Th = [fill(n, n, 33 + h) + np.eye(n) for h in range(steps)]
    G = [fill(n * n, p, 36 + h) for h in range(steps)]
    Su = spd(n, 39)
    D = fill(n * n, s, 40)
    P = np.linalg.cholesky(Su)
    Hm = fill(n * n, s, 41)
    V2 = spd(p, 42)
    Ss = spd(s, 43)
    for h in range(steps):
        out.append(mat("fe_phi%d" % h, Phi[h]))
        out.append(mat("fe_th%d" % h, Th[h]))
        out.append(mat("fe_g%d" % h, G[h]))
    for name, m in (("fe_su", Su), ("fe_D", D), ("fe_P", P), ("fe_H", Hm), ("fe_V2", V2), ("fe_ss", Ss)):
        out.append(mat(name, m))
    E = np.eye(n)
    mse = np.zeros(n)
    Os = np.zeros((n, n))
    z3 = np.zeros((n, p))
    z6 = np.zeros((n, s))
    for h in range(steps):
        O = np.zeros((n, n))
        err = np.zeros((n, n))
        for j in range(n):
            ej = E[j]
            zp2a = ej @ Phi[h]
            zp2 = zp2a @ Su
            mse[j] += zp2 @ zp2a
            z3[j] += np.kron(zp2, ej) @ G[h]
            z6[j] += np.kron(zp2a, zp2a) @ D
            for i in range(n):
                ei = E[i]
                Os[j, i] += (ej @ Th[h] @ ei) ** 2
                m = mse[j]
                O[j, i] = Os[j, i] / m
                z1 = np.zeros(p)
                z4 = np.zeros(s)
                e = 0.0
                for k in range(h + 1):
                    zp0 = ej @ Phi[k]
                    r = zp0 @ P @ ei
                    z1 += r * np.kron(ei @ P.T, ej) @ G[k]
                    e += r * r
                    z4 += r * np.kron(ei, zp0) @ Hm
                d = (m * z1 - e * z3[j]) * 2 / m**2
                dbar = (2 * m * z4 - e * z6[j]) / m**2
                err[j, i] = dbar @ Ss @ dbar + d @ V2 @ d
        out.append(mat("ref_mse%d" % h, mse.reshape(n, 1)))
        out.append(mat("ref_om%d" % h, O))
        out.append(mat("ref_err%d" % h, err))
        out.append(mat("ref_z3_%d" % h, z3))


def main():
    out = ["* Generated by tests/ref/var_stderr_ref.py; do not edit.\n"]
    sfevd(out)
    varf(out)
    fevd(out)
    return keep(OUT, "".join(out), "numpy")


if __name__ == "__main__":
    sys.exit(main())
