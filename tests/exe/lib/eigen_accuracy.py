#!/usr/bin/python3
# Accuracy of matrix symeigen, matrix svd, matrix eigenvalues and matrix
# dissimilarity against numpy and scipy: inputs are written to korva exactly
# (as %21x literals), korva prints its results in %21x, and each result must
# agree with the reference within a tolerance the algorithm meets.
#   symeigen: the values (descending) against numpy.linalg.eigh, the residual
#             A X - X diag(v) and the orthogonality of X;
#   svd:      the sorted values against numpy.linalg.svd, the reconstruction
#             U diag(w) V' and the orthogonality of U and V;
#   eigenvalues: as a set against numpy.linalg.eigvals;
#   dissimilarity: against scipy.spatial.distance.pdist (euclidean,
#             cityblock, chebyshev, minkowski, sqeuclidean, canberra,
#             correlation, cosine and the boolean measures), between
#             observations and between variables.
# Usage: eigen_accuracy.py KORVA
import subprocess
import sys

import numpy as np
from scipy.spatial.distance import pdist, squareform

from hexfmt import emit, hexlit, literal, values as korva_values

EPS = np.finfo(float).eps


rng = np.random.default_rng(20240611)
lines = ["set matsize 100"]
plan = []   # (kind, data, shape of what korva prints)

# Symmetric matrices: random, with a cluster of close eigenvalues, Hilbert.
n = 9
q, _ = np.linalg.qr(rng.standard_normal((n, n)))
close = q @ np.diag([5, 1 + 1e-9, 1, 1 - 1e-9, 0.5, -2, -2 - 1e-12, 3, 0]) @ q.T
sym = {
    "random": (lambda g: (g + g.T) / 2)(rng.standard_normal((n, n))),
    "close": (close + close.T) / 2,
    "hilbert": np.array([[1.0 / (i + j + 1) for j in range(n)] for i in range(n)]),
}
for name, a in sym.items():
    lines += [literal("A", a), "matrix symeigen X v = A"]
    lines += emit("v", 1, n) + emit("X", n, n)
    plan.append(("symeigen", name, a, [(1, n), (n, n)]))

# General matrices for the SVD: random tall, rank deficient, square.
svd = {
    "tall": rng.standard_normal((12, 7)),
    "rank3": rng.standard_normal((10, 3)) @ rng.standard_normal((3, 6)),
    "square": rng.standard_normal((8, 8)) * np.logspace(0, 6, 8),
}
for name, a in svd.items():
    m, k = a.shape
    lines += [literal("A", a), "matrix svd U w V = A"]
    lines += emit("w", 1, k) + emit("U", m, k) + emit("V", k, k)
    plan.append(("svd", name, a, [(1, k), (m, k), (k, k)]))

# General square matrices for the eigenvalues.
rot = np.array([[0.0, -1, 0], [1, 0, 0], [0, 0, 2]])
gen = {"random": rng.standard_normal((7, 7)), "rotation": rot,
       "defective": np.array([[2.0, 1, 0], [0, 2, 1], [0, 0, 2]]) + 1e-3 * rng.standard_normal((3, 3))}
for name, a in gen.items():
    k = a.shape[0]
    lines += [literal("A", a), "matrix eigenvalues re im = A"]
    lines += emit("re", 1, k) + emit("im", 1, k)
    plan.append(("eigvals", name, a, [(1, k), (1, k)]))

# Data for the dissimilarities: 25 observations of 5 continuous variables,
# and 20 observations of 6 binary ones.
cont = rng.standard_normal((25, 5)) * [1, 10, 0.1, 3, 1] + [0, 5, 0, -2, 1]
binr = (rng.random((20, 6)) < 0.45).astype(float)
binr[3] = binr[7]          # a pair that agrees everywhere
binr[11, :] = 1            # one item that is 1 everywhere
for data, prefix in ((cont, "c"), (binr, "b")):
    rows, cols = data.shape
    lines.append("set obs %d" % max(rows, 25))
    for j in range(cols):
        lines.append("generate double %s%d = ." % (prefix, j + 1))
        for i in range(rows):
            lines.append("replace %s%d = %s in %d" % (prefix, j + 1, hexlit(data[i, j]), i + 1))

cont_measures = [("L2", "euclidean", {}), ("L1", "cityblock", {}), ("Linfinity", "chebyshev", {}),
                 ("L(3)", "minkowski", {"p": 3}), ("Lpower(3)", "lpower3", {}),
                 ("L2squared", "sqeuclidean", {}), ("Canberra", "canberra", {}),
                 ("correlation", "correlation", {}), ("angular", "cosine", {})]
# The boolean measures as scipy defines their dissimilarities.
bin_measures = [("Jaccard", "jaccard"), ("Dice", "dice"), ("Rogers", "rogerstanimoto"),
                ("Russell", "russellrao"), ("antiDice", "sokalsneath"), ("matching", "hamming"),
                ("Yule", "yule")]
