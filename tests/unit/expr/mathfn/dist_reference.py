#!/usr/bin/python3
"""Reference values for dist_accuracy_test.cpp, computed independently with
mpmath (high precision), numpy and scipy. Run with /usr/bin/python3; it
prints dist_reference_values.inc, which the test includes."""
import mpmath as mp
import numpy as np
from scipy.special import roots_genlaguerre

mp.mp.dps = 40
out = []


def row(table, args, val):
    a = list(args) + [0.0] * (4 - len(args))
    out.append('{"%s", {%s}, %s},' % (table, ", ".join(repr(float(x)) for x in a), repr(float(val))))


def ibeta_side(a, b, x):
    # x^a (1-x)^b / (a B(a, b)) 2F1(a + b, 1; a + 1; x), for x below the mean.
    a, b, x = mp.mpf(a), mp.mpf(b), mp.mpf(x)
    lead = mp.exp(a * mp.log(x) + b * mp.log1p(-x) - mp.log(a) - mp.log(mp.beta(a, b)))
    return lead * mp.hyp2f1(a + b, 1, a + 1, x, maxterms=10**7)


def ibeta(a, b, x):
    if x <= mp.mpf(a) / (mp.mpf(a) + b):
        return ibeta_side(a, b, x)
    return 1 - ibeta_side(b, a, 1 - mp.mpf(x))


def ibetatail(a, b, x):
    if x <= mp.mpf(a) / (mp.mpf(a) + b):
        return 1 - ibeta_side(a, b, x)
    return ibeta_side(b, a, 1 - mp.mpf(x))


for a, b, x in [(2, 3, 0.4), (0.5, 0.5, 0.01), (30, 40, 0.9), (1e-3, 5, 0.3), (100, 200, 0.33),
                (1000, 1000, 0.51), (5, 0.2, 0.999), (1e5, 1e5, 0.501), (0.01, 0.01, 0.5), (50, 3, 0.95),
                (3, 50, 1e-3), (10, 10, 1e-20), (0.2, 8, 0.05), (12, 1.5, 0.6), (45.5, 2.5, 0.97),
                (5, 5, 1e-60), (1e-10, 2, 0.5), (2, 1e-10, 0.5)]:
    row("ibeta", (a, b, x), ibeta(a, b, x))
    row("ibetatail", (a, b, x), ibetatail(a, b, x))

for d1, d2, f in [(3, 10, 2.5), (1, 1, 1e6), (20, 30, 0.4), (5, 200, 1e-3), (0.5, 7, 40), (2, 2, 1e300)]:
    # The tail as I_y(d2/2, d1/2) with y = d2/(d1 f + d2), so that x near 1
    # loses nothing.
    x = mp.mpf(d1) * f / (mp.mpf(d1) * f + d2)
    y = mp.mpf(d2) / (mp.mpf(d1) * f + d2)
    row("F", (d1, d2, f), ibetatail(mp.mpf(d2) / 2, mp.mpf(d1) / 2, y))
    row("Ftail", (d1, d2, f), ibeta(mp.mpf(d2) / 2, mp.mpf(d1) / 2, y))


def tcdf(df, t):
    df = mp.mpf(df)
    t = mp.mpf(t)
    x = df / (df + t * t)
    tail = ibeta(df / 2, mp.mpf(1) / 2, x) / 2
    return 1 - tail if t > 0 else tail


for df, t in [(10, 2), (1.5, -3), (1e5, 0.5), (3, -40), (25, 1e-3), (0.7, 12), (200, -9), (3, -1e100)]:
    row("t", (df, t), tcdf(df, t))
    row("ttail", (df, t), 1 - tcdf(df, t))

for a, x in [(1, 1), (0.5, 0.1), (10, 3), (100, 90), (1000, 1100), (1e-5, 1e-3), (25.5, 30),
             (3, 1e-10), (50, 200), (5e4, 5.1e4), (0.7, 40), (2.5, 2.5), (7, 7.5), (150, 100),
             (5, 1e-60), (1, 690), (1e-10, 0.5)]:
    row("gammap", (a, x), mp.gammainc(a, 0, x, regularized=True))
    row("gammaptail", (a, x), mp.gammainc(a, x, mp.inf, regularized=True))

for m, k in [(2, 0), (3.5, 2), (100, 80), (100, 130), (1e-3, 1), (40, 2), (650, 10)]:
    row("poisson", (m, k), mp.gammainc(k + 1, m, mp.inf, regularized=True))
    row("poissonp", (m, k), mp.exp(-m) * mp.mpf(m) ** k / mp.factorial(k))

