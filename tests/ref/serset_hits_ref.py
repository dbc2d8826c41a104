#!/usr/bin/env python3
"""Reference answers of the serset hit tests (onpoints, onlines,
onpclines, inarea, inrarea, inpolyarea), computed from the documented
geometry: point boxes, the distance from a point to a segment (missing
when the foot of the perpendicular falls outside it), and crossings of a
ray toward smaller v through closed outlines built from runs of
observations. Writes tests/scripts/serset/serset_hits.values, a do-file
that builds each case's serset, asks the macro function and asserts the
answer. Run with --check to compare with the kept file."""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)
from _keep import keep  # noqa: E402

OUT = os.path.join(HERE, "..", "scripts", "serset", "serset_hits.values")
M = None  # missing


def tr(v, logged):
    if v is None:
        return None
    if logged:
        return math.log(v) if v > 0 else None
    return v


def seg_dist(a, b, p):
    (u1, v1), (u2, v2) = a, b
    if None in (u1, v1, u2, v2):
        return None
    du, dv = u2 - u1, v2 - v1
    L = du * du + dv * dv
    t = 0.0 if L == 0 else ((p[0] - u1) * du + (p[1] - v1) * dv) / L
    if t < 0 or t > 1:
        return None
    return math.hypot(u1 + t * du - p[0], v1 + t * dv - p[1])


def hit(a, b, p, tol):
    d = seg_dist(a, b, p)
    return d is not None and d < tol / 2


def col(cols, j):
    n = len(cols[0])
    return cols[j] if j < len(cols) else [None] * n


def onpoints(cols, ju, jv, pu, pv, w, h, lu, lv):
    pu, pv = tr(pu, lu), tr(pv, lv)
    for i, (u, v) in enumerate(zip(col(cols, ju), col(cols, jv))):
        u, v = tr(u, lu), tr(v, lv)
        if u is None or v is None or pu is None or pv is None:
            continue
        if pv - h / 2 <= v <= pv + h / 2 and pu - w / 2 <= u <= pu + w / 2:
            return str(i + 1)
    return "0"


def scale(u, aspect):
    return None if u is None else u * aspect


def onlines(cols, ju, jv, pu, pv, tol, aspect, bridge, lu, lv, connect):
    p = (scale(tr(pu, lu), aspect), tr(pv, lv))
    U = [scale(tr(u, lu), aspect) for u in col(cols, ju)]
    V = [tr(v, lv) for v in col(cols, jv)]
    if len(U) < 2:
        return "0"
    prev = (U[0], V[0])
    for cur in zip(U[1:], V[1:]):
        if connect == 1:
            segs = [(prev, cur)]
        elif connect == 2:
            segs = [(prev, (prev[0], cur[1])), ((prev[0], cur[1]), cur)]
        elif connect == 3:
            segs = [(prev, (cur[0], prev[1])), ((cur[0], prev[1]), cur)]
        else:
            segs = []
        if any(hit(a, b, p, tol) for a, b in segs):
            return "1"
        if not (bridge and (cur[0] is None or cur[1] is None)):
            prev = cur
    return "0"


def onpclines(cols, ju1, jv1, ju2, jv2, pu, pv, tol, aspect, lu, lv):
    p = (scale(tr(pu, lu), aspect), tr(pv, lv))
    for i in range(len(cols[0])):
        a = (scale(tr(col(cols, ju1)[i], lu), aspect), tr(col(cols, jv1)[i], lv))
        b = (scale(tr(col(cols, ju2)[i], lu), aspect), tr(col(cols, jv2)[i], lv))
        if hit(a, b, p, tol):
            return str(i + 1)
    return "0"


def crosses(a, b, p):
    (ua, va), (ub, vb) = a, b
    if not (min(ua, ub) < p[0] < max(ua, ub)):
        return False
    return p[1] > va + (vb - va) * (p[0] - ua) / (ub - ua)


def outline_edges(kind, pts, base):
    """pts: list of (curve 1 point, curve 2 point) of one run."""
    edges = []
    for k in range(1, len(pts)):
        edges.append((pts[k - 1][0], pts[k][0]))
        if kind != "inarea":
            edges.append((pts[k - 1][1], pts[k][1]))
    first, last = pts[0], pts[-1]
    if kind == "inarea":
        if base is None:
            edges.append((last[0], first[0]))
        else:
            edges.append((last[0], (base, last[0][1])))
            edges.append(((base, first[0][1]), first[0]))
    else:
        edges.append((last[0], last[1]))
        edges.append((first[0], first[1]))
    return edges


