#!/usr/bin/python3
"""Reference values of the diagonal-vech derivative products for
tests/unit/kavu/builtins/geo/kbi_dvech_test.cpp, computed by numpy from their matrix
forms: vec() is the column-major flattening of an n x n block, and each
product is the matrix expression it stands for (x'Qy, A vec(B), (a'B) o w',
x'B, b o V[h, .], diag(x) M, S + diag(x), diag(x) S diag(y) / 2, ...), on
blocks taken at corners other than (1, 1). Each case is the Kavu statements
and the global to read with its expected elements.

    kavu_dvech_deriv_ref.py            rewrite the kept values
    kavu_dvech_deriv_ref.py --check    exit 1 when the kept values differ
"""
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)
from _keep import keep  # noqa: E402

OUT = os.path.join(HERE, "..", "unit", "kavu", "builtins", "geo", "kbi_dvech_deriv_ref.inc")


def kmat(a):
    a = np.atleast_2d(np.asarray(a, dtype=float))
    return "(" + " \\ ".join(", ".join(repr(float(x)) for x in r) for r in a) + ")"


def vec(M, r, c, n):
    """vec of the n x n block of M at the 1-based corner (r, c)."""
    return M[r - 1:r - 1 + n, c - 1:c - 1 + n].flatten(order="F")