for n, k, p in [(10, 3, 0.3), (100, 5, 0.2), (1000, 600, 0.5), (50, 49, 0.99), (30, 1, 0.6), (1000, 5, 0.5)]:
    row("binomial", (n, k, p), sum(mp.binomial(n, i) * mp.mpf(p) ** i * (1 - mp.mpf(p)) ** (n - i) for i in range(k + 1)))
    row("binomialp", (n, k, p), mp.binomial(n, k) * mp.mpf(p) ** k * (1 - mp.mpf(p)) ** (n - k))

for n, k, p in [(3, 5, 0.4), (2.5, 10, 0.8), (20, 3, 0.3)]:
    row("nbinomial", (n, k, p), ibeta(n, k + 1, p))


def hyperp(N, K, n, k):
    return mp.binomial(K, k) * mp.binomial(N - K, n - k) / mp.binomial(N, n)


for N, K, n, k in [(10, 3, 4, 2), (100, 30, 20, 3), (1000, 500, 100, 40), (5000, 10, 300, 2), (60, 20, 30, 15),
                   (20000, 15000, 9000, 6800), (1000, 500, 500, 150)]:
    lo = max(0, n - N + K)
    row("hypergeometric", (N, K, n, k), sum(hyperp(N, K, n, i) for i in range(lo, k + 1)))
    row("hypergeometricp", (N, K, n, k), hyperp(N, K, n, k))

for x in [-37, -20, -5, -1, -0.3, 0.3, 0.7, 2, 6, 8.5]:
    row("normal", (x,), mp.ncdf(x))
for x in [-40, -100, -5, 0.5, 3, 10]:
    row("lnnormal", (x,), mp.log(mp.ncdf(x)))

for x in [0.3, 1.7, 2.2, 5.3, 12, 150, -2.7, 0.98]:
    row("digamma", (x,), mp.digamma(x))
    row("trigamma", (x,), mp.psi(1, x))

for x in [-3, -0.7, 0.5, 0.95, 0.999, 1]:
    row("hyp2f1", (x,), mp.hyp2f1(mp.mpf(2) / 3, mp.mpf(1) / 3, mp.mpf(5) / 3, x))


def binorm(h, k, r):
    f = lambda x: mp.npdf(x) * mp.ncdf((k - r * x) / mp.sqrt(1 - r * r))
    return mp.quad(f, [-mp.inf, 0, h])


for h, k, r in [(0.5, -0.3, 0.7), (-1, 2, -0.4), (1.5, 1.5, 0.9), (-3, -2, 0.2), (0, 0, 0.5), (2, -1, -0.95)]:
    row("binormal", (h, k, r), binorm(h, k, r))


def ntcdf(df, d, t):
    df = mp.mpf(df)
    g = lambda u: mp.ncdf(t * mp.sqrt(u / df) - d) * u ** (df / 2 - 1) * mp.exp(-u / 2) / (2 ** (df / 2) * mp.gamma(df / 2))
    return mp.quad(g, [0, df, 10 * df, mp.inf])


for df, d, t in [(10, 1, 2), (5, -2, 0.5), (30, 3, 4)]:
    v = ntcdf(df, d, t)
    row("nt", (df, d, t), v)
    row("nttail", (df, d, t), 1 - v)


def nchi2cdf(df, lam, x):
    h = mp.mpf(lam) / 2
    return mp.nsum(lambda j: mp.exp(-h) * h ** j / mp.factorial(j) * mp.gammainc(mp.mpf(df) / 2 + j, 0, mp.mpf(x) / 2, regularized=True), [0, mp.inf])


for df, lam, x in [(4, 2, 3), (5, 10, 30), (1.5, 0.3, 0.2)]:
    v = nchi2cdf(df, lam, x)
    row("nchi2", (df, lam, x), v)
    row("nchi2tail", (df, lam, x), 1 - v)


def nibeta(a, b, lam, x):
    h = mp.mpf(lam) / 2
    return mp.nsum(lambda j: mp.exp(-h) * h ** j / mp.factorial(j) * ibeta(a + j, b, x), [0, mp.inf])


for a, b, lam, x in [(2, 3, 5, 0.4), (1.5, 5, 2, 0.3), (10, 4, 40, 0.8)]:
    row("nibeta", (a, b, lam, x), nibeta(a, b, lam, x))
for d1, d2, lam, f in [(3, 10, 2, 1.5), (5, 20, 8, 3)]:
    x = mp.mpf(d1) * f / (mp.mpf(d1) * f + d2)
    row("nF", (d1, d2, lam, f), nibeta(mp.mpf(d1) / 2, mp.mpf(d2) / 2, lam, x))

