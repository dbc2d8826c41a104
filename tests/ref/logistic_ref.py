#!/usr/bin/python3
"""Reference values of the expression functions logistic(), logisticden(),
logistictail(), invlogistic() and invlogistictail() in their one-, two- and
three-argument forms for tests/unit/expr/mathfn/logistic_functions_test.cpp,
computed by scipy.stats.logistic (loc = m, scale = s; m = 0 and s = 1 where
the form leaves them out) at the points where a careless formula fails:
far tails where 1 - F loses every digit, |x| up to the limits of exp(),
scales far from 1, probabilities down to 1e-300 and up to 1 - 2^-53. Each
value is also computed by mpmath at 50 digits from the distribution's
definition; a point where scipy's double is neither mpmath's rounded to a
double nor within 1e-13 of it (relative) stops the script, so that a kept value is never scipy's
rounding. The inverses at probabilities near 1/2, where the result is near
0 and scipy's log(p / (1 - p)) keeps only an absolute accuracy, are kept as
mpmath's values rounded to doubles. Each row is the expression and its
value.

    logistic_ref.py            rewrite the kept values
    logistic_ref.py --check    exit 1 when the kept values differ
"""
import os
import sys

import mpmath as mp
from scipy.stats import logistic

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)
from _keep import keep  # noqa: E402

OUT = os.path.join(HERE, "..", "unit", "expr", "mathfn", "logistic_ref.inc")
mp.mp.dps = 50

# The points of each function as (m, s, x) strings; the form with one
# argument is used where m = 0 and s = 1, the form with two where m = 0.
DIRECT_POINTS = [
    ("0", "1", "0"), ("0", "1", "1"), ("0", "1", "-2.5"), ("0", "1", "30"), ("0", "1", "-30"),
    ("0", "1", "40"), ("0", "1", "-40"), ("0", "1", "700"), ("0", "1", "-700"), ("0", "1", "1e-10"),
    ("0", "1", "-800"), ("0", "1", "800"),
    ("0", "0.001", "-0.5"), ("0", "1e5", "2e7"), ("0", "0.5", "-3"), ("0", "250", "1"),
    ("100", "3", "50"), ("-2", "0.25", "10"), ("1e8", "0.01", "100000000.5"), ("5", "2.5", "-40"),
    ("-1", "0.01", "-1.5"), ("0.5", "2", "1.5"),
]
INVERSE_POINTS = [
    ("0", "1", "0.5"), ("0", "1", "0.75"), ("0", "1", "1e-300"), ("0", "1", "1e-20"),
    ("0", "1", "0.999999"), ("0", "1", "0.9999999999999999"), ("0", "1", "0.01"),
    ("0", "3", "1e-12"), ("0", "0.01", "0.99"), ("0", "1e6", "0.3"),
    ("10", "2", "0.3"), ("-5", "1000", "1e-100"), ("0.5", "2", "0.875"), ("1e8", "1e-3", "0.999"),
]
# Probabilities near 1/2, on both sides and at the ends of the range where
# the inverses change their formula.
NEAR_HALF_POINTS = [
    ("0", "1", "0.5000000001"), ("0", "1", "0.4999999999"), ("0", "1", "0.5000000000001"),
    ("0", "1", "0.49999999999999994"), ("0", "1", "0.5000000000000001"), ("0", "1", "0.500001"),
    ("0", "1", "0.49"), ("0", "1", "0.51"), ("0", "1", "0.3333333333333333"), ("0", "1", "0.3333333"),
    ("0", "1", "0.6666666666666666"), ("0", "1", "0.6666667"), ("0", "1", "0.6"), ("0", "1", "0.4"),
    ("0", "1e-3", "0.5000003"), ("0", "250", "0.4999"),
    ("0", "2", "0.50000000002"),
]


def exact(name, m, s, x):
    m, s, x = mp.mpf(float(m)), mp.mpf(float(s)), mp.mpf(float(x))
    if name == "logistic":
        return 1 / (1 + mp.exp(-(x - m) / s))
    if name == "logistictail":
        return 1 / (1 + mp.exp((x - m) / s))
    if name == "logisticden":
        e = mp.exp(-abs(x - m) / s)
        return e / (s * (1 + e) ** 2)
    if name == "invlogistic":
        return m + s * mp.log(x / (1 - x))
    return m - s * mp.log(x / (1 - x))


def by_scipy(name, m, s, x):
    m, s, x = float(m), float(s), float(x)
    return {
        "logistic": logistic.cdf,
        "logistictail": logistic.sf,
        "logisticden": logistic.pdf,
        "invlogistic": logistic.ppf,
        "invlogistictail": logistic.isf,
    }[name](x, loc=m, scale=s)


def call(name, m, s, x):
    """The shortest form of the call for these parameters."""
    if m == "0" and s == "1":
        return "%s(%s)" % (name, x)
    if m == "0":
        return "%s(%s, %s)" % (name, s, x)
    return "%s(%s, %s, %s)" % (name, m, s, x)


def main():
    text = "// Written by tests/ref/logistic_ref.py (scipy.stats.logistic, mpmath); do not edit.\n"
    bad = 0
    for names, points in (
        (("logistic", "logisticden", "logistictail"), DIRECT_POINTS),
        (("invlogistic", "invlogistictail"), INVERSE_POINTS),
    ):
        for name in names:
            for m, s, x in points:
                v = float(by_scipy(name, m, s, x))
                want = exact(name, m, s, x)
                # A value below the smallest double is 0 in both.
                if v != float(want) and abs(mp.mpf(v) - want) > mp.mpf("1e-13") * abs(want):
                    print("scipy gives %r for %s, mpmath %s" % (v, call(name, m, s, x), mp.nstr(want, 17)))
                    bad = 1
                text += '    {"%s", %s},\n' % (call(name, m, s, x), repr(v))
    for name in ("invlogistic", "invlogistictail"):
        for m, s, x in NEAR_HALF_POINTS:
            text += '    {"%s", %s},\n' % (call(name, m, s, x), repr(float(exact(name, m, s, x))))
    if bad:
        return 1
    return keep(OUT, text, "scipy.stats.logistic and mpmath")


if __name__ == "__main__":
    sys.exit(main())
