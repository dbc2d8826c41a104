#!/usr/bin/python3
"""Reference values of Kavu's contrastmat() for
tests/unit/kavu/builtins/contrast/kbi_contrast_test.cpp, computed by numpy from what each
contrast means: differences of indicator rows for "a", "ar" and "r", level
indicators minus (weighted) means for "g", "h" and "j", and for "p" and "q"
the polynomials orthonormal under the weights w/sum(w) over the points, taken
from a QR factorisation of the weighted Vandermonde matrix (positive leading
coefficients), each row p_d(c) divided by N_c = sum over d of p_d(c)^2.
Skipped (omitted) levels take no part and keep zero columns and rows.

    kavu_contrast_ref.py            rewrite the kept values
    kavu_contrast_ref.py --check    exit 1 when the kept values differ
"""
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)
from _keep import keep  # noqa: E402

OUT = os.path.join(HERE, "..", "unit", "kavu", "builtins", "contrast", "kbi_contrast_ref.inc")


def poly(k, values, weights, skip):
    at = [i for i in range(k) if not skip[i]]
    m = len(at)
    out = np.zeros((k - 1, k))
    x = np.array([values[i] if values is not None else c + 1 for c, i in enumerate(at)], dtype=float)
    w = np.array([weights[i] if weights is not None else 1.0 for i in at])
    w = w / w.sum()
    V = np.vander(x, m, increasing=True)
    Q, R = np.linalg.qr(np.sqrt(w)[:, None] * V)
    P = Q / np.sqrt(w)[:, None] * np.sign(np.diag(R))
    N = (P ** 2).sum(axis=1)
    deg, r = 1, 0
    for t in range(k - 1):
        if deg >= m:
            break
        if skip[t]:
            continue
        out[r, at] = P[:, deg] / N
        r, deg = r + 1, deg + 1
    return out


def means(k, weights, skip, side, base=0):
    w = np.array(weights if weights is not None else [1.0] * k, dtype=float)
    rows = []
    for i in range(k):
        if side == "g" and i == base:
            continue
        if side == "h" and i == k - 1 or side == "j" and i == 0:
            continue
        row = np.zeros(k)
        if side == "g":
            group = [l for l in range(k) if not skip[l]]
        elif side == "h":
            group = [l for l in range(i + 1, k) if not skip[l]]
        else:
            group = [l for l in range(i) if not skip[l]]
        if not skip[i] and group and not (side == "g" and len(group) < 2):
            mean = np.zeros(k)
            mean[group] = w[group] / w[group].sum()
            e = np.zeros(k)
            e[i] = 1
            row = e - mean if side == "g" else e - mean
        rows.append(row)
    return np.array(rows)


def neighbours(k, skip, nxt):
    rows = []
    for i in (range(k - 1) if nxt else range(1, k)):
        row = np.zeros(k)
        others = [l for l in (range(i + 1, k) if nxt else range(i - 1, -1, -1)) if not skip[l]]
        if not skip[i] and others:
            row[i] = 1 if nxt else 1
            row[others[0]] = -1
        rows.append(row)
    return np.array(rows)


def against_base(k, base, skip):
    rows = []
    for i in range(k):
        if i == base:
            continue
        row = np.zeros(k)
        if not skip[i] and not skip[base]:
            row[i], row[base] = 1, -1
        rows.append(row)
    return np.array(rows)


def kv(v):
    return "(" + ", ".join(repr(float(x)) for x in v) + ")"


def cases():
    out = []

    def add(op, k, values=None, weights=None, base=None, skip=None, expect=None):
        args = [repr(op), str(k)]
        extra = [kv(values) if values is not None else ".", kv(weights) if weights is not None else ".",
                 str(base) if base is not None else ".", kv(skip) if skip is not None else None]
        while extra and extra[-1] in (None, "."):
            extra.pop()
        call = "contrastmat(%s)" % ", ".join(['"%s"' % op, str(k)] + [e for e in extra])
        out.append((call, expect))

    none = [0] * 6
    for k in (3, 4, 5):
        add("q", k, expect=poly(k, None, None, none))
        add("p", k, values=[1, 2, 4, 8, 9][:k], expect=poly(k, [1, 2, 4, 8, 9][:k], None, none))
        add("q", k, weights=[1, 2, 1, 3, 2][:k], expect=poly(k, None, [1, 2, 1, 3, 2][:k], none))
    add("pw", 4, values=[-3, 0, 5, 6], weights=[2, 1, 1, 4], expect=poly(4, [-3, 0, 5, 6], [2, 1, 1, 4], none))
    sk = [0, 1, 0, 0]
    add("q", 4, skip=[0, 1, 0, 0], expect=poly(4, None, None, sk))
    add("p", 5, values=[10, 20, 35, 40, 70], skip=[0, 0, 3, 0, 0],
        expect=poly(5, [10, 20, 35, 40, 70], None, [0, 0, 1, 0, 0]))
    add("g", 4, weights=[1, 2, 3, 4], base=3, expect=means(4, [1, 2, 3, 4], none, "g", 2))
    add("g", 5, weights=[1, 2, 3, 4, 5], skip=[0, 0, 1, 0, 0],
        expect=means(5, [1, 2, 3, 4, 5], [0, 0, 1, 0, 0], "g", 0))
    add("h", 5, weights=[2, 1, 4, 1, 3], skip=[0, 0, 0, 1, 0],
        expect=means(5, [2, 1, 4, 1, 3], [0, 0, 0, 1, 0], "h"))
    add("jw", 5, weights=[2, 1, 4, 1, 3], skip=[1, 0, 0, 0, 0],
        expect=means(5, [2, 1, 4, 1, 3], [1, 0, 0, 0, 0], "j"))
    add("h", 4, expect=means(4, None, none, "h"))
    add("j", 4, expect=means(4, None, none, "j"))
    add("a", 5, skip=[0, 0, 1, 1, 0], expect=neighbours(5, [0, 0, 1, 1, 0], True))
    add("ar", 5, skip=[1, 0, 0, 1, 0], expect=neighbours(5, [1, 0, 0, 1, 0], False))
    add("r", 4, base=3, skip=[0, 7, 0, 0], expect=against_base(4, 2, [0, 1, 0, 0]))
    return out


def generate():
    lines = ["// Written by tests/ref/kavu_contrast_ref.py (numpy); do not edit.\n",
             "const CmCase cm_ref_cases[] = {\n"]
    for call, e in cases():
        lines.append('    {"%s", %d, %d, {%s}},\n' % (call.replace('"', '\\"'), e.shape[0], e.shape[1],
                                                  ", ".join(repr(float(x) + 0.0) for x in e.ravel())))
    lines.append("};\n")
    return "".join(lines)


if __name__ == "__main__":
    sys.exit(keep(OUT, generate(), "numpy's contrast matrices"))