# R's pbeta runs the same published beta-ratio algorithm: its values check
# the implementation itself, digit for digit.
import subprocess
rpts = [(2, 3, 0.4), (0.5, 0.5, 0.01), (30, 40, 0.9), (100, 200, 0.33), (5, 0.2, 0.999), (6, 995, 0.5),
        (1e-3, 5, 0.3), (0.2, 8, 0.05), (45.5, 2.5, 0.97), (1000, 1000, 0.51)]
rcode = "options(digits=17);" + "".join("cat(sprintf('%%.17g %%.17g ', pbeta(%r, %r, %r), pbeta(%r, %r, %r, lower.tail=FALSE)));" % (x, a, b, x, a, b) for a, b, x in rpts)
rout = subprocess.run(["Rscript", "-e", rcode], capture_output=True, text=True, check=True).stdout.split()
for i, (a, b, x) in enumerate(rpts):
    row("R_pbeta", (a, b, x), float(rout[2 * i]))
    row("R_pbetatail", (a, b, x), float(rout[2 * i + 1]))

# Studentized range: the double integral over the range and the chi scale.
mp.mp.dps = 20


def wrange(k, w):
    f = lambda y: mp.npdf(y) * (mp.ncdf(y) - mp.ncdf(y - w)) ** (k - 1)
    return k * mp.quad(f, [-mp.inf, 0, mp.inf])


def srange(k, r, df, q):
    if df is None:
        return wrange(k, q) ** r
    df = mp.mpf(df)
    dens = lambda s: 2 * (df / 2) ** (df / 2) / mp.gamma(df / 2) * s ** (df - 1) * mp.exp(-df * s * s / 2)
    return mp.quad(lambda s: dens(s) * wrange(k, q * s) ** r, [0, 1, 2, mp.inf])


for k, r, df, q in [(3, 1, 10, 3.5), (5, 1, 20, 4), (4, 2, 20, 4), (2, 1, None, 2.5), (6, 1, 60, 4.2)]:
    row("srange", (k, r, -1 if df is None else df, q), srange(k, r, df, q))

mp.mp.dps = 30
hx, hw = np.polynomial.hermite.hermgauss(12)


def dunnett_rule_inf(k, x):
    s = sum(w * (mp.ncdf(mp.sqrt(2) * u + mp.sqrt(2) * x) - mp.ncdf(mp.sqrt(2) * u - mp.sqrt(2) * x)) ** k for u, w in zip(hx, hw))
    return min(1, s / mp.sqrt(mp.pi))


def dunnett_exact_inf(k, x):
    r2 = mp.sqrt(2)
    return mp.quad(lambda z: mp.npdf(z) * (mp.ncdf(z + r2 * x) - mp.ncdf(z - r2 * x)) ** k, [-mp.inf, 0, mp.inf])


def dunnett_rule_df(k, df, x):
    lx, lw = roots_genlaguerre(18, df / 2 - 1)
    s = sum(w * dunnett_rule_inf(k, mp.sqrt(t) * x / mp.sqrt(df / 2)) for t, w in zip(lx, lw))
    return min(1, s / mp.gamma(mp.mpf(df) / 2))


def dunnett_exact_df(k, df, x):
    h = mp.mpf(df) / 2
    return mp.quad(lambda t: t ** (h - 1) * mp.exp(-t) / mp.gamma(h) * dunnett_exact_inf(k, mp.sqrt(t / h) * x), [0, h, mp.inf])


mp.mp.dps = 15
for k, x in [(1, 1.3), (3, 2), (5, 2.5)]:
    row("dunnett_rule", (k, -1, x), dunnett_rule_inf(k, x))
    row("dunnett_exact", (k, -1, x), dunnett_exact_inf(k, x))
for k, df, x in [(3, 10, 2), (2, 30, 2.2)]:
    row("dunnett_rule", (k, df, x), dunnett_rule_df(k, df, x))
    row("dunnett_exact", (k, df, x), dunnett_exact_df(k, df, x))

# Quadrature rules: nodes then weights.
quad = []
for n in [2, 3, 5, 8, 12, 16, 18, 25, 40]:
    for name, (x, w) in [("legendre", np.polynomial.legendre.leggauss(n)), ("hermite", np.polynomial.hermite.hermgauss(n)),
                         ("laguerre0", roots_genlaguerre(n, 0)), ("laguerre05", roots_genlaguerre(n, 0.5)),
                         ("laguerre2", roots_genlaguerre(n, 2))]:
        for i in range(n):
            quad.append('{"%s", %d, %d, %r, %r},' % (name, n, i, float(x[i]), float(w[i])))

print("// Generated by dist_reference.py; do not edit.")
print("#define DIST_REFERENCE_ROWS \\")
print(" \\\n".join(out))
print()
print("#define QUAD_REFERENCE_ROWS \\")
print(" \\\n".join(quad))
