#!/usr/bin/python3
"""Reference values of Kavu's complex scalar functions for
tests/unit/kavu/vm/kv_complex_test.cpp, computed by mpmath at 50 digits.
Each row is a function name, the operands and the result's two parts.

    kavu_complex_ref.py            rewrite the kept values
    kavu_complex_ref.py --check    exit 1 when the kept values differ
"""
import os
import sys

import mpmath

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)
from _keep import keep  # noqa: E402

OUT = os.path.join(HERE, "..", "unit", "kavu", "vm", "kv_complex_ref.inc")
mpmath.mp.dps = 50

ONE = [
    ("exp", (1, 2)), ("exp", (-1, 0.5)), ("exp", (3, -7.25)),
    ("log", (3, 4)), ("log", (-2, -3)), ("log", (0.001, 1e5)),
    ("sqrt", (3, 4)), ("sqrt", (1, -2)), ("sqrt", (-2.5, 0.25)),
    ("sin", (0.5, 0.7)), ("sin", (-1.2, 2.0)), ("cos", (0.5, 0.7)), ("cos", (3.0, -1.5)),
    ("tan", (0.5, 0.7)), ("tan", (-1.2, 2.0)),
    ("sinh", (0.5, 0.7)), ("sinh", (-2.0, 3.0)), ("cosh", (0.5, 0.7)), ("cosh", (-2.0, 3.0)),
    ("lngamma", (1, 1)), ("lngamma", (3.5, -2)), ("lngamma", (20, 5)), ("lngamma", (0.5, 0.1)),
    ("lngamma", (13.5, 40)), ("lngamma", (2, -0.001)), ("lngamma", (-15.5, 0.5)),
    ("lngamma", (-20.25, 40)), ("lngamma", (1e9, 1e9)),
]
TWO = [
    ("mul", (1, 2), (3, 4)), ("mul", (-0.5, 1.25), (2.5, -3)),
    ("div", (1, 2), (3, 4)), ("div", (-7, 0.5), (0.001, -2)),
    ("pow", (1, 2), (0.5, 1)), ("pow", (-8, 0), (1.0 / 3, 0)), ("pow", (2, -1), (-1.5, 0.25)),
]


def value(name, z, w=None):
    f = {"exp": mpmath.exp, "log": mpmath.log, "sqrt": mpmath.sqrt, "sin": mpmath.sin, "cos": mpmath.cos,
         "tan": mpmath.tan, "sinh": mpmath.sinh, "cosh": mpmath.cosh, "lngamma": mpmath.loggamma}
    if w is None:
        return f[name](z)
    if name == "mul":
        return z * w
    if name == "div":
        return z / w
    return mpmath.power(z, w)


def row(name, z, w=None):
    zc = mpmath.mpc(*z)
    wc = mpmath.mpc(*w) if w else None
    r = value(name, zc, wc)
    wr, wi = (w if w else (0, 0))
    return '    {"%s", %r, %r, %r, %r, %r, %r},\n' % (
        name, float(z[0]), float(z[1]), float(wr), float(wi), float(r.real), float(r.imag))


def generate():
    text = "// Written by tests/ref/kavu_complex_ref.py (mpmath); do not edit.\n"
    for name, z in ONE:
        text += row(name, z)
    for name, z, w in TWO:
        text += row(name, z, w)
    return text


if __name__ == "__main__":
    sys.exit(keep(OUT, generate(), "mpmath's complex functions"))