def cases():
    rng = np.random.default_rng(111)
    out = []
    for n in (2, 3):
        n2 = n * n
        g = lambda r, c: np.round(rng.normal(size=(r, c)), 3)  # noqa: E731
        X, Y, C = g(n + 2, n + 3), g(n + 1, n + 2), g(n + 2, n + 2)
        Q = g(n2, n2)
        X[1, 2] = 0  # a zero x_p is skipped
        setup = ["dvX = %s" % kmat(X), "dvY = %s" % kmat(Y), "dvC = %s" % kmat(C), "dvQ = %s" % kmat(Q),
                 "dvOut = -1"]
        x, y = vec(X, 2, 3, n), vec(Y, 1, 2, n)
        out.append(("vqprod_%d" % n, setup + ["_dvech_vqprod(dvX, 2, 3, dvQ, dvY, 1, 2, %d, dvOut)" % n], "dvOut",
                    [x @ Q @ y]))
        u, v = X[2, 1:1 + n], Y[1, 2:2 + n]
        Qb = g(n + 2, n + 1)
        out.append(("qprod_%d" % n, setup + ["dvQb = %s" % kmat(Qb),
                                             "_dvech_qprod(dvX, 3, 2, dvQb, dvY, 2, 3, %d, dvOut)" % n], "dvOut",
                    [u @ Qb[:n, :n] @ v]))
        A = g(3, n2)
        B = g(n, n)
        out.append(("avecb_%d" % n, setup + ["dvA = %s" % kmat(A), "dvB = %s" % kmat(B), "dvc = J(3, 1, 9)",
                                             "_dvech_avecb(dvA, dvB, dvc)"], "dvc", A @ B.flatten(order="F")))
        Ab, Bb = g(n + 1, n + 2), g(n2 + 1, n2 + 2)
        D0 = g(3, n2)
        a, w = vec(Ab, 2, 2, n), vec(C, 3, 1, n)
        for flag, sign in (("1", 1), ("0", -1)):
            D = D0.copy()
            D[1] += sign * (a @ Bb[:n2, :n2]) * w
            out.append(("vabdvc_%d_%s" % (n, flag), setup + [
                "dvAb = %s" % kmat(Ab), "dvBb = %s" % kmat(Bb), "dvD = %s" % kmat(D0),
                "_dvech_vabdvc(dvAb, 2, 2, dvBb, dvC, 3, 1, %d, 2, %s, dvD)" % (n, flag)], "dvD", D.ravel()))
        xv = g(1, n)[0]
        D = g(3, n + 1)
        Dx = D.copy()
        Dx[2, :n] += xv @ C[1:1 + n, 2:2 + n]
        out.append(("vbx_%d" % n, setup + ["dvx = %s" % kmat(xv.reshape(-1, 1)), "dvD = %s" % kmat(D),
                                           "_dvech_vbx(dvx, dvC, 2, 3, %d, 3, dvD)" % n], "dvD", Dx.ravel()))
        V = g(3, n2)
        D = g(2, n2)
        Dv = D.copy()
        Dv[0] -= vec(C, 2, 1, n) * V[2]
        out.append(("vidvbx_%d" % n, setup + ["dvV = %s" % kmat(V), "dvD = %s" % kmat(D),
                                              "_dvech_vidvbx(0, dvV, 3, dvC, 2, 1, %d, dvD, 1)" % n], "dvD",
                    Dv.ravel()))
        Mb = g(n2 + 2, n2 + 1)
        D = g(n2, n2)
        x = vec(X, 2, 3, n)
        out.append(("vaxbx_%d" % n, setup + ["dvM = %s" % kmat(Mb), "dvD = %s" % kmat(D),
                                             "_dvech_vaxbx(dvX, 2, 3, dvM, 3, 2, %d, dvD)" % n], "dvD",
                    (D + np.diag(x) @ Mb[2:2 + n2, 1:1 + n2]).ravel()))
        S = g(n2, n2)
        D = g(n2 + 2, n2 + 3)
        Da = D.copy()
        Da[1:1 + n2, 2:2 + n2] = S + np.diag(x)
        out.append(("advbxcx_%d" % n, setup + ["dvS = %s" % kmat(S), "dvD = %s" % kmat(D),
                                               "_dvech_advbxcx(dvS, dvX, 2, 3, %d, dvD, 2, 3)" % n], "dvD",
                    Da.ravel()))
        Sb = g(n2 + 1, n2 + 1)
        D = g(n2 + 1, n2 + 2)
        Dc = D.copy()
        Dc[1:1 + n2, 1:1 + n2] -= 0.5 * np.diag(x) @ Sb[:n2, :n2] @ np.diag(y)
        out.append(("vaxbvcx_%d" % n, setup + ["dvS = %s" % kmat(Sb), "dvD = %s" % kmat(D),
                                               "_dvech_vaxbvcx(dvX, 2, 3, dvS, dvY, 1, 2, %d, dvD, 2, 2)" % n],
                    "dvD", Dc.ravel()))
        z, T = g(n2, 1)[:, 0], g(n2 + 2, n2 + 2)
        Dp = D.copy()
        Dp[1:1 + n2, 1:1 + n2] -= 0.5 * (np.diag(x) @ Sb[:n2, :n2] @ np.diag(y) + np.diag(z) @ T[2:2 + n2, 1:1 + n2])
        out.append(("vaxbvcxp_%d" % n, setup + [
            "dvS = %s" % kmat(Sb), "dvD = %s" % kmat(D), "dvz = %s" % kmat(z.reshape(-1, 1)), "dvT = %s" % kmat(T),
            "_dvech_vaxbvcxp(dvX, 2, 3, dvS, dvY, 1, 2, %d, dvz, dvT, 3, 2, dvD, 2, 2)" % n], "dvD", Dp.ravel()))
    A, B = np.round(rng.normal(size=(3, 4)), 3), np.round(rng.normal(size=(4, 3)), 3)
    out.append(("vcprod", ["dvA = %s" % kmat(A), "dvB = %s" % kmat(B), "dvOut = -1", "_dvech_vcprod(dvA, dvB, dvOut)"],
                "dvOut", [float(A.ravel() @ B.ravel())]))
    return out


def generate():
    lines = ["// Written by tests/ref/kavu_dvech_deriv_ref.py (numpy); do not edit.\n",
             "const DvCase dv_ref_cases[] = {\n"]
    for name, stmts, g, vals in cases():
        lines.append('    {"%s",\n     {%s},\n     "%s",\n     {%s}},\n' % (
            name, ",\n      ".join('"%s"' % s.replace("\\", "\\\\") for s in stmts), g,
            ", ".join(repr(float(v)) for v in np.ravel(vals))))
    lines.append("};\n")
    return "".join(lines)


if __name__ == "__main__":
    sys.exit(keep(OUT, generate(), "numpy's derivative products"))
