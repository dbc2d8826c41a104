#!/usr/bin/python3
"""Reference values of the numeric functions of the expression language and
of Kavu's elementwise functions, real and complex, for
tests/unit/expr/function_accuracy_test.cpp, computed by mpmath at 50 digits
from each function's definition (closed forms, incomplete gamma and beta
functions, series and integrals, roots found to 40 digits). The grid holds,
for every function, ordinary arguments and tiny, huge and near-edge ones:
the arguments where a textbook formula cancels.

Each row is the language ("e" an expression, "k" a Kavu statement with a
real result, "c" one with a complex result), the call, the value (its real
and imaginary parts), the relative tolerance, and for each part a scale: a
part passes when |got - want| <= tol * max(|want|, scale). The tolerance is
1e-13 unless the function's own definition states its accuracy (a search
tolerance, a quadrature rule, Owen's series for binormal), and far in a
tail, where the value is sensitive to its arguments, at least what four
roundings of them change it by. The scale is 0 (a pure relative test)
except near a zero of the function, where a relative test is meaningless
and the scale says how large the terms are whose difference the value is.
MISS is the system missing value, which a call outside the function's
domain must give exactly; an interpreter version other than 0 runs the
call under that version. The studentized range and Dunnett rows, checked
to 1e-9 and looser, take their double integrals from scipy's adaptive
quadrature in doubles instead.

    function_accuracy_ref.py            rewrite the kept values
    function_accuracy_ref.py --check    exit 1 when the kept values differ
"""
import os
import struct
import sys

import mpmath as mp
from mpmath import mpf

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)
from _keep import keep  # noqa: E402

OUT = os.path.join(HERE, "..", "unit", "expr", "function_accuracy_ref.inc")
mp.mp.dps = 50

TOL = 1e-13
MISS = "MISS"
ROWS = []


def num(x):
    """A double as the shortest text that reads back as it."""
    s = repr(float(x))
    return s[:-2] if s.endswith(".0") else s


def call(name, args, sep=","):
    """The text of a call; an expression's is written without blanks, as
    the command line hands it to the compiler."""
    return "%s(%s)" % (name, sep.join(a if isinstance(a, str) else num(a) for a in args))


def value_text(v):
    """A value as the test reads it: one at or beyond the system missing
    value (an overflow) is MISS."""
    if isinstance(v, str):
        return v
    if not mp.isfinite(v) or abs(v) >= mpf(2) ** 1023:
        return MISS
    return repr(float(v))


def add(lang, text, re, im=0, tol=TOL, sre=0, sim=0, version=0):
    ROWS.append('    {"%s", "%s", %s, %s, %r, %r, %r, %d},\n'
                % (lang, text.replace("\\", "\\\\"), value_text(re), value_text(im), float(tol), float(sre), float(sim), version))


def is_function(f):
    """Whether f is to be called (mpmath's constants, such as pi, are
    callable values)."""
    return callable(f) and not isinstance(f, type(mp.pi))


def conditioned(tol, f, xs, cond):
    """The tolerance of a row far in a tail, where the value is sensitive to
    its arguments: at least the relative change that a few roundings of
    the arguments named by cond (their indices) make, sum |x f'(x)/f| times
    4 half-units in the last place; otherwise tol."""
    if not cond:
        return tol
    v = f(*xs)
    kappa = 0
    for i in cond:
        def g(t, i=i):
            ys = list(xs)
            ys[i] = t
            return f(*ys)
        kappa += abs(xs[i] * mp.diff(g, xs[i]) / v)
    return max(tol, float(kappa) * 2.0 ** -51)


def e(name, args, f, tol=TOL, scale=0, version=0, cond=()):
    """An expression row: f is the value (or MISS), or a function of the
    arguments as mpf numbers; cond names the arguments whose roundings
    bound the accuracy in a far tail."""
    xs = [mpf(float(a)) for a in args]
    v = f(*xs) if is_function(f) else f
    add("e", call(name, args), v, 0, conditioned(tol, f, xs, cond) if is_function(f) else tol, scale, 0, version)


def k(name, args, f, tol=TOL, scale=0):
    v = f(*[mpf(float(a)) for a in args]) if is_function(f) else f
    add("k", call(name, args, ", "), v, 0, tol, scale, 0)


def cplx(z):
    return "C(%s, %s)" % (num(z[0]), num(z[1]))


def c(name, zs, f, tol=TOL, sre=0, sim=0):
    """A Kavu row on complex scalars: zs are (re, im) pairs; f a function
    of mpc numbers or the value (MISS for both parts)."""
    text = "%s(%s)" % (name, ", ".join(cplx(z) for z in zs))
    if is_function(f):
        v = f(*[mp.mpc(float(z[0]), float(z[1])) for z in zs])
        add("c", text, v.real, v.imag, tol, sre, sim)
    else:
        add("c", text, f, f, tol, sre, sim)


def cop(op, z, w, f, sre=0, sim=0):
    """A complex operator row: z op w."""
    text = "%s %s %s" % (cplx(z), op, cplx(w))
    v = f(mp.mpc(*z), mp.mpc(*w))
    add("c", text, v.real, v.imag, TOL, sre, sim)


# ---- definitions ---------------------------------------------------------

def P(a, x):
    return mp.gammainc(a, 0, x, regularized=True)


def Q(a, x):
    return mp.gammainc(a, x, mp.inf, regularized=True)


def _ibeta_side(a, b, x):
    """I_x(a, b) for x at or below the mean a/(a + b), by the series
    x^a (1 - x)^b / (a B(a, b)) 2F1(a + b, 1; a + 1; x), whose terms then
    fall."""
    a, b, x = mpf(a), mpf(b), mpf(x)
    if x <= 0:
        return mpf(0)
    lead = mp.exp(a * mp.log(x) + b * mp.log1p(-x) - mp.log(a) - mp.log(mp.beta(a, b)))
    return lead * mp.hyp2f1(a + b, 1, a + 1, x, maxterms=10 ** 7)


def I(a, b, x):
    """The regularized incomplete beta function I_x(a, b)."""
    a, b, x = mpf(a), mpf(b), mpf(x)
    if x <= a / (a + b):
        return _ibeta_side(a, b, x)
    return 1 - _ibeta_side(b, a, 1 - x)


def Ic(a, b, x):
    """1 - I_x(a, b), without the subtraction on its small side."""
    a, b, x = mpf(a), mpf(b), mpf(x)
    if x <= a / (a + b):
        return 1 - _ibeta_side(a, b, x)
    return _ibeta_side(b, a, 1 - x)


def Phi(x):
    return mp.ncdf(x)


def root(f, lo, hi):
    """The root of f in [lo, hi] (f(lo) and f(hi) of opposite signs) to 45
    digits: the bracket is halved (at its geometric middle while the ends
    are positive and far apart) until it is narrow, then closed by the
    Illinois form of regula falsi."""
    lo, hi = mpf(lo), mpf(hi)
    flo, fhi = f(lo), f(hi)
    if flo == 0:
        return lo
    if fhi == 0:
        return hi
    assert (flo < 0) != (fhi < 0), "no sign change"
    for _ in range(4000):
        if hi - lo <= 1e-2 * max(abs(lo), abs(hi)):
            break
        mid = mp.sqrt(lo * hi) if lo > 0 and hi > 4 * lo else (lo + hi) / 2
        fm = f(mid)
        if fm == 0:
            return mid
        if (fm < 0) == (flo < 0):
            lo, flo = mid, fm
        else:
            hi, fhi = mid, fm
    side = 0
    for _ in range(200):
        x = hi - fhi * (hi - lo) / (fhi - flo)
        fx = f(x)
        if fx == 0 or hi - lo <= abs(x) * mpf(10) ** -45:
            return x
        if (fx < 0) == (flo < 0):
            lo, flo = x, fx
            if side == -1:
                fhi /= 2
            side = -1
        else:
            hi, fhi = x, fx
            if side == 1:
                flo /= 2
            side = 1
        if abs(hi - lo) <= abs(x) * mpf(10) ** -45:
            return x
    return x


# ---- elementary functions --------------------------------------------------

def elementary():
    for x in [0.5, 1, 2.5, 1e-300, 1e300, 7.5e307, 1 + 2 ** -52, 1 - 2 ** -53]:
        e("ln", [x], mp.log)
        e("log", [x], mp.log)
        e("log10", [x], mp.log10)
    for x in [0, -1]:
        e("ln", [x], MISS)
    for x in [0.5, -0.5, 1e-20, -1e-20, 30, -30, 700, -700, 709, -709]:
        e("exp", [x], mp.exp)
    e("exp", [709.5], MISS)
    e("exp", [-709.5], 0)  # below the guard: 0
    for x in [0, 2, 1e-300, 1e300, 3.3]:
        e("sqrt", [x], mp.sqrt)
    e("sqrt", [-1], MISS)
    for x in [0.5, -2, 1e-10, 1e-300, 3.141592653589793, 1e6, 1e17, 1e18]:
        e("sin", [x], mp.sin)
        e("cos", [x], mp.cos)
    e("sin", [2e18], MISS)
    for x in [0.5, -2, 1e-10, 1.5707963267948966, 1e6, 1e17]:
        e("tan", [x], mp.tan)
    for x in [0.5, -2, 1e-10, 1e-300, 1e300, 3]:
        e("atan", [x], mp.atan)
    for x in [0.5, -0.25, 1e-10, -1e-300, 1 - 2 ** -53, 0.999999, -0.999999]:
        e("asin", [x], mp.asin)
        e("acos", [x], mp.acos)
    e("asin", [1], mp.pi / 2)
    e("acos", [-1], mp.pi)
    e("asin", [1.0000001], MISS)
    for y, x in [(1, 2), (-1, -2), (1e-300, 1), (1, 1e-300), (0, -1), (3, 0)]:
        e("atan2", [y, x], mp.atan2)
    for x in [0.5, -0.5, 1e-10, -1e-10, 1e-17, 5, 20, 700, -700, 1e-300]:
        e("sinh", [x], mp.sinh)
        e("tanh", [x], mp.tanh)
    for x in [0.5, -0.5, 1e-10, 5, 20, 700, -700]:
        e("cosh", [x], mp.cosh)
    for x in [20, 1e300]:
        e("tanh", [-x], mp.tanh)
    for x in [0.5, -0.5, 1e-10, -1e-10, 1e-17, 1e-300, 3, -3, 1e10, 1e160, -1e160, 1e300, -1e300]:
        e("asinh", [x], mp.asinh)
    for x in [1, 1 + 2 ** -52, 1 + 1e-10, 1.5, 10, 1e10, 1e160, 1e300]:
        e("acosh", [x], mp.acosh)
    e("acosh", [0.5], MISS)
    for x in [0.5, -0.5, 1e-12, -1e-12, 1e-300, 0.999999, 1 - 2 ** -53, -(1 - 2 ** -53)]:
        e("atanh", [x], mp.atanh)
    e("atanh", [1], MISS)
    for x in [1e-20, -1e-20, 1e-5, 0.5, -0.5, 5, -40, 700]:
        e("expm1", [x], mp.expm1)
    for x in [1e-20, -1e-20, 1e-5, 0.5, -0.5, 5, 1e300, -(1 - 2 ** -53)]:
        e("ln1p", [x], mp.log1p)
        e("log1p", [x], mp.log1p)
        e("ln1m", [-x], lambda y: mp.log1p(-y))
        e("log1m", [-x], lambda y: mp.log1p(-y))
    e("log1p", [-1], MISS)
    e("log1m", [1], MISS)
    # The operator ^.
    for x, y in [(2, 0.5), (10, -300.5), (1.5, 700.25), (0.5, -1000.5), (-2, 3), (-2, 65), (3, -64),
                 (1e-10, 0.1), (7, 1 / 3)]:
        add("e", "(%s)^(%s)" % (num(x), num(y)), mp.power(mpf(x), mpf(y)))


