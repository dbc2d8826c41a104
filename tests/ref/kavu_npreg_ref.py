#!/usr/bin/python3
"""Reference values of Kavu's nonparametric-regression kernels for
tests/unit/kavu/builtins/math/kbi_npreg_test.cpp: the product kernel weights of every
observation around a point for each kernel code, the kernel density
estimates (continuous, discrete, mixed; divided by n or by the sum of the
weights) and the cross-validation helpers' weights, design and gradient
matrices. The Gaussian kernels come from scipy.stats.norm, the others from
their textbook formulas; sums are math.fsum. Each case is Kavu statements,
and the globals to read with their expected elements.

    kavu_npreg_ref.py            rewrite the kept values
    kavu_npreg_ref.py --check    exit 1 when the kept values differ
"""
import math
import os
import sys

import numpy as np
from scipy.stats import norm

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)
from _keep import keep  # noqa: E402

OUT = os.path.join(HERE, "..", "unit", "kavu", "builtins", "math", "kbi_npreg_ref.inc")


def K(code, diff, h, c=1.0):
    if code == 3:
        return 1.0 if diff == 0 else h
    if code == 13:
        return 1 - h if diff == 0 else h / c
    if code < 1 or code > 13:
        return 1.0 if diff == 0 else 0.0
    z = diff / h
    a = abs(z)
    if code == 1:
        return norm.pdf(z)
    if code == 4:
        return norm.pdf(z, scale=math.sqrt(2))
    inside = {2: a <= math.sqrt(5), 10: a <= 0.5}.get(code, a <= 1)
    if not inside:
        return 0.0
    return {2: 3 / (4 * math.sqrt(5)) * (1 - z * z / 5), 5: 0.75 * (1 - z * z), 6: 0.5, 7: 1 - a,
            8: (4 / 3 - 8 * z * z + 8 * a ** 3) if a <= 0.5 else 8 / 3 * (1 - a) ** 3,
            9: 15 / 16 * (1 - z * z) ** 2, 10: 1 + math.cos(2 * math.pi * z), 11: 35 / 32 * (1 - z * z) ** 3,
            12: 1.0}[code]


def weights(X, h, x, code, c, w):
    n, d = X.shape
    return np.array([np.prod([K(code, X[j, l] - x[l], h[l], c) for l in range(d)]) * w[j] for j in range(n)])


def kmat(a):
    a = np.atleast_2d(np.asarray(a, dtype=float))
    return "(" + " \\ ".join(", ".join(repr(float(x)) for x in r) for r in a) + ")"


