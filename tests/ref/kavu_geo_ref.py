#!/usr/bin/python3
"""Reference values of Kavu's plane geometry for
tests/unit/kavu/builtins/geo/kbi_geo_test.cpp, computed by numpy from the shapes
themselves (linear systems, rays scaled to the box or ellipse, the roots of
the segment's quadratic in its parameter, offset lines through their
normals): each built-in case is the Kavu call and the expected row; each
triangle case is the triangle, distance, flag and the three new vertices.

    kavu_geo_ref.py            rewrite the kept values
    kavu_geo_ref.py --check    exit 1 when the kept values differ
"""
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)
from _keep import keep  # noqa: E402

OUT = os.path.join(HERE, "..", "unit", "kavu", "builtins", "geo", "kbi_geo_ref.inc")


def pt(p):
    return "(%r, %r)" % (float(p[0]), float(p[1]))


def row(vals):
    return "{" + ", ".join(repr(float(v)) for v in vals) + "}"


def line_intersect(p1, p2, p3, p4):
    p1, p2, p3, p4 = map(np.asarray, (p1, p2, p3, p4))
    A = np.array([p2 - p1, -(p4 - p3)]).T
    s, _ = np.linalg.solve(A, p3 - p1)
    X = p1 + s * (p2 - p1)
    u, v = p1 - X, p3 - X
    ang = np.arctan2(u[0] * v[1] - u[1] * v[0], u @ v)
    return [X[0], X[1], ang]


def centre_axes(c1, c2):
    c1, c2 = np.asarray(c1), np.asarray(c2)
    return (c1 + c2) / 2, np.abs(c2 - c1) / 2


def box_ray(c1, c2, d):
    c, h = centre_axes(c1, c2)
    d = np.asarray(d, dtype=float)
    ts = [h[k] / abs(d[k]) for k in range(2) if d[k] != 0]
    X = c + min(ts) * d
    return [X[0], X[1], np.degrees(np.arctan2(d[1], d[0])) % 360]


def ellipse_ray(c1, c2, d):
    c, h = centre_axes(c1, c2)
    d = np.asarray(d, dtype=float)
    t = 1 / np.sqrt((d[0] / h[0]) ** 2 + (d[1] / h[1]) ** 2)
    X = c + t * d
    return [X[0], X[1], np.degrees(np.arctan2(d[1], d[0])) % 360]


def ellipse_segment(c1, c2, p1, p2):
    c, h = centre_axes(c1, c2)
    p1, p2 = np.asarray(p1, dtype=float), np.asarray(p2, dtype=float)
    q, d = (p1 - c) / h, (p2 - p1) / h
    ts = sorted(np.roots([d @ d, 2 * (q @ d), q @ q - 1]).real)
    on = [t for t in ts if 0 <= t <= 1]
    off = [t for t in ts if not 0 <= t <= 1]
    pts = [p1 + t * (p2 - p1) for t in on + off]
    return [len(on), pts[0][0], pts[0][1], pts[1][0], pts[1][1]]


def nearpt(p, a, b):
    p, a, b = map(np.asarray, (p, a, b))
    d = b - a
    return [min(1.0, max(0.0, (p - a) @ d / (d @ d)))]


def offset_triangle(P, dist, outward):
    P = np.asarray(P, dtype=float)
    lines = []  # (normal n, offset c) of each moved side n . x = c
    for i, j, k in ((1, 2, 0), (0, 2, 1), (0, 1, 2)):
        e = P[j] - P[i]
        n = np.array([-e[1], e[0]]) / np.hypot(*e)
        if n @ (P[k] - P[i]) < 0:
            n = -n  # towards the opposite vertex
        s = -dist if outward else dist
        lines.append((n, n @ P[i] + s))
    (n23, c23), (n13, c13), (n12, c12) = lines

    def meet(a, b):
        return np.linalg.solve(np.array([a[0], b[0]]), np.array([a[1], b[1]]))

    return np.concatenate([meet(lines[1], lines[2]), meet(lines[0], lines[2]), meet(lines[1], lines[0])])


def generate():
    out = ["// Written by tests/ref/kavu_geo_ref.py (numpy); do not edit.\n"]
    calls = []
    for p in [((0.5, -1.25), (3.0, 2.0), (-2.0, 1.5), (4.0, -0.75)), ((1, 1), (2, 7), (-3, 0), (5, 0.5))]:
        calls.append(("_geo_line_intersect(%s, %s, %s, %s)" % tuple(map(pt, p)), line_intersect(*p)))
    for c1, c2, p in [((-1.5, 0.25), (3.5, 2.75), (9.0, 4.0)), ((4, 2), (0, 0), (-3, 1.5)),
                      ((0, 0), (4, 2), (1.0, 7.0)), ((0, 0), (4, 2), (3.0, -4.0))]:
        c = centre_axes(c1, c2)[0]
        call = "(%s, %s, %s)" % (pt(c1), pt(c2), pt(p))
        calls.append(("_geo_boxline_intersect" + call, box_ray(c1, c2, np.asarray(p) - c)))
        calls.append(("_geo_ellipseline_intersect" + call, ellipse_ray(c1, c2, np.asarray(p) - c)))
    for c1, c2, g in [((-1.5, 0.25), (3.5, 2.75), 33.0), ((0, 0), (4, 2), 200.0), ((0, 0), (6, 2), -45.0)]:
        d = (np.cos(np.radians(g)), np.sin(np.radians(g)))
        call = "(%s, %s, %r)" % (pt(c1), pt(c2), g)
        calls.append(("_geo_boxangle_intersect" + call, box_ray(c1, c2, d)))
        calls.append(("_geo_ellipseangle_intersect" + call, ellipse_ray(c1, c2, d)))
    for c1, c2, p1, p2 in [((-2, -1), (4, 3), (-3, 0.5), (6, 2.5)), ((-2, -1), (4, 3), (1, 1), (6, -0.5)),
                           ((0, 0), (2, 4), (-1, -2), (3, 5))]:
        calls.append(("_geo_ellipseline_intersect2(%s, %s, %s, %s)" % tuple(map(pt, (c1, c2, p1, p2))),
                      ellipse_segment(c1, c2, p1, p2)))
    for p, a, b in [((2, 3), (-1, 0.5), (7, 2)), ((-4, 1), (0, 0), (3, 4)), ((1.5, 0.25), (0, 2), (3, -1))]:
        calls.append(("_geo_lineprop_nearpt(%s, %s, %s)" % tuple(map(pt, (p, a, b))), nearpt(p, a, b)))
    out.append("const GeoCall geo_ref_calls[] = {\n")
    for call, vals in calls:
        out.append('    {"%s", %d, %s},\n' % (call, len(vals), row(vals)))
    out.append("};\n")
    out.append("const GeoTriangle geo_ref_triangles[] = {\n")
    for P, dist, flag in [(((0, 0), (5, 1), (2, 4)), 0.5, 0), (((0, 0), (5, 1), (2, 4)), 0.5, 1),
                          (((1, 1), (6, 1), (3, 5)), 0.25, 0), (((-1, 2), (3, -2), (4, 3)), 1.0, 1)]:
        V = offset_triangle(P, dist, flag)
        out.append("    {%s, %r, %d, %s},\n" % (row(np.ravel(P)), dist, flag, row(V)))
    out.append("};\n")
    return "".join(out)


if __name__ == "__main__":
    sys.exit(keep(OUT, generate(), "numpy's geometry"))