def links():
    for x in [0.5, 1e-10, 0.5 + 1e-10, 0.5 - 1e-10, 0.25, 0.75, 1 - 2 ** -53, 1e-300, 0.9]:
        e("logit", [x], lambda x: mp.log(x / (1 - x)), scale=4e-10 if abs(x - 0.5) < 1e-9 else 0)
    e("logit", [0], MISS)
    for x in [0, 1e-10, -1e-10, 2, -2, 30, -30, -700, -710, -744, 36, 40, 700]:
        e("invlogit", [x], lambda x: 1 / (1 + mp.exp(-x)))
    for x in [1e-15, 1e-10, 1e-20, 1e-300, 0.5, 0.6321205588285577, 0.9, 1 - 2 ** -53]:
        e("cloglog", [x], lambda x: mp.log(-mp.log1p(-x)), scale=1 if x == 0.6321205588285577 else 0)
    e("cloglog", [1], MISS)
    for x in [-40, -37, -1e-10, 1e-10, 0, -0.36651292058166435, 1, 3.5, -700, -720, 700]:
        e("invcloglog", [x], lambda x: -mp.expm1(-mp.exp(x)))
    e("invcloglog", [709.5], MISS)


def special():
    for x in [0.5, 3, 10.5, 171.5, 1e-300, 1e10, 1e300, -0.5, -2.5, -33.3, -100.25, 1 + 1e-10, 2 - 1e-10]:
        sc = 1 if abs(x - 1) < 1e-3 or abs(x - 2) < 1e-3 else 0
        e("lngamma", [x], lambda x: mp.log(abs(mp.gamma(x))), scale=sc)
    e("lngamma", [1], 0)
    e("lngamma", [0], MISS)
    e("lngamma", [-3], MISS)
    for x in [1, 2.5, 0.25, 10, 1e-10, 30.5, 1e5, -2.5, -0.5]:
        e("digamma", [x], mp.digamma, tol=1e-12)
        e("trigamma", [x], lambda x: mp.psi(1, x), tol=2e-12)
    for n in [0, 1, 5, 30, 166, 167, 1000, 1e10]:
        e("lnfactorial", [n], lambda n: mp.loggamma(n + 1))
    e("lnfactorial", [2.5], MISS)
    for n, kk in [(5, 2), (50, 25), (1000, 500), (1001, 463), (60, 1), (100, 99), (0, 0)]:
        e("comb", [n, kk], lambda n, kk: mp.binomial(n, kk))
    e("comb", [5, 2.5], MISS)


def normal():
    for x in [0, 0.5, -0.5, 1e-10, -3, 3, -8, 5, -20, -37, 8.2, 0.67448975, 0.6745]:
        e("normal", [x], Phi)
        e("normprob", [x], Phi)
    def lnphi(x):
        return mp.log(Phi(x)) if x <= 0 else mp.log1p(-Phi(-x))

    for x in [0, 0.5, -3, 3, -20, -37, -38, -40, -100, -1e5, 5, 10, 30, 37]:
        e("lnnormal", [x], lnphi)
        e("lnormal", [x], lnphi)
    for p in [0.5, 0.975, 0.025, 1e-10, 1e-300, 1 - 2 ** -53, 0.6, 0.5 + 1e-10]:
        inv = (lambda p: root(lambda x: Phi(x) - p, -40, 10))
        z = inv(mpf(p)) if p not in (0.5,) else mpf(0)
        add("e", call("invnormal", [p]), z)
        add("e", call("invnorm", [p]), z)
    for x in [0, 1.5, -3, 30, -38]:
        e("normalden", [x], mp.npdf)
        e("lnnormalden", [x], lambda x: -x * x / 2 - mp.log(mp.sqrt(2 * mp.pi)))
    for x, s in [(1.5, 2), (-3, 0.5), (40, 1)]:
        e("normalden", [x, s], lambda x, s: mp.npdf(x / s) / s)
        e("lnnormalden", [x, s], lambda x, s: -(x / s) ** 2 / 2 - mp.log(mp.sqrt(2 * mp.pi) * s))
    for x, m, s in [(1.5, 1, 2), (-3, 2, 0.5), (1e10, 1e10 + 1, 3)]:
        e("normalden", [x, m, s], lambda x, m, s: mp.npdf((x - m) / s) / s)
        e("lnnormalden", [x, m, s], lambda x, m, s: -((x - m) / s) ** 2 / 2 - mp.log(mp.sqrt(2 * mp.pi) * s))
    def eabsk_term(a, kk):
        # The moment series with |Gamma| in its denominators, terms at the
        # poles of Gamma left out (for even k and for a = 0 it is E|X|^k
        # of the standard normal shifted by a, halved).
        total, i = mpf(0), 0
        while True:
            g = (kk - i) / 2 + 1
            if not (g <= 0 and g == mp.floor(g)):
                term = (-a) ** i * mp.gamma(kk + 1) / (mp.factorial(i) * mpf(2) ** g * abs(mp.gamma(g)))
                total += term
                if i > 10 and abs(term) < abs(total) * mpf(10) ** -40:
                    return total
            i += 1

    for m, s, kk in [(0, 1, 2), (0, 1, 1), (1, 2, 3), (0.5, 1, 4), (-1, 0.5, 1.5), (3, 1, 2)]:
        e("_Eabsk", [m, s, kk], lambda m, s, kk: s ** kk * (eabsk_term(m / s, kk) + eabsk_term(-m / s, kk)))


def logistic():
    def cdf(m, s, x):
        return 1 / (1 + mp.exp((m - x) / s))

    def den(m, s, x):
        ee = mp.exp(-abs(x - m) / s)
        return ee / (s * (1 + ee) ** 2)

    for x in [0, 1, -30, 30, -700, 700, 1e-10, -40]:
        e("logistic", [x], lambda x: cdf(0, 1, x))
        e("logistictail", [x], lambda x: cdf(0, 1, -x))
        e("logisticden", [x], lambda x: den(0, 1, x))
    for s, x in [(2, 1), (0.5, -3), (1e-3, 0.05)]:
        e("logistic", [s, x], lambda s, x: cdf(0, s, x))
        e("logistictail", [s, x], lambda s, x: cdf(0, s, -x))
        e("logisticden", [s, x], lambda s, x: den(0, s, x))
    for m, s, x in [(0.5, 2, 1.5), (1e6, 1, 1e6 + 40), (-2, 3, -80)]:
        e("logistic", [m, s, x], cdf)
        e("logistictail", [m, s, x], lambda m, s, x: cdf(-m, s, -x))
        e("logisticden", [m, s, x], den)
    for p in [0.75, 0.5 + 1e-10, 1e-10, 1 - 2 ** -53, 1e-300, 0.3]:
        sc = 4e-10 if abs(p - 0.5) < 1e-9 else 0
        e("invlogistic", [p], lambda p: mp.log(p / (1 - p)), scale=sc)
        e("invlogistictail", [p], lambda p: -mp.log(p / (1 - p)), scale=sc)
    for m, s, p in [(0.5, 2, 0.875), (1, 3, 0.5 + 1e-10)]:
        e("invlogistic", [m, s, p], lambda m, s, p: m + s * mp.log(p / (1 - p)))
        e("invlogistictail", [m, s, p], lambda m, s, p: m - s * mp.log(p / (1 - p)))
    e("invlogistic", [2, 0.25], lambda s, p: s * mp.log(p / (1 - p)))


def gamma_family():
    pts = [(1, 1), (0.5, 0.1), (10, 3), (100, 90), (1000, 1100), (1e-5, 1e-3), (25.5, 30), (3, 1e-10),
           (50, 200), (5e4, 5.1e4), (2.5, 2.5), (150, 100), (1e-10, 0.5), (1, 690)]
    for a, x in pts:
        e("gammap", [a, x], P)
        e("gammaptail", [a, x], Q)
        e("chi2", [2 * a, 2 * x], lambda d, y: P(d / 2, y / 2))
        e("chi2tail", [2 * a, 2 * x], lambda d, y: Q(d / 2, y / 2))
    for a, p in [(1, 0.5), (0.5, 0.1), (10, 0.3), (100, 0.99), (1e-3, 0.5), (2.5, 1e-10), (50, 1e-100),
                 (3, 0.7), (1e5, 0.5)]:
        x = root(lambda x: P(a, x) - p, *bracket_gamma(a, p))
        add("e", call("invgammap", [a, p]), x)
        add("e", call("invchi2", [2 * a, p]), 2 * x)
        xt = root(lambda x: Q(a, x) - p, *bracket_gamma(a, p, True))
        add("e", call("invgammaptail", [a, p]), xt)
        add("e", call("invchi2tail", [2 * a, p]), 2 * xt)
    for a, b, g, x in [(2, 1.5, 0.25, 3), (0.5, 2, 0, 0.1), (50, 0.5, -1, 20), (1, 1, 0, 700), (3, 2, 1e6, 1e6 + 1)]:
        e("gammaden", [a, b, g, x], lambda a, b, g, x: (x - g) ** (a - 1) * mp.exp(-(x - g) / b) / (mp.gamma(a) * b ** a))
    for d, x in [(3, 2.5), (1, 1e-10), (100, 80), (2, 1400)]:
        e("chi2den", [d, x], lambda d, x: (x / 2) ** (d / 2 - 1) * mp.exp(-x / 2) / (2 * mp.gamma(d / 2)))
    for m, kk in [(2, 0), (3.5, 2), (100, 80), (100, 130), (1e-3, 1), (40, 2), (650, 10), (1e6, 1e6)]:
        e("poisson", [m, kk], lambda m, kk: Q(kk + 1, m))
        e("poissontail", [m, kk], lambda m, kk: P(kk, m) if kk > 0 else mpf(1))
        e("poissonp", [m, kk], lambda m, kk: mp.exp(-m + kk * mp.log(m) - mp.loggamma(kk + 1)))
    for kk, p in [(0, 0.5), (3, 0.1), (50, 0.9), (2, 1e-10)]:
        m = root(lambda m: Q(kk + 1, m) - p, *bracket_gamma(kk + 1, p, True))
        add("e", call("invpoisson", [kk, p]), m)
    for kk, p in [(1, 0.5), (3, 0.1), (50, 0.9), (2, 1e-10)]:
        m = root(lambda m: P(kk, m) - p, *bracket_gamma(kk, p))
        add("e", call("invpoissontail", [kk, p]), m)


def bracket_gamma(a, p, upper=False):
    """A bracket for the x with P(a, x) = p (Q(a, x) = p when upper),
    from scipy's inverse."""
    from scipy.special import gammaincinv, gammainccinv
    x = float((gammainccinv if upper else gammaincinv)(float(a), float(p)))
    return x * (1 - 1e-3) if x > 0 else 0, x * (1 + 1e-3) + 1e-300


