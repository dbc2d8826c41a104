#!/usr/bin/python3
"""Reference values of a few of Kavu's distribution built-ins for
tests/unit/kavu/vm/kv_math_builtins_test.cpp, computed by mpmath at 40 digits
from the distributions' definitions (incomplete gamma and beta functions,
closed forms, a root search for the t quantile, a quadrature for the
bivariate normal). Each row is the Kavu call and its value.

    kavu_math_ref.py            rewrite the kept values
    kavu_math_ref.py --check    exit 1 when the kept values differ
"""
import os
import sys

import mpmath
from mpmath import mpf

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)
from _keep import keep  # noqa: E402

OUT = os.path.join(HERE, "..", "unit", "kavu", "vm", "kv_math_ref.inc")
mpmath.mp.dps = 40


def t_upper(t, df):
    x = df / (df + t * t)
    half = mpmath.betainc(df / 2, mpf(1) / 2, 0, x, regularized=True) / 2
    return half if t >= 0 else 1 - half


def invttail(df, p):
    return mpmath.findroot(lambda t: t_upper(t, df) - p, 2)


def phi(x):
    return mpmath.ncdf(x)


def binormal(h, k, r):
    s = mpmath.sqrt(1 - r * r)
    return mpmath.quad(lambda x: mpmath.npdf(x) * phi((k - r * x) / s), [-mpmath.inf, h])


def igaussian(m, a, x):
    q = mpmath.sqrt(a / x)
    return phi(q * (x / m - 1)) + mpmath.exp(2 * a / m) * phi(-q * (x / m + 1))


def laplace(m, b, x):
    return mpmath.exp((x - m) / b) / 2 if x < m else 1 - mpmath.exp(-(x - m) / b) / 2


def hyperp(N, K, n, k):
    return mpmath.binomial(K, k) * mpmath.binomial(N - K, n - k) / mpmath.binomial(N, n)


M = mpf
ROWS = [
    ("normal(1.5)", phi(M("1.5"))),
    ("normal(-8.25)", phi(M("-8.25"))),
    ("chi2(3, 2.5)", mpmath.gammainc(M(3) / 2, 0, M("2.5") / 2, regularized=True)),
    ("chi2tail(7, 12.5)", mpmath.gammainc(M(7) / 2, M("12.5") / 2, mpmath.inf, regularized=True)),
    ("invttail(5, 0.025)", invttail(M(5), M("0.025"))),
    ("ttail(5, 1.25)", t_upper(M("1.25"), M(5))),
    ("Ftail(2, 7, 1.5)", mpmath.betainc(M(7) / 2, M(2) / 2, 0, M(7) / (M(7) + 2 * M("1.5")), regularized=True)),
    ("binormal(0.5, 0.25, 0.3)", binormal(M("0.5"), M("0.25"), M("0.3"))),
    ("logistic(0.5, 2, 1.5)", 1 / (1 + mpmath.exp(-(M("1.5") - M("0.5")) / 2))),
    ("logisticden(0.5, 2, 1.5)", (lambda e: e / (2 * (1 + e) ** 2))(mpmath.exp(-(M("1.5") - M("0.5")) / 2))),
    ("invlogistic(0.5, 2, 0.875)", M("0.5") + 2 * mpmath.log(M("0.875") / M("0.125"))),
    ("weibull(1.5, 2, 1)", 1 - mpmath.exp(-(M(1) / 2) ** M("1.5"))),
    ("weibullden(1.5, 2, 0.25, 1)",
     M("1.5") / 2 * ((M(1) - M("0.25")) / 2) ** M("0.5") * mpmath.exp(-((M(1) - M("0.25")) / 2) ** M("1.5"))),
    ("cauchy(0.5, 2, 1)", M(1) / 2 + mpmath.atan((M(1) - M("0.5")) / 2) / mpmath.pi),
    ("laplace(0.5, 2, 1)", laplace(M("0.5"), M(2), M(1))),
    ("laplace(0.5, 2, -1)", laplace(M("0.5"), M(2), M(-1))),
    ("igaussian(1.5, 2, 1)", igaussian(M("1.5"), M(2), M(1))),
    ("gammaden(2, 1.5, 0.25, 3)", (M(3) - M("0.25")) * mpmath.exp(-(M(3) - M("0.25")) / M("1.5")) / M("1.5") ** 2),
    ("exponential(2, 1.5)", 1 - mpmath.exp(-M("1.5") / 2)),
    ("poissonp(2.5, 3)", mpmath.exp(-M("2.5")) * M("2.5") ** 3 / 6),
    ("binomialp(10, 3, 0.375)", mpmath.binomial(10, 3) * M("0.375") ** 3 * M("0.625") ** 7),
    ("hypergeometricp(20, 8, 5, 2)", hyperp(20, 8, 5, 2)),
    ("lngamma(2.5)", mpmath.loggamma(M("2.5"))),
    ("digamma(2.5)", mpmath.digamma(M("2.5"))),
]


def main():
    text = "// Written by tests/ref/kavu_math_ref.py (mpmath); do not edit.\n"
    for call, value in ROWS:
        text += '    {"%s", %s},\n' % (call, repr(float(value)))
    return keep(OUT, text, "mpmath")


if __name__ == "__main__":
    sys.exit(main())
