#!/usr/bin/python3
# Accuracy of the matrix functions against numpy: random, near-singular and
# Hilbert(8) inputs are written to korva exactly (as %21x literals), korva
# prints inv(), invsym(), cholesky(), det(), products and corr() in %21x,
# and each result must agree with numpy's within a tolerance scaled by the
# input's condition number.  Usage: matrix_accuracy.py KORVA
import subprocess
import sys

import numpy as np

from hexfmt import emit, literal, values as korva_values

EPS = np.finfo(float).eps

rng = np.random.default_rng(20240523)
n = 8
cases = {
    "random": rng.standard_normal((n, n)),
    "nearsing": None,
    "hilbert": np.array([[1.0 / (i + j + 1) for j in range(n)] for i in range(n)]),
}
m = rng.standard_normal((n, n))
m[-1] = m[0] + 1e-9 * rng.standard_normal(n)
cases["nearsing"] = m
B = rng.standard_normal((n, 5))

lines = [literal("B", B)]
plan = []
for name, a in cases.items():
    spd = a @ a.T + (np.eye(n) if name == "random" else 1e-4 * np.eye(n))
    if name == "hilbert":
        spd = a
    lines += [literal("A", a), literal("S", spd)]
    for op, expr, shape in [("inv", "inv(A)", (n, n)), ("invsym", "invsym(S)", (n, n)),
                            ("cholesky", "cholesky(S)", (n, n)), ("product", "A*B", (n, 5)),
                            ("corr", "corr(S)", (n, n))]:
        lines.append("matrix R = %s" % expr)
        lines += emit("R", *shape)
        plan.append((name, op, a, spd, shape))
    lines.append("display %21x det(A)")
    plan.append((name, "det", a, spd, (1, 1)))
lines.append("exit")

out = subprocess.run([sys.argv[1], "-q"], input="\n".join(lines) + "\n", capture_output=True, text=True).stdout
values = korva_values(out)

fail = 0
pos = 0
for name, op, a, spd, shape in plan:
    k = shape[0] * shape[1]
    got = np.array(values[pos:pos + k]).reshape(shape)
    pos += k
    if op == "inv":
        want, cond = np.linalg.inv(a), np.linalg.cond(a)
    elif op == "invsym":
        want, cond = np.linalg.inv(spd), np.linalg.cond(spd)
    elif op == "cholesky":
        want, cond = np.linalg.cholesky(spd), np.sqrt(np.linalg.cond(spd))
    elif op == "product":
        want, cond = a @ B, 1.0
    elif op == "corr":
        d = np.sqrt(np.diag(spd))
        want, cond = spd / np.outer(d, d), 1.0
    else:
        want, cond = np.array([[np.linalg.det(a)]]), np.linalg.cond(a)
    err = np.linalg.norm(got - want) / max(np.linalg.norm(want), 1e-300)
    tol = 50 * n * EPS * cond
    ok = err <= tol
    print("%-9s %-9s rel. error %.3g (tolerance %.3g) %s" % (name, op, err, tol, "ok" if ok else "FAILED"))
    fail += not ok
if pos != len(values):
    print("expected %d values, read %d" % (pos, len(values)))
    fail += 1
sys.exit(1 if fail else 0)