def gamma_derivatives():
    for a, x in [(1, 1), (2, 3), (0.5, 0.2), (10, 12), (5, 1), (30, 20), (3, 7), (1.5, 0.01), (100, 130)]:
        a_, x_ = mpf(a), mpf(x)
        f = mp.exp((a_ - 1) * mp.log(x_) - x_ - mp.loggamma(a_))
        e("dgammapdx", [a, x], f)
        e("dgammapdxdx", [a, x], ((a_ - 1) / x_ - 1) * f, scale=f if a == 2 and x == 1 else 0)
        e("dgammapdadx", [a, x], (mp.log(x_) - mp.digamma(a_)) * f)
        small = P(a_, x_) < 0.5
        d1 = mp.diff(lambda s: P(s, x_), a_) if small else -mp.diff(lambda s: Q(s, x_), a_)
        d2 = mp.diff(lambda s: P(s, x_), a_, 2) if small else -mp.diff(lambda s: Q(s, x_), a_, 2)
        e("dgammapda", [a, x], d1, tol=1e-12)
        e("dgammapdada", [a, x], d2, tol=1e-12)
    # Shapes near the lower bound 1e-7, where psi(a) + 1/a and
    # psi'(a) - 1/a^2 are sums of terms of size 1/a and 1/a^2: the series
    # (x below 1) and the continued fraction (x from 1 + a on).
    for a, x in [(1e-7, 1e-3), (1e-7, 0.5), (1e-7, 1), (1e-7, 2), (1e-7, 10), (3e-6, 0.2), (3e-6, 5)]:
        a_, x_ = mpf(a), mpf(x)
        small = P(a_, x_) < 0.5
        d1 = mp.diff(lambda s: P(s, x_), a_) if small else -mp.diff(lambda s: Q(s, x_), a_)
        d2 = mp.diff(lambda s: P(s, x_), a_, 2) if small else -mp.diff(lambda s: Q(s, x_), a_, 2)
        e("dgammapda", [a, x], d1, tol=1e-12)
        e("dgammapdada", [a, x], d2, tol=1e-12)


def beta_family():
    pts = [(2, 3, 0.4), (0.5, 0.5, 0.01), (30, 40, 0.9), (1e-3, 5, 0.3), (100, 200, 0.33), (1000, 1000, 0.51),
           (5, 0.2, 0.999), (0.01, 0.01, 0.5), (50, 3, 0.95), (3, 50, 1e-3), (10, 10, 1e-20), (0.2, 8, 0.05),
           (5, 5, 1e-60), (1e-10, 2, 0.5), (2, 1e-10, 0.5), (1e5, 1e5, 0.501)]
    for a, b, x in pts:
        e("ibeta", [a, b, x], I)
        e("ibetatail", [a, b, x], Ic)
    for a, b, x in [(2, 3, 0.4), (0.5, 0.5, 0.01), (30, 40, 0.6), (1, 3, 0), (3, 1, 1), (0.5, 2, 0.999)]:
        e("betaden", [a, b, x], lambda a, b, x: x ** (a - 1) * (1 - x) ** (b - 1) / mp.beta(a, b))
    for a, b, p in [(2, 3, 0.3), (0.5, 0.5, 0.9), (30, 40, 1e-10), (1, 1, 0.25), (5, 0.2, 0.5), (100, 20, 0.7)]:
        add("e", call("invibeta", [a, b, p]), root(lambda x: I(a, b, x) - p, 0, 1))
        add("e", call("invibetatail", [a, b, p]), root(lambda x: p - Ic(a, b, x), 0, 1))
    for d1, d2, f in [(3, 10, 2.5), (1, 1, 1e6), (20, 30, 0.4), (5, 200, 1e-3), (0.5, 7, 40), (2, 2, 1e300),
                      (10, 1e6, 1.001)]:
        e("F", [d1, d2, f], F_cdf(d1, d2, f))
        e("Ftail", [d1, d2, f], F_cdf(d1, d2, f, True))
        e("fprob", [d1, d2, f], F_cdf(d1, d2, f, True))
        e("Fden", [d1, d2, f], lambda d1, d2, f: mp.exp(
            (d1 / 2) * mp.log(d1 / d2) + (d1 / 2 - 1) * mp.log(f) - ((d1 + d2) / 2) * mp.log1p(d1 * f / d2)
            - mp.log(mp.beta(d1 / 2, d2 / 2))))
    for d1, d2, p in [(3, 10, 0.05), (1, 1, 0.5), (20, 30, 0.99), (5, 200, 1e-8)]:
        a, b = mpf(d2) / 2, mpf(d1) / 2
        # invFtail: f with I_x(d2/2, d1/2) = p at x = d2/(d1 f + d2).
        xq = root(lambda x: I(a, b, x) - p, 0, 1)
        add("e", call("invFtail", [d1, d2, p]), (mpf(d2) / xq - d2) / d1)
        add("e", call("invfprob", [d1, d2, p]), (mpf(d2) / xq - d2) / d1)
        xf = root(lambda x: p - Ic(a, b, x), 0, 1)
        add("e", call("invF", [d1, d2, p]), (mpf(d2) / xf - d2) / d1)


def F_cdf(d1, d2, f, upper=False):
    """P(F <= f), or P(F > f) when upper, for the F distribution with d1
    and d2 degrees of freedom, through the incomplete beta function at the
    smaller of y = d1 f/(d1 f + d2) and 1 - y, which are formed apart."""
    d1, d2, f = mpf(d1), mpf(d2), mpf(f)
    y = d1 * f / (d1 * f + d2)
    if y <= 0.5:
        return Ic(d1 / 2, d2 / 2, y) if upper else I(d1 / 2, d2 / 2, y)
    x = d2 / (d1 * f + d2)
    return I(d2 / 2, d1 / 2, x) if upper else Ic(d2 / 2, d1 / 2, x)


def t_cdf(df, t):
    x = df / (df + t * t)
    tail = I(df / 2, mpf(1) / 2, x) / 2
    return 1 - tail if t > 0 else tail


def t_family():
    for df, t in [(10, 2), (1.5, -3), (1e5, 0.5), (3, -40), (25, 1e-3), (0.7, 12), (200, -9), (3, -1e100),
                  (1, 1e-20), (30, 8)]:
        e("t", [df, t], lambda df, t: t_cdf(df, t))
        e("ttail", [df, t], lambda df, t: t_cdf(df, -t))
        e("tprob", [df, t], lambda df, t: 2 * t_cdf(df, -abs(t)))
        e("tden", [df, t], lambda df, t: mp.exp(mp.loggamma((df + 1) / 2) - mp.loggamma(df / 2)
                                                 - mp.log(df * mp.pi) / 2 - (df + 1) / 2 * mp.log1p(t * t / df)))
    for df, p in [(5, 0.975), (10, 0.5 + 1e-10), (1, 0.75), (30, 1e-10), (2.5, 0.1)]:
        tq = root(lambda t: t_cdf(mpf(df), t) - p, *t_bracket(df, p))
        add("e", call("invt", [df, p]), tq)
        add("e", call("invttail", [df, p]), -tq)


def t_bracket(df, p):
    from scipy.stats import t as tdist
    q = float(tdist.ppf(p, df))
    return q - abs(q) * 1e-3 - 1e-300, q + abs(q) * 1e-3 + 1e-300


def discrete():
    for n, kk, p in [(10, 3, 0.3), (100, 5, 0.2), (1000, 600, 0.5), (50, 49, 0.99), (30, 1, 0.6), (1000, 5, 0.5),
                     (1e6, 5e5, 0.5), (20, 10, 1e-10)]:
        e("binomial", [n, kk, p], lambda n, kk, p: Ic(kk + 1, n - kk, p), cond=[2])
        e("binomialtail", [n, kk, p], lambda n, kk, p: I(kk, n - kk + 1, p), cond=[2])
        e("binomialp", [n, kk, p], lambda n, kk, p: mp.binomial(n, kk) * p ** kk * (1 - p) ** (n - kk), cond=[2])
    for n, kk, P_ in [(10, 3, 0.3), (100, 50, 0.9), (10, 0, 0.5), (20, 19, 1e-5)]:
        add("e", call("invbinomial", [n, kk, P_]),
            root(lambda p: Ic(kk + 1, n - kk, p) - P_, 0, 1))
    for n, kk, P_ in [(10, 3, 0.3), (100, 50, 0.9), (10, 10, 0.5), (20, 1, 1e-5)]:
        add("e", call("invbinomialtail", [n, kk, P_]),
            root(lambda p: P_ - I(kk, n - kk + 1, p), 0, 1))
    for n, kk, p in [(3, 5, 0.4), (2.5, 10, 0.8), (20, 3, 0.3), (1e-3, 4, 0.5), (100, 1000, 0.1)]:
        e("nbinomial", [n, kk, p], I(mpf(n), kk + 1, mpf(p)))
        e("nbinomialtail", [n, kk, p], Ic(mpf(n), kk, mpf(p)))
        e("nbinomialp", [n, kk, p], mp.exp(mp.loggamma(n + kk) - mp.loggamma(n) - mp.loggamma(kk + 1)
                                           + n * mp.log(p) + kk * mp.log1p(-mpf(p))))
    for n, kk, q in [(3, 5, 0.4), (2.5, 10, 0.8), (20, 0, 0.3)]:
        add("e", call("invnbinomial", [n, kk, q]), root(lambda p: q - I(mpf(n), kk + 1, p), 0, 1))
    for n, kk, q in [(3, 5, 0.4), (2.5, 10, 0.8)]:
        add("e", call("invnbinomialtail", [n, kk, q]), root(lambda p: Ic(mpf(n), kk, p) - q, 0, 1))

    def hp(N, K, n, i):
        return mp.binomial(K, i) * mp.binomial(N - K, n - i) / mp.binomial(N, n)

    for N, K, n, kk in [(10, 3, 4, 2), (100, 30, 20, 3), (1000, 500, 100, 40), (5000, 10, 300, 2), (60, 20, 30, 15),
                        (20000, 15000, 9000, 6800), (1000, 500, 500, 150), (50, 25, 25, 24)]:
        lo = max(0, n - N + K)
        e("hypergeometric", [N, K, n, kk], sum(hp(N, K, n, i) for i in range(lo, kk + 1)))
        e("hypergeometricp", [N, K, n, kk], hp(N, K, n, kk))
    for N, K, n in [(10, 3, 4), (100, 30, 20), (50, 50, 5), (1000, 10, 50)]:
        q = mpf(K) / N
        s = sum(mp.binomial(n, i) * q ** i * (1 - q) ** (n - i) / i for i in range(1, n + 1))
        e("E1overkBin", [N, K, n], s / (1 - (1 - q) ** n))
        lo = max(1, K + n - N)
        s = sum(hp(N, K, n, i) / i for i in range(lo, min(n, K) + 1))
        h0 = hp(N, K, n, 0) if K + n - N < 1 else 0
        e("E1overkHyp", [N, K, n], s / (1 - h0))


def near(x, rel=1e-4):
    """A bracket around an estimate of a root."""
    x = float(x)
    return x - abs(x) * rel - 1e-300, x + abs(x) * rel + 1e-300


def beta_of_f(f, a, b):
    """The noncentral beta variate that the noncentral F variate f with
    2a and 2b degrees of freedom maps to."""
    return a * f / (a * f + b)