def area(kind, obs, base, bridge, p):
    runs, run = [], []
    for o in obs:
        if o is None:
            if not bridge and run:
                runs.append(run)
                run = []
            continue
        run.append(o)
    if run:
        runs.append(run)
    first_ok = next((i for i, o in enumerate(obs) if o is not None), None)
    if first_ok is None or first_ok == len(obs) - 1:
        return "0"
    for r in runs:
        if sum(crosses(a, b, p) for a, b in outline_edges(kind, r, base)) % 2 == 1:
            return "1"
    return "0"


def area_obs(points):
    return [None if any(c is None for pt in o for c in pt) else o for o in points]


def inarea(cols, ju, jv, pu, pv, base, bridge, lu, lv):
    pts = [((tr(u, lu), tr(v, lv)), (0, 0)) for u, v in zip(col(cols, ju), col(cols, jv))]
    return area("inarea", area_obs(pts), base, bridge, (tr(pu, lu), tr(pv, lv)))


def inrarea(cols, ju1, ju2, jv, pu, pv, bridge, lu, lv):
    pts = [((tr(a, lu), tr(v, lv)), (tr(b, lu), tr(v, lv)))
           for a, b, v in zip(col(cols, ju1), col(cols, ju2), col(cols, jv))]
    return area("inrarea", area_obs(pts), None, bridge, (tr(pu, lu), tr(pv, lv)))


def inpolyarea(cols, ju1, jv1, ju2, jv2, pu, pv, bridge, lu, lv):
    pts = [((tr(a, lu), tr(b, lv)), (tr(c, lu), tr(d, lv)))
           for a, b, c, d in zip(col(cols, ju1), col(cols, jv1), col(cols, ju2), col(cols, jv2))]
    return area("inpolyarea", area_obs(pts), None, bridge, (tr(pu, lu), tr(pv, lv)))


FUNCS = {f.__name__: f for f in (onpoints, onlines, onpclines, inarea, inrarea, inpolyarea)}

