#!/usr/bin/python3
"""Reference values of the regularized incomplete gamma integral P(a, x) and
its derivatives for the unit test of dgammapda, dgammapdada, dgammapdx,
dgammapdxdx, dgammapdadx and _gammap_old
(tests/unit/expr/mathfn/gamma_deriv_ref.inc), computed with mpmath at 50 digits:
P from mpmath's gammainc, the a-derivatives by mpmath's numerical
differentiation of P or of Q = 1 - P, whichever is below 1/2. The grid has
integer and non-integer shapes and arguments on both sides of x = a + 1,
where the evaluator moves from the series to the continued fraction.

    gamma_deriv_ref.py            rewrite the kept values
    gamma_deriv_ref.py --check    exit 1 when the kept values differ
"""
import os
import sys

import mpmath as mp

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # nothing written beside the scripts
sys.path.insert(0, HERE)
from _keep import keep  # noqa: E402

INC = os.path.join(HERE, "..", "unit", "expr", "mathfn", "gamma_deriv_ref.inc")

mp.mp.dps = 50

SHAPES = ["0.3", "0.5", "1", "1.5", "2", "2.5", "3", "4.25", "5", "7.5", "10", "12", "20", "33.3", "50"]
# Arguments relative to a + 1: below it (the series) and at or above it
# (the continued fraction).
FACTORS = ["0.2", "0.6", "0.95", "1", "1.05", "1.5", "2", "3", "5"]


def P(a, x):
    return mp.gammainc(a, 0, x, regularized=True)


def Q(a, x):
    return mp.gammainc(a, x, mp.inf, regularized=True)


def values(a, x):
    """The six quantities at the doubles a and x (taken exactly)."""
    a, x = mp.mpf(float(a)), mp.mpf(float(x))
    f = mp.exp((a - 1) * mp.log(x) - x - mp.loggamma(a))
    # The a-derivatives of the smaller of P and Q = 1 - P, whose digits are
    # not lost to the 1 it is near.
    if P(a, x) < 0.5:
        d1, d2 = mp.diff(lambda s: P(s, x), a), mp.diff(lambda s: P(s, x), a, 2)
    else:
        d1, d2 = -mp.diff(lambda s: Q(s, x), a), -mp.diff(lambda s: Q(s, x), a, 2)
    return [
        d1,  # dP/da
        d2,  # d2P/da2
        f,  # dP/dx
        ((a - 1) / x - 1) * f,  # d2P/dx2
        (mp.log(x) - mp.digamma(a)) * f,  # d2P/dadx
        P(a, x),
    ]


def main():
    lines = [
        "// Written by tests/ref/gamma_deriv_ref.py (mpmath, 50 digits): a, x,\n",
        "// dP/da, d2P/da2, dP/dx, d2P/dx2, d2P/dadx and P(a, x).\n",
    ]
    points = {}
    for a in SHAPES:
        for k in FACTORS:
            x = mp.nstr(mp.mpf(k) * (mp.mpf(a) + 1), 17)
            points[(float(a), float(x))] = (a, x)
    # The cases of the report: integer shapes where the fraction for P ends
    # before its derivatives have converged.
    for a, x in [("2", "3"), ("2", "10"), ("3", "7"), ("5", "9"), ("1", "4"), ("4", "4.5")]:
        points[(float(a), float(x))] = (a, x)
    for key in sorted(points):
        a, x = points[key]
        v = values(a, x)
        lines.append(
            "{%s, %s, %s},\n"
            % (repr(float(a)), repr(float(x)), ", ".join(repr(float(mp.mpf(t))) for t in v))
        )
    return keep(INC, "".join(lines), "mpmath's incomplete gamma derivatives", rel=1e-13)


if __name__ == "__main__":
    sys.exit(main())