def noncentral():
    from scipy import stats
    from scipy.optimize import brentq
    def nt_cdf(df, d, t):
        g = lambda u: Phi(t * mp.sqrt(u / df) - d) * mp.exp((df / 2 - 1) * mp.log(u) - u / 2 - (df / 2) * mp.log(2)
                                                            - mp.loggamma(df / 2))
        return mp.quad(g, [0, df / 4, df, 4 * df, 16 * df, mp.inf])

    def nt_den(df, d, t):
        g = lambda u: mp.npdf(t * mp.sqrt(u / df) - d) * mp.sqrt(u / df) * mp.exp(
            (df / 2 - 1) * mp.log(u) - u / 2 - (df / 2) * mp.log(2) - mp.loggamma(df / 2))
        return mp.quad(g, [0, df / 4, df, 4 * df, 16 * df, mp.inf])

    mp.mp.dps = 30
    for df, d, t in [(10, 1, 2), (5, -2, 0.5), (30, 3, 4), (3, 0.5, -1)]:
        v = nt_cdf(mpf(df), mpf(d), mpf(t))
        e("nt", [df, d, t], v)
        e("nttail", [df, d, t], 1 - v)
        e("ntden", [df, d, t], nt_den(mpf(df), mpf(d), mpf(t)))
    # Tails.
    for df, d, t in [(10, 1, 20), (10, 1, -20), (4, 3, 1e-3)]:
        v = nt_cdf(mpf(df), mpf(d), mpf(t))
        e("nt", [df, d, t], v)
        e("nttail", [df, d, t], nt_cdf(mpf(df), -mpf(d), -mpf(t)))
    for df, d, p in [(10, 1, 0.5), (5, -2, 0.9)]:
        add("e", call("invnt", [df, d, p]), root(lambda t: nt_cdf(mpf(df), mpf(d), t) - p, *near(stats.nct.ppf(p, df, d))))
        add("e", call("invnttail", [df, d, p]), root(lambda t: 1 - nt_cdf(mpf(df), mpf(d), t) - p, *near(stats.nct.isf(p, df, d))))
    for df, t, p in [(10, 1, 0.3)]:
        add("e", call("npnt", [df, t, p]), root(lambda d: nt_cdf(mpf(df), d, mpf(t)) - p,
                 *near(brentq(lambda d: stats.nct.cdf(t, df, d) - p, -20, 20))), tol=1e-11)
    mp.mp.dps = 40

    def poisson_mix(lam, term):
        h = lam / 2
        return mp.nsum(lambda j: mp.exp(-h + j * mp.log(h) - mp.loggamma(j + 1)) * term(j), [0, mp.inf]) \
            if h > 0 else term(0)

    for df, lam, x in [(4, 2, 3), (5, 10, 30), (1.5, 0.3, 0.2), (10, 50, 40), (3, 2, 1e-5), (4, 2, 150),
                       (2, 5, 1e-50)]:
        df_, lam_, x_ = mpf(df), mpf(lam), mpf(x)
        cdf = poisson_mix(lam_, lambda j: P(df_ / 2 + j, x_ / 2))
        tail = poisson_mix(lam_, lambda j: Q(df_ / 2 + j, x_ / 2))
        den = poisson_mix(lam_, lambda j: mp.exp((df_ / 2 + j - 1) * mp.log(x_ / 2) - x_ / 2
                                                 - mp.loggamma(df_ / 2 + j)) / 2)
        for name in ["nchi2", "nchi"]:
            e(name, [df, lam, x], cdf)
        e("nchi2tail", [df, lam, x], tail)
        e("nchi2den", [df, lam, x], den)
    # Near 0 with a large noncentrality the first terms of the mixture carry
    # the density, which a sum from the Poisson mode loses; far below the
    # mean the CDF underflows to 0 and the tail is 1.
    # The value moves with np as e^(-np/2) does: a rounding of np moves it by
    # np/2 half-units.
    for df, lam, x in [(2, 100, 1e-300), (0.3, 100, 1e-100), (1, 2000, 1e-300)]:
        e("nchi2den", [df, lam, x],
          lambda df_, lam_, x_: poisson_mix(lam_, lambda j: mp.exp((df_ / 2 + j - 1) * mp.log(x_ / 2) - x_ / 2
                                                                   - mp.loggamma(df_ / 2 + j)) / 2), cond=[1, 2])
    for df, lam, x in [(2, 9999, 1e-300), (5, 9999, 1)]:
        df_, lam_, x_ = mpf(df), mpf(lam), mpf(x)
        cdf = poisson_mix(lam_, lambda j: P(df_ / 2 + j, x_ / 2))
        e("nchi2", [df, lam, x], cdf)
        e("nchi2tail", [df, lam, x], 1 - cdf)
    for df, lam, p in [(4, 2, 0.5), (5, 10, 0.05)]:
        df_, lam_ = mpf(df), mpf(lam)
        q = root(lambda x: poisson_mix(lam_, lambda j: P(df_ / 2 + j, x / 2)) - p, *near(stats.ncx2.ppf(p, df, lam)))
        add("e", call("invnchi2", [df, lam, p]), q)
        qt = root(lambda x: p - poisson_mix(lam_, lambda j: Q(df_ / 2 + j, x / 2)), *near(stats.ncx2.isf(p, df, lam)))
        add("e", call("invnchi2tail", [df, lam, p]), qt)
    for df, x, p in [(4, 3, 0.3)]:
        df_, x_ = mpf(df), mpf(x)
        lam = root(lambda L: p - poisson_mix(L, lambda j: P(df_ / 2 + j, x_ / 2)),
                   *near(brentq(lambda L: stats.ncx2.cdf(x, df, L) - p, 1e-6, 100)))
        add("e", call("npnchi2", [df, x, p]), lam, tol=1e-11)

    for a, b, lam, x in [(2, 3, 5, 0.4), (1.5, 5, 2, 0.3), (10, 4, 40, 0.8)]:
        a_, b_, lam_, x_ = mpf(a), mpf(b), mpf(lam), mpf(x)
        e("nibeta", [a, b, lam, x], poisson_mix(lam_, lambda j: I(a_ + j, b_, x_)))
        e("nbetaden", [a, b, lam, x], poisson_mix(lam_, lambda j: x_ ** (a_ + j - 1) * (1 - x_) ** (b_ - 1)
                                                   / mp.beta(a_ + j, b_)))
    for a, b, lam, p in [(2, 3, 5, 0.4)]:
        a_, b_, lam_ = mpf(a), mpf(b), mpf(lam)
        add("e", call("invnibeta", [a, b, lam, p]),
            root(lambda x: poisson_mix(lam_, lambda j: I(a_ + j, b_, x)) - p,
                 *near(beta_of_f(stats.ncf.ppf(p, 2 * a, 2 * b, lam), a, b))))
    for d1, d2, lam, f in [(3, 10, 2, 1.5), (5, 20, 8, 3), (2, 6, 0.5, 0.2), (4, 30, 3, 40)]:
        a_, b_, lam_ = mpf(d1) / 2, mpf(d2) / 2, mpf(lam)
        x_ = mpf(d1) * f / (mpf(d1) * f + d2)
        cdf = poisson_mix(lam_, lambda j: I(a_ + j, b_, x_))
        tail = poisson_mix(lam_, lambda j: Ic(a_ + j, b_, x_))
        dxdf = mpf(d1) * d2 / (mpf(d1) * f + d2) ** 2
        den = poisson_mix(lam_, lambda j: x_ ** (a_ + j - 1) * (1 - x_) ** (b_ - 1) / mp.beta(a_ + j, b_)) * dxdf
        e("nF", [d1, d2, lam, f], cdf)
        e("nFtail", [d1, d2, lam, f], tail)
        e("nFden", [d1, d2, lam, f], den)
    for d1, d2, lam, p in [(3, 10, 2, 0.5)]:
        a_, b_, lam_ = mpf(d1) / 2, mpf(d2) / 2, mpf(lam)

        def fx(f):
            return mpf(d1) * f / (mpf(d1) * f + d2)
        add("e", call("invnF", [d1, d2, lam, p]),
            root(lambda f: poisson_mix(lam_, lambda j: I(a_ + j, b_, fx(f))) - p, *near(stats.ncf.ppf(p, d1, d2, lam))))
        add("e", call("invnFtail", [d1, d2, lam, p]),
            root(lambda f: p - poisson_mix(lam_, lambda j: Ic(a_ + j, b_, fx(f))), *near(stats.ncf.isf(p, d1, d2, lam))))
    for d1, d2, f, p in [(3, 10, 1.5, 0.4)]:
        a_, b_ = mpf(d1) / 2, mpf(d2) / 2
        x_ = mpf(d1) * f / (mpf(d1) * f + d2)
        add("e", call("npnF", [d1, d2, f, p]),
            root(lambda L: p - poisson_mix(L, lambda j: I(a_ + j, b_, x_)),
                 *near(brentq(lambda L: stats.ncf.cdf(f, d1, d2, L) - p, 1e-6, 100))), tol=1e-11)
    mp.mp.dps = 50


def binormal_cdf(h, k_, r):
    s = mp.sqrt(1 - r * r)
    return mp.quad(lambda x: mp.npdf(x) * Phi((k_ - r * x) / s), [-mp.inf, min(h, 0), h])


def multinormal():
    mp.mp.dps = 30
    for h, k_, r in [(0.5, -0.3, 0.7), (-1, 2, -0.4), (1.5, 1.5, 0.9), (-3, -2, 0.2), (0, 0, 0.5), (2, -1, -0.95),
                     (-5, -5, 0.3), (3, 4, 0.999)]:
        v = binormal_cdf(mpf(h), mpf(k_), mpf(r))
        # Owen's series is exact to about 1e-15 in absolute terms.
        e("binormal", [h, k_, r], v, scale=1e-2)
        e("binorm", [h, k_, r], v, scale=1e-2)

    def tri(x1, x2, x3, r12, r13, r23):
        # Plackett's identity, integrated exactly.
        def dens2(a, b, r):
            return mp.exp(-(a * a - 2 * r * a * b + b * b) / (2 * (1 - r * r))) / (2 * mp.pi * mp.sqrt(1 - r * r))

        def g(t):
            e12, e13 = t * r12, t * r13
            F, H = 1 - e12 ** 2, 1 - e13 ** 2
            G = 1 - e12 ** 2 - e13 ** 2 - r23 ** 2 + 2 * e12 * e13 * r23
            t1 = dens2(x1, x2, e12) * Phi((F * x3 - (e13 - e12 * r23) * x1 - (r23 - e13 * e12) * x2) / mp.sqrt(G * F)) * r12
            t2 = dens2(x1, x3, e13) * Phi((H * x2 - (e12 - e13 * r23) * x1 - (r23 - e13 * e12) * x3) / mp.sqrt(G * H)) * r13
            return t1 + t2
        return binormal_cdf(x2, x3, r23) * Phi(x1) + mp.quad(g, [0, 1])

    for args in [(0.5, -0.2, 1, 0.3, 0.2, 0.5), (0, 0, 0, 0.5, 0.5, 0.5), (1, 2, -1, -0.3, 0.4, 0.1)]:
        v = tri(*[mpf(a) for a in args])
        # The quadrature of the caller's order: 10 points by default; 100
        # points reach full accuracy.
        e("trinormal", list(args), v, tol=1e-6)
        e("trinormal", list(args) + [100], v)
    mp.mp.dps = 50