def cases():
    rng = np.random.default_rng(32)
    out = []
    n = 7
    X = np.round(rng.normal(size=(n, 2)), 3)
    Xd = rng.integers(0, 3, size=(n, 2)).astype(float)
    w = np.round(rng.uniform(0.5, 3, size=n), 2)
    h, lam = np.array([0.9, 1.4]), np.array([0.3, 0.2])
    base = ["npX = %s" % kmat(X), "npXd = %s" % kmat(Xd), "npw = %s" % kmat(w.reshape(-1, 1)),
            "nph = %s" % kmat([h]), "npl = %s" % kmat([lam])]
    x = X[2] + np.array([0.1, -0.2])
    for code in range(1, 15):
        data, bw = (Xd, lam) if code in (3, 13, 14) else (X, h)
        ref = Xd[2] if code in (3, 13, 14) else x
        P = weights(data, bw, ref, code, 3.0, w)
        out.append(("kernel_%d" % code, base + ["npP = _npregkernel(%s, %s, %s, 3, npw, %d)" % (
            "npXd" if data is Xd else "npX", "npl" if data is Xd else "nph", kmat([ref]), code)], [("npP", P)]))
    for fw in (0, 1):
        N = math.fsum(w) if fw else n
        f1 = [math.fsum(weights(X, h, X[i], 2, 1, w)) / np.prod(h) / N for i in range(n)]
        f2 = [math.fsum(weights(Xd, lam, Xd[i], 13, 1, w)) / N for i in range(n)]
        f3 = [math.fsum(weights(Xd, lam, Xd[i], 3, 1, np.ones(n)) * weights(X, h, X[i], 1, 1, w)) / np.prod(h) / N
              for i in range(n)]
        for mode, f, kc, kd in ((1, f1, 2, 0), (2, f2, 0, 13), (3, f3, 1, 3)):
            out.append(("den_%d_%d" % (mode, fw), base + [
                "npf = J(%d, 1, 9)" % n,
                "_npregkernelden(npX, npXd, npf, nph, npl, npw, %d, %d, %d, %d)" % (kc, mode, fw, kd)],
                [("npf", f)]))
    i = 4  # 1-based observation
    hh = np.concatenate([h, lam])
    Dc = np.hstack([np.ones((n, 1)), X - X[i - 1]])
    Dd = Xd - Xd[i - 1]
    K1 = weights(X, h, X[i - 1], 8, 1, w)
    out.append(("cv1", base + ["npD = J(%d, 3, 9)" % n, "npK = J(%d, 1, 9)" % n,
                               "_npregcvsumhelp1(npX, nph, npw, 8, %d, npD, npK)" % i], [("npD", Dc), ("npK", K1)]))
    for name, wc in (("cv2", False), ("cv3", True)):
        Kc = weights(X, h, X[i - 1], 5, 1, w if wc else np.ones(n))
        Kd = weights(Xd, lam, Xd[i - 1], 13, 1, np.ones(n) if wc else w)
        out.append((name, base + [
            "nph2 = %s" % kmat([hh]), "npD = J(%d, 5, 9)" % n, "npKc = J(%d, 1, 9)" % n, "npKd = J(%d, 1, 9)" % n,
            "npK = J(%d, 1, 9)" % n,
            "_npregcvsumhelp%s(npX, npXd, nph2, npw, 5, 13, %d, npD, npKc, npKd, npK)" % (name[-1], i)],
            [("npD", np.hstack([Dc, Dd])), ("npKc", Kc), ("npKd", Kd), ("npK", Kc * Kd)]))
    dl = X - X[i - 1]
    G = np.hstack([np.ones((n, 1)), dl, dl ** 2, dl ** 3])
    Kg = weights(X, h, X[i - 1], 11, 1, w)
    out.append(("gd1", base + ["npG = J(%d, 7, 9)" % n, "npD = J(%d, 3, 9)" % n, "npK = J(%d, 1, 9)" % n,
                               "_npregcvsumgdhelp1(npG, npX, nph, npw, 11, %d, npD, npK)" % i],
                [("npG", G), ("npD", Dc), ("npK", Kg)]))
    Kc = weights(X, h, X[i - 1], 4, 1, w)
    Kd = weights(Xd, lam, Xd[i - 1], 3, 1, np.ones(n))
    out.append(("gd2", base + [
        "nph2 = %s" % kmat([hh]), "npG = J(%d, 7, 9)" % n, "npD = J(%d, 3, 9)" % n, "npKc = J(%d, 1, 9)" % n,
        "npKd = J(%d, 1, 9)" % n, "npK = J(%d, 1, 9)" % n,
        "_npregcvsumgdhelp2(npG, npX, npXd, nph2, npw, 4, 3, %d, npD, npKc, npKd, npK)" % i],
        [("npG", G), ("npD", Dc), ("npKc", Kc), ("npKd", Kd), ("npK", Kc * Kd)]))
    return out


def generate():
    lines = ["// Written by tests/ref/kavu_npreg_ref.py (numpy, scipy); do not edit.\n",
             "const NpCase np_ref_cases[] = {\n"]
    for name, stmts, expect in cases():
        lines.append('    {"%s",\n     {%s},\n     {%s}},\n' % (
            name, ",\n      ".join('"%s"' % s.replace("\\", "\\\\") for s in stmts),
            ",\n      ".join('{"%s", {%s}}' % (g, ", ".join(repr(float(x)) for x in np.ravel(v)))
                             for g, v in expect)))
    lines.append("};\n")
    return "".join(lines)


if __name__ == "__main__":
    sys.exit(keep(OUT, generate(), "numpy's and scipy's kernel weights"))