# (data columns, keyword, arguments)
SEG = [[3, 4], [0, 1]]
LINE10 = [[0, 10], [0, 0]]
STAIR = [[0, 2], [0, 2]]
GAP = [[0, M, 2], [0, M, 2]]
VERT = [[0, 0], [0, 10]]
BUMP = [[1, 2, 1], [0, 1, 2]]
HOLE = [[1, 1, M, 1, 1], [0, 1, M, 3, 4]]
RANGE = [[2, 3, 2], [0, 0, 0], [0, 1, 2]]
POLY = [[0, 1, 2], [0, 0, 0], [0, 1, 2], [2, 2, 2]]
PCL = [[0, 5], [0, 5], [1, 6], [1, 6]]
LOGP = [[1, 10, 100], [1, 10, 100]]
NEG = [[-3, -1, -1], [-5, -1, 2]]
CASES = [
    ([[1, 1.1], [0, 0]], "onpoints", (0, 1, 1, 0, 0.2, 0.2, 0, 0)),
    ([[1, 1.1], [0, 0]], "onpoints", (0, 1, 1.2, 0, 0.2, 0.2, 0, 0)),
    ([[5, 1.1], [0, 0]], "onpoints", (0, 1, 1, 0, 0.2, 0.2, 0, 0)),
    (LOGP, "onpoints", (0, 1, 10, 10, 0.1, 0.1, 1, 1)),
    (SEG, "onlines", (0, 1, 3.5, 0.5, 0.001, 1, 0, 0, 0, 1)),
    (LINE10, "onlines", (0, 1, 10.05, 0, 1, 1, 0, 0, 0, 1)),
    (LINE10, "onlines", (0, 1, 5, 0.3, 1, 1, 0, 0, 0, 1)),
    (LINE10, "onlines", (0, 1, 5, 0.6, 1, 1, 0, 0, 0, 1)),
    (STAIR, "onlines", (0, 1, 0, 1, 0.1, 1, 0, 0, 0, 2)),
    (STAIR, "onlines", (0, 1, 1, 2, 0.1, 1, 0, 0, 0, 2)),
    (STAIR, "onlines", (0, 1, 1, 1, 0.1, 1, 0, 0, 0, 2)),
    (STAIR, "onlines", (0, 1, 1, 0, 0.1, 1, 0, 0, 0, 3)),
    (STAIR, "onlines", (0, 1, 2, 1, 0.1, 1, 0, 0, 0, 3)),
    (STAIR, "onlines", (0, 1, 1, 1, 0.1, 1, 0, 0, 0, 4)),
    (GAP, "onlines", (0, 1, 1, 1, 0.1, 1, 0, 0, 0, 1)),
    (GAP, "onlines", (0, 1, 1, 1, 0.1, 1, 1, 0, 0, 1)),
    (VERT, "onlines", (0, 1, 0.04, 5, 0.2, 2, 0, 0, 0, 1)),
    (VERT, "onlines", (0, 1, 0.06, 5, 0.2, 2, 0, 0, 0, 1)),
    (PCL, "onpclines", (0, 1, 2, 3, 5.5, 5.5, 0.1, 1, 0, 0)),
    (PCL, "onpclines", (0, 1, 2, 3, 0.5, 0.6, 0.1, 1, 0, 0)),
    (PCL, "onpclines", (0, 1, 2, 3, 3, 3, 0.1, 1, 0, 0)),
    (BUMP, "inarea", (0, 1, 0.5, 0.5, 0, 0, 0, 0)),
    (BUMP, "inarea", (0, 1, 1.5, 1, 0, 0, 0, 0)),
    (BUMP, "inarea", (0, 1, 2.5, 1, 0, 0, 0, 0)),
    (BUMP, "inarea", (0, 1, 1.5, 1, M, 0, 0, 0)),
    (BUMP, "inarea", (0, 1, 0.5, 1, M, 0, 0, 0)),
    (HOLE, "inarea", (0, 1, 0.5, 2.5, 0, 0, 0, 0)),
    (HOLE, "inarea", (0, 1, 0.5, 2.5, 0, 1, 0, 0)),
    (RANGE, "inrarea", (0, 1, 2, 1, 1, 0, 0, 0)),
    (RANGE, "inrarea", (0, 1, 2, 2.4, 0.5, 0, 0, 0)),
    (RANGE, "inrarea", (0, 1, 2, 2.6, 0.5, 0, 0, 0)),
    (RANGE, "inrarea", (0, 1, 2, 1, 2.1, 0, 0, 0)),
    (POLY, "inpolyarea", (0, 1, 2, 3, 0.5, 1, 0, 0, 0)),
    (POLY, "inpolyarea", (0, 1, 2, 3, 0.5, 2.5, 0, 0, 0)),
    ([[1], [1]], "inarea", (0, 1, 0.5, 1, 0, 0, 0, 0)),
    ([[1], [1], [1]], "inrarea", (0, 1, 2, 0.5, 1, 0, 0, 0)),
    ([[1], [1], [1], [1]], "inpolyarea", (0, 1, 2, 3, 0.5, 1, 0, 0, 0)),
    (SEG, "onpoints", (2, 1, 3, 0, 1, 1, 0, 0)),
    (NEG, "onpoints", (0, 1, -3, -5, 0.2, 0.2, 0, 0)),
    (NEG, "onpoints", (0, 1, -1.05, 2, 0.2, 0.2, 0, 0)),
    (NEG, "onlines", (0, 1, -2, -3, 0.2, 1, 0, 0, 0, 1)),
    (NEG, "onlines", (0, 1, -2, -2.5, 0.2, 1, 0, 0, 0, 1)),
    (NEG, "inarea", (0, 1, -2.5, -2, -4, 0, 0, 0)),
    (NEG, "inarea", (0, 1, -1.5, 1, -4, 0, 0, 0)),
    (NEG, "inarea", (0, 1, -0.5, 1, -4, 0, 0, 0)),
    ([[0, 1], [0, 0]], "onpoints", (0, 1, 1e-05, 0, 0.1, 0.1, 0, 0)),
    (GAP, "onlines", (0, 1, 1, 1, 0.1, 1, -1, 0, 0, 1)),
    (STAIR, "onlines", (0, 1, 1, 1, 0.1, 1, 0, 0, 0, -1)),
    (SEG, "onlines", (0, 1, 3.5, 0.5, 0.2, 1, 0, 0, 0, -2)),
]


def num(x):
    return "." if x is None else repr(float(x)) if isinstance(x, float) else str(x)


def generate():
    out = ["* Generated by tests/ref/serset_hits_ref.py; do not edit.\n"]
    for k, (cols, kw, args) in enumerate(CASES, 1):
        names = " ".join("c%d" % j for j in range(len(cols)))
        out.append("drop _all\n")
        out.append("quietly set obs %d\n" % len(cols[0]))
        for j, c in enumerate(cols):
            out.append("quietly gen double c%d = .\n" % j)
            for i, v in enumerate(c):
                if v is not None:
                    out.append("quietly replace c%d = %s in %d\n" % (j, num(v), i + 1))
        out.append("quietly serset create %s, omitnothing\n" % names)
        want = FUNCS[kw](cols, *args)
        words = " ".join(num(a) for a in args)
        out.append("local got : serset %s %s\n" % (kw, words))
        out.append('display "%d. %s %s: `got\'"\n' % (k, kw, words))
        out.append('assert "`got\'" == "%s"\n' % want)
    return "".join(out)


def main():
    return keep(OUT, generate(), "the reference geometry")


if __name__ == "__main__":
    sys.exit(main())