def closed_families():
    def cauchy_cdf(a, b, x):
        return mpf(1) / 2 + mp.atan((x - a) / b) / mp.pi

    for a, b, x in [(0, 1, 1), (0.5, 2, 1), (0, 1, 1e8), (0, 1, -1e8), (1e10, 1, 1e10 + 3), (0, 1e-50, 1e-49),
                    (0, 1, 1e300)]:
        e("cauchy", [a, b, x], cauchy_cdf)
        e("cauchytail", [a, b, x], lambda a, b, x: mp.atan(b / (x - a)) / mp.pi if x > a else 1 - cauchy_cdf(a, b, x))
        e("cauchyden", [a, b, x], lambda a, b, x: b / mp.pi / (b * b + (x - a) ** 2))
        e("lncauchyden", [a, b, x], lambda a, b, x: mp.log(b / mp.pi / (b * b + (x - a) ** 2)))
    for a, b, p in [(0, 1, 0.75), (1, 2, 1e-8), (0, 1, 0.5 + 1e-10), (0, 1, 0.99999999), (-1, 0.5, 0.3)]:
        e("invcauchy", [a, b, p], lambda a, b, p: a + b * mp.tan(mp.pi * (p - mpf(1) / 2)),
          scale=1e-9 if abs(p - 0.5) < 1e-9 else 0)
        e("invcauchytail", [a, b, p], lambda a, b, p: a + b * mp.tan(mp.pi * (mpf(1) / 2 - p)),
          scale=1e-9 if abs(p - 0.5) < 1e-9 else 0)

    def lap_cdf(m, b, x):
        return mp.exp((x - m) / b) / 2 if x < m else 1 - mp.exp(-(x - m) / b) / 2

    for m, b, x in [(0.5, 2, 1), (0.5, 2, -1), (0, 1, 1e-10), (0, 1, 40), (0, 1, -700), (0, 1e-300, 1e-298)]:
        e("laplace", [m, b, x], lap_cdf)
        e("laplacetail", [m, b, x], lambda m, b, x: lap_cdf(-m, b, -x))
        e("laplaceden", [m, b, x], lambda m, b, x: mp.exp(-abs(x - m) / b) / (2 * b))
        e("lnlaplaceden", [m, b, x], lambda m, b, x: -abs(x - m) / b - mp.log(2 * b))
    for m, b, p in [(0, 1, 0.3), (1, 2, 0.9), (0, 1, 1e-8), (0, 1, 0.5 + 1e-10)]:
        def invlap(m, b, p):
            return m + b * mp.log(2 * p) if p < 0.5 else m - b * mp.log(2 - 2 * p)
        e("invlaplace", [m, b, p], invlap, scale=1e-9 if abs(p - 0.5) < 1e-9 else 0)
        e("invlaplacetail", [m, b, p], lambda m, b, p: invlap(m, b, 1 - p), scale=1e-9 if abs(p - 0.5) < 1e-9 else 0)
    for b, x in [(2, 1), (1, 1e-10), (1e-3, 5), (3, 1e6), (1, 700)]:
        e("exponential", [b, x], lambda b, x: -mp.expm1(-x / b))
        e("exponentialtail", [b, x], lambda b, x: mp.exp(-x / b))
        e("exponentialden", [b, x], lambda b, x: mp.exp(-x / b) / b)
    for b, p in [(2, 0.5), (1, 0.0005), (1, 1e-10), (3, 0.999), (1, 0.002)]:
        e("invexponential", [b, p], lambda b, p: -b * mp.log1p(-p))
        e("invexponentialtail", [b, p], lambda b, p: -b * mp.log(p))

    def wcdf(a, b, g, x):
        return -mp.expm1(-((x - g) / b) ** a)

    for a, b, g, x in [(1.5, 2, 0, 1), (2, 1, 0, 1e-5), (0.5, 3, 1, 2), (2, 1, 0, 0.1), (3, 2, -1, 5),
                       (2, 1, 0, 0.0005)]:
        for args, f in [([a, b, x], (lambda a, b, x: wcdf(a, b, 0, x))), ([a, b, g, x], wcdf)]:
            if len(args) == 3 and g != 0:
                continue
            e("weibull", args, f)
            e("weibulltail", args, lambda *q: 1 - f(*q))
            e("weibullden", args, lambda *q: mp.diff(lambda t: f(*(list(q[:-1]) + [t])), q[-1]))
    for a, b, g, p in [(1.5, 2, 0, 0.3), (2, 1, 0, 1e-10), (0.5, 3, 1, 0.0005), (3, 2, -1, 0.999)]:
        e("invweibull", [a, b, g, p], lambda a, b, g, p: g + b * (-mp.log1p(-p)) ** (1 / a))
        e("invweibulltail", [a, b, g, p], lambda a, b, g, p: g + b * (-mp.log(p)) ** (1 / a))

    def phcdf(a, b, g, x):
        return -mp.expm1(-b * (x - g) ** a)

    for a, b, g, x in [(1.5, 2, 0, 1), (2, 1, 0, 1e-5), (0.5, 3, 1, 2), (3, 0.5, -1, 1.2)]:
        e("weibullph", [a, b, g, x], phcdf)
        e("weibullphtail", [a, b, g, x], lambda *q: 1 - phcdf(*q))
        e("weibullphden", [a, b, g, x], lambda a, b, g, x: a * b * (x - g) ** (a - 1) * mp.exp(-b * (x - g) ** a))
    for a, b, g, p in [(1.5, 2, 0, 0.3), (2, 1, 0, 1e-10), (1, 2, 0, 0.5)]:
        e("invweibullph", [a, b, g, p], lambda a, b, g, p: g + (-mp.log1p(-p) / b) ** (1 / a))
        e("invweibullphtail", [a, b, g, p], lambda a, b, g, p: g + (-mp.log(p) / b) ** (1 / a))
    # Far tails, down to exp(-700), at arguments whose power ((x - g)/b)^a
    # or b (x - g)^a is exact or one rounding: the functions keep all their
    # digits there (they formed the power as exp(a ln(.)), whose rounding
    # times the exponent cost three). The tails are exp(-u) itself, which
    # 1 less the distribution function would lose at any precision.
    def wpow(a, b, g, x):
        return ((x - g) / b) ** a

    for a, b, g, x in [(1, 1, 0, 700), (2, 1, 0, 26), (0.5, 1, 0, 490000), (3, 2, 0, 17), (2, 0.5, 0, 13),
                       (1.5, 4, 1, 301), (2, 1, 0, 1e-150), (0.5, 1, 0, 1e-300)]:
        for args in ([a, b, x], [a, b, g, x]):
            if len(args) == 3 and g != 0:
                continue
            full = (lambda f: (lambda a, b, x: f(a, b, 0, x))) if len(args) == 3 else (lambda f: f)
            e("weibull", args, full(lambda a, b, g, x: -mp.expm1(-wpow(a, b, g, x))))
            e("weibulltail", args, full(lambda a, b, g, x: mp.exp(-wpow(a, b, g, x))))
            e("weibullden", args, full(lambda a, b, g, x: a / b * ((x - g) / b) ** (a - 1) * mp.exp(-wpow(a, b, g, x))))
    for a, b, g, x in [(1, 1, 0, 700), (2, 1, 0, 26), (0.5, 2, 0, 122500), (3, 0.25, 0, 14), (2, 3, 1, 16),
                       (2, 1, 0, 1e-150)]:
        e("weibullph", [a, b, g, x], phcdf)
        e("weibullphtail", [a, b, g, x], lambda a, b, g, x: mp.exp(-b * (x - g) ** a))
        e("weibullphden", [a, b, g, x], lambda a, b, g, x: a * b * (x - g) ** (a - 1) * mp.exp(-b * (x - g) ** a))

    def igcdf(m, lam, x):
        q = mp.sqrt(lam / x)
        return Phi(q * (x / m - 1)) + mp.exp(2 * lam / m) * Phi(-q * (x / m + 1))

    for m, lam, x in [(1, 1, 1), (1.5, 2, 1), (2, 50, 1.9), (1, 0.5, 1e-3), (3, 1, 30), (1, 1, 50), (2, 5, 30),
                      (1, 1, 1000)]:
        e("igaussian", [m, lam, x], igcdf, cond=[0, 1, 2])
        e("igaussiantail", [m, lam, x], lambda m, lam, x: Phi(-mp.sqrt(lam / x) * (x / m - 1))
          - mp.exp(2 * lam / m) * Phi(-mp.sqrt(lam / x) * (x / m + 1)), cond=[0, 1, 2])
        e("igaussianden", [m, lam, x], lambda m, lam, x: mp.sqrt(lam / (2 * mp.pi * x ** 3))
          * mp.exp(-lam * (x - m) ** 2 / (2 * m * m * x)), cond=[0, 1, 2])
        e("lnigaussianden", [m, lam, x], lambda m, lam, x: mp.log(mp.sqrt(lam / (2 * mp.pi * x ** 3)))
          - lam * (x - m) ** 2 / (2 * m * m * x))
    # Far out, where (x - m)^2 and l o overflow as products: the density
    # underflows to 0 and its logarithm is still a double.
    for m, lam, x in [(1e-5, 1e-5, 1e300), (2, 1e-300, 1e300)]:
        e("igaussianden", [m, lam, x], 0)
    for m, lam, x in [(1, 1, 1e300), (3, 300, 1e300), (1e-5, 1e-5, 1e300)]:
        e("lnigaussianden", [m, lam, x], lambda m, lam, x: mp.log(mp.sqrt(lam / (2 * mp.pi * x ** 3)))
          - lam * (x - m) ** 2 / (2 * m * m * x))
    for m, lam, p in [(1, 1, 0.3), (2, 5, 0.9)]:
        add("e", call("invigaussian", [m, lam, p]),
            root(lambda x: igcdf(mpf(m), mpf(lam), x) - p, 1e-3, 50), tol=1e-11)
        add("e", call("invigaussiantail", [m, lam, p]),
            root(lambda x: 1 - igcdf(mpf(m), mpf(lam), x) - p, 1e-3, 50), tol=1e-11)
    for a, b, x in [(1, 1, 1), (2.5, 3, 0.7), (100, 1, 1e-3), (0.5, 1e-5, 1e5)]:
        e("lnigammaden", [a, b, x], lambda a, b, x: a * mp.log(b) - mp.loggamma(a) - (a + 1) * mp.log(x) - b / x)
    for mu, s, nu, x in [(0, 1, 1, 0), (1, 2, 5, 3), (0, 1, 30, 1e-8), (0, 1, 3, 1e20), (-2, 0.5, 1e6, -1)]:
        e("lngentden", [mu, s, nu, x], lambda mu, s, nu, x: mp.loggamma((nu + 1) / 2) - mp.loggamma(nu / 2)
          - mp.log(nu * mp.pi) / 2 - mp.log(s) - (nu + 1) / 2 * mp.log1p(((x - mu) / s) ** 2 / nu))