for mode, opt in (("obs", ""), ("var", " variables")):
    for word, metric, kw in cont_measures:
        items = 25 if mode == "obs" else 5
        lines.append("matrix dissimilarity D = c1-c5 in 1/25, %s%s" % (word, opt))
        lines += emit("D", items, items)
        plan.append(("pdist", (metric, kw, mode), cont, [(items, items)]))
    for word, metric in bin_measures:
        items = 20 if mode == "obs" else 6
        lines.append("matrix dissimilarity D = b1-b6 in 1/20, %s%s" % (word, opt))
        lines += emit("D", items, items)
        plan.append(("pdist", (metric, {}, mode), binr, [(items, items)]))
lines.append("exit, clear")

out = subprocess.run([sys.argv[1], "-q"], input="\n".join(lines) + "\n", capture_output=True, text=True).stdout
values = korva_values(out)

fail = 0
pos = 0


def take(shape):
    global pos
    k = shape[0] * shape[1]
    got = np.array(values[pos:pos + k]).reshape(shape)
    pos += k
    return got


def report(what, err, tol):
    global fail
    ok = err <= tol
    print("%-40s error %.3g (tolerance %.3g) %s" % (what, err, tol, "ok" if ok else "FAILED"))
    fail += not ok


for kind, name, a, shapes in plan:
    got = [take(s) for s in shapes]
    if kind == "symeigen":
        v, X = got[0][0], got[1]
        want = np.linalg.eigh(a)[0][::-1]
        scale = np.linalg.norm(a, 2)
        report("symeigen %s values" % name, np.max(np.abs(v - want)) / scale, 20 * n * EPS)
        report("symeigen %s residual" % name, np.linalg.norm(a @ X - X * v) / scale, 20 * n * EPS)
        report("symeigen %s orthogonality" % name, np.linalg.norm(X.T @ X - np.eye(n)), 20 * n * EPS)
        report("symeigen %s descending" % name, float(np.any(np.diff(v) > 0)), 0)
        report("symeigen %s column sums" % name, float(np.any(X.sum(axis=0) < -1e-12)), 0)
    elif kind == "svd":
        w, U, V = got[0][0], got[1], got[2]
        m, k = a.shape
        want = np.linalg.svd(a, compute_uv=False)
        scale = want[0]
        report("svd %s values" % name, np.max(np.abs(np.sort(w)[::-1] - want)) / scale, 20 * m * EPS)
        report("svd %s reconstruction" % name, np.linalg.norm(U * w @ V.T - a) / scale, 20 * m * EPS)
        report("svd %s orthogonality of U" % name, np.linalg.norm(U.T @ U - np.eye(k)), 20 * m * EPS)
        report("svd %s orthogonality of V" % name, np.linalg.norm(V.T @ V - np.eye(k)), 20 * m * EPS)
        report("svd %s non-negative" % name, float(np.any(w < 0)), 0)
    elif kind == "eigvals":
        ours = got[0][0] + 1j * got[1][0]
        want = list(np.linalg.eigvals(a))
        err = 0.0
        for z in ours:    # match each value to the nearest reference value
            d = [abs(z - r) for r in want]
            k = int(np.argmin(d))
            err = max(err, d[k])
            want.pop(k)
        tol = 1e-6 if name == "defective" else 100 * a.shape[0] * EPS * np.linalg.norm(a, 2)
        report("eigenvalues %s as a set" % name, err, tol)
    else:
        metric, kw, mode = name
        data = a if mode == "obs" else a.T
        if metric == "lpower3":
            want = squareform(pdist(data, "minkowski", p=3) ** 3)
        else:
            want = squareform(pdist(data, metric, **kw))
        D = got[0]
        similarity = {"correlation", "cosine", "jaccard", "dice", "rogerstanimoto", "russellrao",
                      "sokalsneath", "hamming", "yule"}
        if metric in similarity:
            D = 1 - D
            np.fill_diagonal(D, 0)
            if metric in ("russellrao", "yule"):
                np.fill_diagonal(want, 0)
        np.fill_diagonal(D, 0)
        # For a constant item scipy's yule is 0/0, which it makes 0; the
        # measure's own tests decide there, so such pairs are not compared.
        defined = ~np.isnan(want)
        if metric == "yule":
            constant = np.all(data == data[:, :1], axis=1)
            defined &= ~(constant[:, None] | constant[None, :])
        err = np.max(np.abs(D - want)[defined] / np.maximum(np.abs(want[defined]), 1))
        report("dissimilarity %s (%s)" % (metric, mode), err, 1e-13)
if pos != len(values):
    print("expected %d values, read %d" % (pos, len(values)))
    fail += 1
sys.exit(1 if fail else 0)