def large_shapes():
    # Densities and point probabilities whose logarithm is a difference of
    # large log-gamma values, and far tails.
    def lgam_den(a, b, g, x):
        return mp.exp((a - 1) * mp.log(x - g) - (x - g) / b - mp.loggamma(a) - a * mp.log(b))

    for a, b, g, x in [(1e6, 1, 0, 1e6), (1e8, 2, 0, 2e8 + 3e4), (0.5, 1, 0, 1e-200), (3e4, 0.5, 10, 1.5e4 + 10)]:
        e("gammaden", [a, b, g, x], lgam_den)
    for d, x in [(2e6, 2e6 + 1000), (1e-3, 1e-5), (400, 420)]:
        e("chi2den", [d, x], lambda d, x: lgam_den(d / 2, 2, 0, x))
    for m, kk in [(1e8, 1e8 - 1e4), (0.5, 300), (1e4, 1e4 + 5)]:
        e("poissonp", [m, kk], lambda m, kk: mp.exp(-m + kk * mp.log(m) - mp.loggamma(kk + 1)))
    for a, b, x in [(1e5, 1e5, 0.5), (1e3, 2e3, 0.33), (5e4, 3, 0.99995)]:
        e("betaden", [a, b, x], lambda a, b, x: mp.exp((a - 1) * mp.log(x) + (b - 1) * mp.log1p(-x) - mp.log(mp.beta(a, b))))
    for d1, d2, f in [(1e5, 1e5, 1), (2e6, 30, 0.9)]:
        e("Fden", [d1, d2, f], lambda d1, d2, f: mp.exp(
            (d1 / 2) * mp.log(d1 / d2) + (d1 / 2 - 1) * mp.log(f) - ((d1 + d2) / 2) * mp.log1p(d1 * f / d2)
            - mp.log(mp.beta(d1 / 2, d2 / 2))))
    for df, t in [(1e10, 1), (3e6, -2)]:
        e("tden", [df, t], lambda df, t: mp.exp(mp.loggamma((df + 1) / 2) - mp.loggamma(df / 2)
                                                 - mp.log(df * mp.pi) / 2 - (df + 1) / 2 * mp.log1p(t * t / df)))
    for n, kk, p in [(1e6, 3e5, 0.3), (5e5, 1, 1e-6)]:
        e("binomialp", [n, kk, p], lambda n, kk, p: mp.exp(mp.loggamma(n + 1) - mp.loggamma(kk + 1)
                                                           - mp.loggamma(n - kk + 1) + kk * mp.log(p) + (n - kk) * mp.log1p(-p)))
    for n, kk, p in [(1e5, 1e5, 0.5), (0.5, 1e6, 1e-6)]:
        e("nbinomialp", [n, kk, p], lambda n, kk, p: mp.exp(mp.loggamma(n + kk) - mp.loggamma(n) - mp.loggamma(kk + 1)
                                                            + n * mp.log(p) + kk * mp.log1p(-p)))
    for N, K, n, kk in [(100000, 50000, 50000, 25000), (60000, 300, 20000, 100)]:
        e("hypergeometricp", [N, K, n, kk], lambda N, K, n, kk: mp.exp(
            mp.loggamma(K + 1) - mp.loggamma(kk + 1) - mp.loggamma(K - kk + 1)
            + mp.loggamma(N - K + 1) - mp.loggamma(n - kk + 1) - mp.loggamma(N - K - n + kk + 1)
            - mp.loggamma(N + 1) + mp.loggamma(n + 1) + mp.loggamma(N - n + 1)))
    for df, t in [(3, 1e10), (0.5, 1e50), (50, 40)]:
        e("ttail", [df, t], lambda df, t: t_cdf(df, -t))
    # Beyond |t| = 1.3e154 the square t^2 overflows, and for small degrees
    # of freedom x = df/(t^2 + df) falls below the smallest double while
    # the tails are still far from 0 (for df = 2e-10 they are near 1/2).
    for df, t in [(0.1, 1e155), (1, 1e200), (0.1, -1e300), (2e-10, 1e300), (0.5, -1e250), (1e-5, 3e200)]:
        e("t", [df, t], lambda df, t: t_cdf(df, t))
        e("ttail", [df, t], lambda df, t: t_cdf(df, -t))
        e("tprob", [df, t], lambda df, t: 2 * t_cdf(df, -abs(t)))
    for df, t in [(0.1, 1e155), (0.5, -1e200), (2e-10, 1e150), (1e-5, 1e300), (1, -1e120)]:
        e("tden", [df, t], lambda df, t: mp.exp(mp.loggamma((df + 1) / 2) - mp.loggamma(df / 2)
                                                 - mp.log(df * mp.pi) / 2 - (df + 1) / 2 * mp.log1p(t * t / df)),
          tol=1e-12)
    # Shapes near 1e17, where the count a + b - 2 no longer holds the
    # digits of b - 1 (and df1 + df2 those of df2).
    for d1, d2, f in [(2e17, 10, 1), (1e17, 3, 2), (6e16, 1, 0.7)]:
        e("Fden", [d1, d2, f], lambda d1, d2, f: mp.exp(
            (d1 / 2) * mp.log(d1 / d2) + (d1 / 2 - 1) * mp.log(f) - ((d1 + d2) / 2) * mp.log1p(d1 * f / d2)
            - mp.log(mp.beta(d1 / 2, d2 / 2))), cond=[0, 1, 2])
    for a, b, x in [(1e17, 3, 1 - 2.0 ** -53), (4e16, 2.5, 1 - 2.0 ** -52)]:
        e("betaden", [a, b, x], lambda a, b, x: mp.exp((a - 1) * mp.log(x) + (b - 1) * mp.log1p(-x) - mp.log(mp.beta(a, b))),
          tol=1e-12)
    for d1, d2, f in [(5, 10, 1e100), (3, 4, 1e-100)]:
        e("Ftail", [d1, d2, f], F_cdf(d1, d2, f, True))
        e("F", [d1, d2, f], F_cdf(d1, d2, f))
    for a, x in [(2, 700), (1e-3, 1e-200), (1e3, 1e4)]:
        e("gammaptail", [a, x], Q)
        e("gammap", [a, x], P)
    for a, x in [(1e5, 1e5), (3e4, 3.05e4), (0.5, 1e-100)]:
        e("dgammapdx", [a, x], lambda a, x: mp.exp((a - 1) * mp.log(x) - x - mp.loggamma(a)))
    for a, x in [(1e4, 1e4 + 50)]:
        e("dgammapda", [a, x], lambda a, x: -mp.diff(lambda s: Q(s, x), a), tol=1e-12)
    for a, b, x in [(1.5, 1e6, 1e-6), (0.5, 2e5, 3e-6)]:
        e("betaden", [a, b, x], lambda a, b, x: mp.exp((a - 1) * mp.log(x) + (b - 1) * mp.log1p(-x) - mp.log(mp.beta(a, b))))
    for N, K, n in [(1000000, 1, 100), (200, 199, 150)]:
        q = mpf(K) / N
        s = sum(mp.binomial(n, i) * q ** i * (1 - q) ** (n - i) / i for i in range(1, n + 1))
        e("E1overkBin", [N, K, n], s / -mp.expm1(n * mp.log1p(-q)))
    for N, K, n in [(10000, 2, 50), (300, 5, 20)]:
        hp = lambda i: mp.binomial(K, i) * mp.binomial(N - K, n - i) / mp.binomial(N, n)
        s = sum(hp(i) / i for i in range(1, min(n, K) + 1))
        e("E1overkHyp", [N, K, n], s / sum(hp(i) for i in range(1, min(n, K) + 1)))
    e("cauchyden", [0, 1e300, 1e300], lambda a, b, x: 1 / (2 * mp.pi * b))


def multiple_comparisons():
    # Quadrature rules of fixed size: the range distribution to about 1e-9,
    # Dunnett's to the Hermite rule's error (1.3e-5 for five comparisons),
    # and the inverses to their tolerance of 1e-4 on q. The double integrals
    # are scipy's adaptive quadrature in doubles, far inside those bounds.
    from scipy import integrate
    from scipy.optimize import brentq
    from scipy.special import gammaln, ndtr
    import math
    import numpy as np

    def npdf(z):
        return math.exp(-z * z / 2) / math.sqrt(2 * math.pi)

    def wrange(kk, w):
        f = lambda y: npdf(y) * (ndtr(y) - ndtr(y - w)) ** (kk - 1)
        return kk * (integrate.quad(f, -np.inf, 0, epsabs=1e-15, epsrel=1e-13)[0]
                     + integrate.quad(f, 0, np.inf, epsabs=1e-15, epsrel=1e-13)[0])

    def srange(kk, r, df, q):
        if df is None:
            return wrange(kk, q) ** r
        dens = lambda u: math.exp(math.log(2) + (df / 2) * math.log(df / 2) - gammaln(df / 2)
                                  + (df - 1) * math.log(u) - df * u * u / 2) if u > 0 else 0.0
        return integrate.quad(lambda u: dens(u) * wrange(kk, q * u) ** r, 0, np.inf, epsabs=1e-15, epsrel=1e-13,
                              limit=200)[0]

    def dunnett(kk, df, x):
        r2 = np.sqrt(2)
        inf = lambda x: integrate.quad(lambda z: npdf(z) * (ndtr(z + r2 * x) - ndtr(z - r2 * x)) ** kk,
                                       -np.inf, np.inf, epsabs=1e-15, epsrel=1e-13)[0]
        if df is None:
            return inf(x)
        h = df / 2
        return integrate.quad(lambda t: math.exp((h - 1) * math.log(t) - t - gammaln(h)) * inf(math.sqrt(t / h) * x)
                              if t > 0 else 0.0,
                              0, np.inf, epsabs=1e-15, epsrel=1e-13, limit=200)[0]

    for kk, r, df, q in [(3, 1, 10, 3.5), (5, 1, 20, 4), (4, 2, 20, 4), (2, 1, None, 2.5)]:
        v = srange(kk, r, df, q)
        args = [kk, r, "." if df is None else df, q]
        add("e", call("srangeprob", args), v, tol=1e-9, sre=1)
        if r == 1:
            add("e", call("tukeyprob", [kk, args[2], q]), v, tol=1e-9, sre=1)
    for kk, df, p in [(3, 10, 0.95), (5, None, 0.9)]:
        q = brentq(lambda q: srange(kk, 1, df, q) - p, 2, 6, xtol=1e-13)
        dfa = "." if df is None else df
        add("e", call("invtukeyprob", [kk, dfa, p]), q, tol=1e-4, sre=1)
        add("e", call("invsrangeprob", [kk, 1, dfa, p]), q, tol=1e-4, sre=1)
    # Far in the upper tail the secant from the closed-form start (the one
    # with the df correction above 120 degrees of freedom) overshoots to 0
    # or wanders for its 50 steps; the probability there is flat. For 30000
    # degrees of freedom the quantile differs from the infinite-df one by
    # 5e-7, far inside the tolerance, and the function takes the
    # infinite-df path.
    for kk, df, p, ref_df in [(10, 1000, 0.999, 1000), (10, 30000, 0.999, None), (50, 30000, 0.999, None),
                              (100, 1000, 0.999, 1000)]:
        q = brentq(lambda q: srange(kk, 1, ref_df, q) - p, 3, 12, xtol=1e-12)
        add("e", call("invtukeyprob", [kk, df, p]), q, tol=1e-4, sre=1)
    def srange_upper(kk, r, df, q):
        # 1 - P, integrated as such, with break points where the range's
        # probability turns (u near 1/q and its multiples) so that the
        # adaptive rule sees the sliver a large q leaves.
        dens = lambda u: math.exp(math.log(2) + (df / 2) * math.log(df / 2) - gammaln(df / 2)
                                  + (df - 1) * math.log(u) - df * u * u / 2) if u > 0 else 0.0
        pts = sorted(set([0, 1e-4, 1e-3, 1e-2, 0.03, 0.1, 0.3, 1, 3] + [c / q for c in (1, 2, 4, 8, 16)]))
        return sum(integrate.quad(lambda u: dens(u) * (1 - wrange(kk, q * u) ** r), a, b, epsabs=1e-300,
                                  epsrel=1e-11, limit=400)[0]
                   for a, b in zip(pts, pts[1:] + [np.inf]))

    # The upper tail for few degrees of freedom and a large q, where the
    # probability's rise is a sliver of the first interval of the fixed
    # rule in s: the p-value 1 - P itself, to 1e-8.
    for kk, r, df, q in [(3, 1, 2, 100), (10, 1, 2, 40), (3, 1, 5, 20), (10, 1, 5, 12), (4, 3, 20, 8),
                         (2, 1, 2, 0.5)]:
        add("e", "1-" + call("srangeprob", [kk, r, df, q]), srange_upper(kk, r, df, q), tol=1e-8)
    # df 322, the last finite one, takes Gamma(df / 2 + 17) / Gamma(18)
    # beyond the doubles in the Laguerre weights.
    for kk, df, x in [(1, None, 1.3), (3, None, 2), (3, 10, 2), (2, 30, 2.2), (3, 322, 2.35)]:
        dfa = "." if df is None else df
        add("e", call("dunnettprob", [kk, dfa, x]), dunnett(kk, df, x), tol=2e-5, sre=1)
    for kk, df, p in [(3, 10, 0.95), (3, 322, 0.95)]:
        add("e", call("invdunnettprob", [kk, df, p]), brentq(lambda x: dunnett(kk, df, x) - p, 1.5, 4, xtol=1e-13),
            tol=1e-4, sre=1)
    def dunnett_upper(kk, df, x):
        # 1 - P integrated as such, with break points where the
        # infinite-df probability turns (t near h (c/x)^2).
        r2 = np.sqrt(2)
        inf = lambda y: integrate.quad(lambda z: npdf(z) * (ndtr(z + r2 * y) - ndtr(z - r2 * y)) ** kk,
                                       -np.inf, np.inf, epsabs=1e-15, epsrel=1e-13)[0]
        h = df / 2
        pts = sorted(set([0, 1e-4, 1e-3, 1e-2, 0.1, 1, 3, 10] + [h * (c / x) ** 2 for c in (0.5, 1, 2, 4, 8)]))
        f = lambda t: math.exp((h - 1) * math.log(t) - t - gammaln(h)) * (1 - inf(math.sqrt(t / h) * x)) if t > 0 else 0.0
        return sum(integrate.quad(f, a, b, epsabs=1e-300, epsrel=1e-10, limit=400)[0]
                   for a, b in zip(pts, pts[1:] + [np.inf]))

    # The upper tail for few degrees of freedom and a large x, where the
    # rise of the probability lies below the first Laguerre node: the
    # p-value itself, to the error of the 12-point Hermite rule inside.
    for kk, df, x in [(1, 2, 12), (3, 2, 40), (3, 5, 12), (10, 5, 6)]:
        add("e", "1-" + call("dunnettprob", [kk, df, x]), dunnett_upper(kk, df, x), tol=1e-4)


def time_units():
    for ms in [3600000, 1.5, 1e15, 7]:
        e("hours", [ms], lambda t: t / 3600000)
        e("minutes", [ms], lambda t: t / 60000)
        e("seconds", [ms], lambda t: t / 1000)
    for h in [1, 0.1, 1e-3, 2.5e6]:
        e("msofhours", [h], lambda t: t * 3600000)
        e("msofminutes", [h], lambda t: t * 60000)
        e("msofseconds", [h], lambda t: t * 1000)


def more_tails():
    # Tiny arguments and far tails of the probability functions and their
    # inverses.
    for a, x in [(0.5, 1e-300), (3, 1e-100), (1e-5, 1e-250)]:
        e("gammap", [a, x], P)
    for df, x in [(1, 1e-300), (4, 1e-100)]:
        e("chi2", [df, x], lambda d, y: P(d / 2, y / 2))
    for a, b, x in [(0.5, 0.5, 1e-300), (2, 3, 1e-150)]:
        e("ibeta", [a, b, x], I)
        e("ibetatail", [a, b, 1 - x], lambda a, b, x: Ic(a, b, x))
    for df, t in [(3, -1e10), (1e10, 40), (2.5, -1e100)]:
        e("t", [df, t], lambda df, t: t_cdf(df, t), cond=[0, 1])
        e("ttail", [df, -t], lambda df, t: t_cdf(df, -t), cond=[0, 1])
    for df, p in [(5, 1e-100), (30, 1e-200)]:
        tq = root(lambda t: t_cdf(mpf(df), t) - p, -1e30, -1)
        add("e", call("invttail", [df, p]), -tq)
        add("e", call("invt", [df, p]), tq)
    for d1, d2, p in [(3, 10, 1e-100), (2, 50, 1e-200)]:
        f = root(lambda f: F_cdf(d1, d2, f, True) - p, 1, 1e120)
        add("e", call("invFtail", [d1, d2, p]), f)
    for a, p in [(0.5, 1e-150), (10, 1e-200), (2, 1 - 1e-10)]:
        x = root(lambda x: P(a, x) - p, mpf(10) ** -320, 1e4)
        add("e", call("invgammap", [a, p]), x)
    for df, q in [(10, 1e-300), (1, 1e-250)]:
        x = root(lambda x: Q(mpf(df) / 2, x / 2) - q, 1, 1e5)
        add("e", call("invchi2tail", [df, q]), x)
    for a, b, p in [(2, 3, 1e-300), (0.5, 4, 1e-100)]:
        add("e", call("invibeta", [a, b, p]), root(lambda x: I(a, b, x) - p, mpf(10) ** -320, 0.5))
    for m, kk in [(1000, 800), (1000, 1250), (1e-5, 3)]:
        e("poisson", [m, kk], lambda m, kk: Q(kk + 1, m))
        e("poissontail", [m, kk], lambda m, kk: P(kk, m))
    for df, t in [(1e-300, 2), (1e-305, 0)]:
        e("tden", [df, t], lambda df, t: mp.exp(mp.loggamma((df + 1) / 2) - mp.loggamma(df / 2)
                                                 - mp.log(df * mp.pi) / 2 - (df + 1) / 2 * mp.log1p(t * t / df)))
    for n, kk in [(1e10, 3), (1e15, 2), (80, 40)]:
        e("comb", [n, kk], lambda n, kk: mp.binomial(n, kk))
    for n in [1e300, 1e15 + 1]:
        e("lnfactorial", [n], lambda n: mp.loggamma(n + 1))


def hyp2f1_family():
    for x in [-3, -0.7, 0.5, 0.95, 0.999, 1, 1e-10]:
        e("_hyp2f1", [x], lambda x: mp.hyp2f1(mpf(2) / 3, mpf(1) / 3, mpf(5) / 3, x), tol=1e-12)

    def bessel_y(m, x):
        return sum(mp.factorial(m + i) / (mp.factorial(m - i) * mp.factorial(i)) * (x / 2) ** i for i in range(m + 1))

    # The larger degrees' polynomials and derivatives outgrow the doubles
    # while their logarithm and ratios do not.
    for x, n in [(0.5, 3), (2, 10), (0.01, 6), (5, 40), (1e-3, 2), (0.5, 400), (100, 100), (1, 3000), (3, 100)]:
        m = int(n) - 1
        y = lambda t: bessel_y(m, t)
        x_ = mpf(x)
        y0, y1, y2 = y(x_), mp.diff(y, x_), mp.diff(y, x_, 2)
        e("_lnbk", [x, n], mp.log(y0))
        e("_dibk", [x, n], y1 / y0)
        # The second derivative is the difference of two terms of size
        # (y'/y)^2, about m^2/(1 + x)^2 times the result, each carrying the
        # rounding of m recurrence steps.
        e("_tribk", [x, n], y2 / y0 - (y1 / y0) ** 2, tol=1e-10 if n > 1000 else 1e-12 if n >= 100 else TOL)


def old_versions():
    # The earlier releases' functions keep their own results: the series
    # incomplete beta and gamma to about 14 digits, their searches to 1e-15.
    for a, b, x in [(2, 3, 0.4), (30, 40, 0.6), (0.5, 0.5, 0.01), (5, 0.2, 0.999)]:
        e("_ibeta_old", [a, b, x], I)
    for a, b, p in [(2, 3, 0.3), (30, 40, 0.6)]:
        add("e", call("_invibeta_old", [a, b, p]), root(lambda x: I(a, b, x) - p, 0, 1))
    for d1, d2, f in [(3, 10, 2.5), (20, 30, 0.4)]:
        e("_F_old", [d1, d2, f], F_cdf(d1, d2, f))
        e("_Ftail_old", [d1, d2, f], F_cdf(d1, d2, f, True))
    for df, t in [(10, 2), (3, -1.5)]:
        e("_ttail_old", [df, t], lambda df, t: t_cdf(df, -t))
    for df, p in [(5, 0.025)]:
        add("e", call("_invttail_old", [df, p]), -root(lambda t: t_cdf(mpf(df), t) - p, -3, -2))
    for d1, d2, p in [(3, 10, 0.05)]:
        a, b = mpf(d2) / 2, mpf(d1) / 2
        xq = root(lambda x: I(a, b, x) - p, 0, 1)
        add("e", call("_invFtail_old", [d1, d2, p]), (mpf(d2) / xq - d2) / d1)
        xf = root(lambda x: p - Ic(a, b, x), 0, 1)
        add("e", call("_invF_old", [d1, d2, p]), (mpf(d2) / xf - d2) / d1)
    for n, kk, p in [(10, 3, 0.3), (50, 20, 0.5)]:
        e("_Binomial_old", [n, kk, p], I(kk, n - kk + 1, p))
    for n, kk, P_ in [(10, 3, 0.3), (10, 3, 0.8)]:
        if P_ <= 0.5:
            v = root(lambda p: P_ - I(kk, n - kk + 1, p), 0, 1)
        else:
            v = root(lambda p: Ic(kk + 1, n - kk, p) - (1 - P_), 0, 1)
        add("e", call("_invbinomial_old", [n, kk, P_]), v)
    for a, x in [(1, 0.5), (2, 3), (10, 12), (0.5, 0.2)]:
        e("_gammap_old", [a, x], P)
        e("_chi2_old", [2 * a, 2 * x], lambda d, y: P(d / 2, y / 2))
        e("_chi2tail_old", [2 * a, 2 * x], lambda d, y: Q(d / 2, y / 2))
        e("chiprob", [2 * a, 2 * x], lambda d, y: Q(d / 2, y / 2))
    for a, p in [(1, 0.5), (10, 0.3)]:
        x = root(lambda x: P(a, x) - p, *bracket_gamma(a, p))
        add("e", call("_invgammap_old", [a, p]), x)
        add("e", call("_invchi2_old", [2 * a, p]), 2 * x)
        xt = root(lambda x: Q(a, x) - p, *bracket_gamma(a, p, True))
        add("e", call("_invchi2tail_old", [2 * a, p]), 2 * xt)
    # The names that earlier versions knew.
    for df, p in [(2, 0.05), (7, 0.9)]:
        x = root(lambda x: Q(mpf(df) / 2, x) - p, *bracket_gamma(mpf(df) / 2, p, True))
        add("e", call("invchi", [df, p]), 2 * x, version=600)
    for df, p in [(10, 0.95), (3, 0.5)]:
        add("e", call("invt", [df, p]), root(lambda t: 2 * t_cdf(mpf(df), t) - 1 - p, 0, 20), version=600)
    add("e", call("Binomial", [10, 3, 0.3]), I(3, 8, mpf(0.3)), version=1000)
    for x in [1.5, -40]:
        add("e", call("normd", [x]), mp.npdf(x), version=900)
        add("e", call("norm", [x]), Phi(x), version=900)
    add("e", call("normden", [1.5, 0.5, 2]), mp.npdf((mpf(1.5) - mpf(0.5)) / 2) / 2, version=900)
    add("e", call("lnfact", [30]), mp.loggamma(31), version=900)
    add("e", call("invbinomial", [10, 3, 0.3]), root(lambda p: mpf(0.3) - I(3, 8, p), 0, 1), version=900)
    # The noncentral chi-squared of the releases before 13 and its searches,
    # which stop at their own tolerances in probability.
    mp.mp.dps = 30

    def ncx2(df, lam, x):
        h = lam / 2
        return mp.nsum(lambda j: mp.exp(-h + j * mp.log(h) - mp.loggamma(j + 1)) * P(df / 2 + j, x / 2), [0, mp.inf])

    df_, lam_, x_ = mpf(4), mpf(2), mpf(3)
    add("e", call("nchi2", [4, 2, 3]), ncx2(df_, lam_, x_), tol=1e-10, sre=1, version=1200)
    q = root(lambda x: ncx2(df_, lam_, x) - mpf(0.5), 2, 8)
    den = mp.diff(lambda x: ncx2(df_, lam_, x), q)
    add("e", call("_invnchi2_old", [4, 2, 0.5]), q, tol=1e-5 / (den * q))
    add("e", call("invnchi", [4, 2, 0.5]), q)
    lam = root(lambda L: mpf(0.3) - ncx2(df_, L, x_), 1, 10)
    slope = abs(mp.diff(lambda L: ncx2(df_, L, x_), lam))
    for name in ["npnchi", "_npnchi2_old"]:
        add("e", call(name, [4, 3, 0.3]), lam, tol=1e-6 / (slope * lam))

    def nib(a, b, lam, x):
        h = lam / 2
        return mp.nsum(lambda j: mp.exp(-h + j * mp.log(h) - mp.loggamma(j + 1)) * I(a + j, b, x), [0, mp.inf])

    add("e", call("_invnibeta_old", [2, 3, 5, 0.4]), root(lambda x: nib(mpf(2), mpf(3), mpf(5), x) - mpf(0.4), 0.1, 0.99))
    fx = lambda f: 3 * f / (3 * f + 10)
    add("e", call("_invnFtail_old", [3, 10, 2, 0.5]),
        root(lambda f: mpf(0.5) - (1 - nib(mpf(1.5), mpf(5), mpf(2), fx(f))), 0.1, 10))
    mp.mp.dps = 50


def utilities():
    for x in [2.5, -2.5, 1e300, -3.7, 0.49999999999999994]:
        e("abs", [x], lambda x: abs(x))
        e("sign", [x], lambda x: mp.sign(x))
        e("trunc", [x], lambda x: mp.floor(x) if x >= 0 else mp.ceil(x))
        e("int", [x], lambda x: mp.floor(x) if x >= 0 else mp.ceil(x))
        e("floor", [x], mp.floor)
        e("ceil", [x], mp.ceil)
        e("round", [x], lambda x: mp.floor(x + mpf(1) / 2))
    e("float", [0.1], mpf(struct.unpack("f", struct.pack("f", 0.1))[0]))
    for x, y in [(1234, 100), (2.5, -1), (7.3, 0.5)]:
        e("round", [x, y], lambda x, y: mp.floor(x / y + mpf(1) / 2) * y)
    for x, y in [(-1, 3), (7.5, 2), (1e15 + 3, 7), (-7.25, 0.5), (5.5, 2)]:
        e("mod", [x, y], lambda x, y: x - y * mp.floor(x / y), scale=y)
    for x, y in [(3, 1), (1e10, 1e10 + 1)]:
        e("reldif", [x, y], lambda x, y: abs(x - y) / (abs(y) + 1))
    add("e", "max(3,-1,2.5)", 3)
    add("e", "min(3,-1,2.5)", -1)
    e("clip", [5, 6, 7], 6)
    e("chop", [2.9999999, 1e-6], 3)
    e("autocode", [5.1, 4, 0, 20], 10)


# ---- Kavu ------------------------------------------------------------------

def kavu_real():
    for x in [0.5, 2, 1e-300, 1e300]:
        k("sqrt", [x], mp.sqrt)
        k("ln", [x], mp.log)
        k("log", [x], mp.log)
    for x in [0.5, -30, 700, -709, 1e-20]:
        k("exp", [x], mp.exp)
    for x in [0.5, -2, 1e-10, 1e17]:
        k("sin", [x], mp.sin)
        k("cos", [x], mp.cos)
        k("tan", [x], mp.tan)
    for x in [0.5, 1e-10, -1e-17, 20, -700]:
        k("sinh", [x], mp.sinh)
        k("cosh", [x], mp.cosh)
    for x in [0.5, -0.25, 1e-10, 1 - 2 ** -53, 0.999999]:
        k("asinr", [x], mp.asin)
        k("acosr", [x], mp.acos)
    for x in [0.5, 1e-10, -3, 1e300]:
        k("atanr", [x], mp.atan)
    for x in [0.5, 1e-10, -1e-17, 3, 1e160, -1e300]:
        k("asinhr", [x], mp.asinh)
    for x in [1 + 1e-10, 1.5, 1e160]:
        k("acoshr", [x], mp.acosh)
    for x in [0.5, 3, 1e-300, -2.5, 1e300]:
        k("lngamma", [x], lambda x: mp.log(abs(mp.gamma(x))))
    for x in [0, 5, 20, 167]:
        k("factorial", [x], mp.factorial)
    k("factorial", [168], MISS)
    for x in [0, 5, 200, 1e10]:
        k("lnfactorial", [x], lambda x: mp.loggamma(x + 1))
    for x in [1e-20, -0.5, 5]:
        k("expm1", [x], mp.expm1)
    for x in [1e-20, -0.5, 5]:
        k("ln1p", [x], mp.log1p)
        k("log1p", [x], mp.log1p)
        k("ln1m", [-x], lambda y: mp.log1p(-y))
        k("log1m", [-x], lambda y: mp.log1p(-y))


def kavu_matrix_densities():
    def kmat(rows):
        return "(" + " \\ ".join(", ".join(num(v) for v in r) for r in rows) + ")"

    def lnmvgamma(n, a):
        return n * (n - 1) / mpf(4) * mp.log(mp.pi) + sum(mp.loggamma(a + mpf(1 - j) / 2) for j in range(1, n + 1))

    for mu, V, x in [([0, 0], [[1, 0.5], [0.5, 2]], [0.3, -0.2]),
                     ([1, -1, 2], [[2, 0.3, 0.1], [0.3, 1, -0.2], [0.1, -0.2, 0.5]], [1.5, 0, 2.5]),
                     ([0], [[1e-6]], [1e-3])]:
        Vm = mp.matrix(V)
        d = mp.matrix([xi - mi for xi, mi in zip(x, mu)])
        q = (d.T * mp.inverse(Vm) * d)[0]
        n = len(mu)
        v = -n / mpf(2) * mp.log(2 * mp.pi) - mp.log(mp.det(Vm)) / 2 - q / 2
        add("k", "lnmvnormalden(%s, %s, %s)" % (kmat([mu]), kmat(V), kmat([x])), v)
    for df, V, X in [(7, [[2, 0.3], [0.3, 1]], [[10, 1], [1, 6]]), (3.5, [[1]], [[2.5]]),
                     (12, [[1, 0.2, 0], [0.2, 2, 0.5], [0, 0.5, 3]], [[9, 1, 0.5], [1, 30, 2], [0.5, 2, 40]])]:
        Vm, Xm = mp.matrix(V), mp.matrix(X)
        n, a = len(V), mpf(df) / 2
        tr = sum((mp.inverse(Vm) * Xm)[i, i] for i in range(n))
        w = (-(n * a) * mp.log(2) - a * mp.log(mp.det(Vm)) - lnmvgamma(n, a)
             + (a - mpf(n + 1) / 2) * mp.log(mp.det(Xm)) - tr / 2)
        add("k", "lnwishartden(%s, %s, %s)" % (num(df), kmat(V), kmat(X)), w)
        tri = sum((Vm * mp.inverse(Xm))[i, i] for i in range(n))
        iw = (a * mp.log(mp.det(Vm)) - (n * a) * mp.log(2) - lnmvgamma(n, a)
              - (a + mpf(n + 1) / 2) * mp.log(mp.det(Xm)) - tri / 2)
        add("k", "lniwishartden(%s, %s, %s)" % (num(df), kmat(V), kmat(X)), iw)


def kavu_complex():
    def lng(z):
        return mp.loggamma(z)

    for z in [(1, 2), (-1, 0.5), (3, -7.25), (0, 1e-12), (1e-10, 2), (20, 1), (-700, 0.3), (1, 1e17), (2, 3.0)]:
        c("exp", [z], mp.exp)
    c("exp", [(-745, 0.3)], lambda z: mp.mpc(0, 0))  # below the guard: 0
    # e^(i pi) is -1 exactly: the imaginary part is the rounding of pi.
    c("exp", [(0, 3.141592653589793)], mp.exp, sim=1)
    c("exp", [(0.5, 1.5707963267948966)], mp.exp, sre=2)
    for z in [(3, 4), (-2, -3), (0.001, 1e5), (1, 1e-10), (0.6, 0.8), (1e-300, 1e-300), (1e300, 1e300), (-1, 1e-20),
              (0.99999999, 1e-5)]:
        c("ln", [z], mp.log)
        c("log", [z], mp.log)
    for z in [(3, 4), (1, -2), (-2.5, 0.25), (-4, 1e-20), (1e-300, 1e-300), (4, 0), (1e300, -1e300), (-1, -1e-10)]:
        c("sqrt", [z], mp.sqrt)
    for z in [(0.5, 0.7), (-1.2, 2.0), (1, 1e-12), (1, 1e-15), (3.141592653589793, 1e-5), (1e-10, 1e-10),
              (0.5, 30), (2, -700), (1e6, 0.5)]:
        c("sin", [z], mp.sin)
        c("cos", [z], mp.cos)
        c("sinh", [z], mp.sinh)
        c("cosh", [z], mp.cosh)
    for z in [(0.5, 0.7), (-1.2, 2.0), (1, 1e-12), (1, 1e-15), (1.5707963267948966, 1e-10), (1e-10, 1e-10),
              (0.5, 30), (2, -400), (1e6, 0.5)]:
        c("tan", [z], mp.tan)
    for z in [(0, 1), (0, -1), (-3, 2), (-14, 0.5), (-15, 0.25), (-30, 1e-3), (1, 1), (3.5, -2), (20, 5),
              (0.5, 0.1), (13.5, 40), (2, -0.001), (-15.5, 0.5), (-20.25, 40), (1e9, 1e9), (-2, 1), (1, 1e-10),
              (2, 1e-10), (0, 1e-5)]:
        sc_re = 1 if z[0] in (1, 2) and abs(z[1]) <= 1e-3 else 0
        c("lngamma", [z], lng, sre=sc_re)
    c("lngamma", [(-2, 0)], MISS)
    for z in [(3, 4), (1e-300, 1e-300), (1e300, 1e300), (-1, 1e-20)]:
        add("c", "abs(%s)" % cplx(z), mp.fabs(mp.mpc(*z)), 0)
        add("c", "arg(%s)" % cplx(z), mp.arg(mp.mpc(*z)), 0)
    for z, w in [((1, 2), (3, 4)), ((-0.5, 1.25), (2.5, -3)), ((1e-200, 1e-200), (1e200, 1e-200))]:
        cop("*", z, w, lambda z, w: z * w)
        cop("/", z, w, lambda z, w: z / w)
    for z, w in [((1, 2), (0.5, 1)), ((-8, 0), (1.0 / 3, 0)), ((2, -1), (-1.5, 0.25)), ((0.5, 0.5), (10, 0)),
                 ((1, 1e-10), (2, 0))]:
        cop("^", z, w, lambda z, w: mp.power(z, w))


def main():
    for part in [elementary, links, special, normal, logistic, gamma_family, gamma_derivatives, beta_family, t_family,
                 discrete, noncentral, multinormal, closed_families, large_shapes, more_tails, multiple_comparisons,
                 time_units, hyp2f1_family, old_versions, utilities, kavu_real, kavu_matrix_densities,
                 kavu_complex]:
        part()
    text = ("// Written by tests/ref/function_accuracy_ref.py (mpmath); do not edit.\n"
            "// language, call, value (real, imaginary), tolerance, scales (real, imaginary), version\n")
    return keep(OUT, text + "".join(ROWS), "mpmath")


if __name__ == "__main__":
    sys.exit(main())
