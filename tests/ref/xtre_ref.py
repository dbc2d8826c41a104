#!/usr/bin/python3
"""Reference values for the random-effects quadrature tests in
tests/unit/estimation/xtre/: it writes xtre_ref.inc there.

The fixture (built the same way by the tests): 24 observations in five
panels of 1, 3, 4, 6 and 10 observations (id 1..5);
    x1 = mod(7n, 11)/8 - .5,   x2 = mod(5n, 13)/10 - .6,
    yb = mod(3n + id, 4) < 2   (binary outcome),
    yc = mod(5n + id, 4)       (count),
    y1 = x1 + mod(3n, 7)/5 - .6,  y2 = y1 + .5 + mod(n, 3)/4,
    cv = 1, 2, 3, 4 in panels 1-4 and 1 + mod(n, 4) in panel 5
         (interval regression: exact, at most y2, at least y1, interval).
Binary and count families: xb = .4 x1 - .3 x2 + .2 and ln sigma_u^2 = -.2;
interval regression: xb = .5 x1 - .4 x2 + .1, sigma_u = .8, sigma_e = .7.

Written values:
  GH_*        numpy's hermgauss for Q = 1..40, 100 and 195, reversed (the
              kernel stores the abscissas in decreasing order);
  MODE_*      per family and panel: the maximum of ln f (scipy
              minimize_scalar) and sqrt(-1 / (ln f)'') at it by central
              differences, f being the panel's integrand in the random
              effect;
  CB_*        f, f' and f'' at u = -.8, .35, 1.3 for panels 4 and 5 of
              every family, by mpmath (40 digits; derivatives by its
              finite differences);
  EVAL_*      per binary/count family and panel: lnf = ln of the integral
              of the panel likelihood over the normal density (scipy quad)
              and, at shat and hh = MODE_*, the gradient and the upper
              triangle of minus the Hessian of the 30-point adaptive
              quadrature formula (central differences in numpy);
  POST_*      per family and panel: the posterior mean and standard
              deviation of the random effect (scipy quad);
  PLAIN_*     per binary/count family and panel: the 12-point plain quadrature
              formula ln(sum_q w_q prod_t p_t(xb_t + sqrt(2) sigma_u x_q)
              / sqrt(pi)) and its gradient and the upper triangle of minus
              its Hessian by central differences.
  IR_PLAIN_*  interval regression, per panel: the same for the parameters
              (b0, b1, b2, sigma_u, sigma_e);
  IR_EVAL_*   interval regression, per panel: lnf = ln of the integral
              (scipy quad) and, at shat and hh = MODE_*, the gradient and
              minus the Hessian of the 12-point adaptive formula.

It also writes tests/scripts/xtre/xtllcalc.inc, the matrices the _XTLLCalc
script test compares with: its data are the first 8 observations above
(panels 1-3 of 1, 3 and 4 observations), panel 2 weighted 2, and for
interval regression the codes cv = 1 + mod(n, 4) (all four kinds). Per
family: the running weighted total of the 12-point plain formula at the
three panel ends (ref_FAM_ll), its gradient (ref_FAM_g) and minus its
Hessian (ref_FAM_nh) by central differences, and the running weighted
total of the integrals (ref_FAM_int, scipy quad).

    xtre_ref.py            rewrite the kept file
    xtre_ref.py --check    exit 1 when the kept file differs
"""
import math
import os
import sys

import mpmath as mp
import numpy as np
from scipy import integrate, optimize, special

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)
from _keep import keep, mat, vec  # noqa: E402

OUT = os.path.join(HERE, "..", "unit", "estimation", "xtre", "xtre_ref.inc")
SCRIPT_OUT = os.path.join(HERE, "..", "scripts", "xtre", "xtllcalc.inc")

SIZES = [1, 3, 4, 6, 10]
GH_Q = list(range(1, 41)) + [100, 195]
FAMILIES = ["probit", "logit", "cloglog", "poisson", "intreg"]
B_BIN = (0.4, -0.3, 0.2)
THETA = -0.2
B_INT = (0.5, -0.4, 0.1)
SIG_U_INT, SIG_E_INT = 0.8, 0.7
CB_POINTS = [-0.8, 0.35, 1.3]


def fixture():
    rows = []
    n = 0
    for pid, size in enumerate(SIZES, start=1):
        for _ in range(size):
            n += 1
            x1 = ((n * 7) % 11) / 8 - .5
            x2 = ((n * 5) % 13) / 10 - .6
            yb = 1.0 if (n * 3 + pid) % 4 < 2 else 0.0
            yc = float((n * 5 + pid) % 4)
            y1 = x1 + ((n * 3) % 7) / 5 - .6
            y2 = y1 + .5 + (n % 3) / 4
            cv = pid if pid <= 4 else 1 + n % 4
            rows.append(dict(id=pid, x1=x1, x2=x2, yb=yb, yc=yc, y1=y1, y2=y2, cv=cv))
    return rows


ROWS = fixture()


def panel(pid):
    return [r for r in ROWS if r["id"] == pid]


def xb_of(r, b):
    return b[0] * r["x1"] + b[1] * r["x2"] + b[2]


# ---- ln f(u) in double precision (scipy) -------------------------------

def obs_logp(fam, r, eta):
    if fam == "logit":
        q = 1.0 if r["yb"] != 0 else -1.0
        return -np.logaddexp(0.0, -q * eta)
    if fam == "probit":
        q = 1.0 if r["yb"] != 0 else -1.0
        return special.log_ndtr(q * eta)
    if fam == "cloglog":
        if r["yb"] != 0:
            return np.log(-np.expm1(-np.exp(eta)))
        return -np.exp(eta)
    if fam == "poisson":
        y = r["yc"]
        return y * eta - np.exp(eta) - special.gammaln(y + 1)
    se = SIG_E_INT
    a, b = (r["y1"] - eta) / se, (r["y2"] - eta) / se
    c = r["cv"]
    if c == 1:
        return -0.5 * a * a - 0.5 * np.log(2 * np.pi * se * se)
    if c == 2:
        return special.log_ndtr(b)
    if c == 3:
        return special.log_ndtr(-a)
    return np.log(special.ndtr(b) - special.ndtr(a))


def fam_b(fam):
    return B_INT if fam == "intreg" else B_BIN


def sigma_u(fam, theta=THETA):
    return SIG_U_INT if fam == "intreg" else math.exp(theta / 2)


def log_f(fam, pid, u, b=None, theta=THETA):
    b = fam_b(fam) if b is None else b
    s = sigma_u(fam, theta)
    S = sum(obs_logp(fam, r, xb_of(r, b) + u) for r in panel(pid))
    return S - u * u / (2 * s * s) - math.log(s * math.sqrt(2 * math.pi))


def mode_scale(fam, pid):
    res = optimize.minimize_scalar(lambda u: -log_f(fam, pid, u), bracket=(-3, 0, 3), tol=1e-12)
    m = res.x
    h = 1e-4
    d2 = (log_f(fam, pid, m + h) - 2 * log_f(fam, pid, m) + log_f(fam, pid, m - h)) / (h * h)
    return m, math.sqrt(-1 / d2)


# ---- f(u) and its derivatives in mpmath --------------------------------

def mp_logp(fam, r, eta):
    if fam == "logit":
        q = 1 if r["yb"] != 0 else -1
        return -mp.log(1 + mp.exp(-q * eta))
    if fam == "probit":
        q = 1 if r["yb"] != 0 else -1
        return mp.log(mp.ncdf(q * eta))
    if fam == "cloglog":
        if r["yb"] != 0:
            return mp.log(1 - mp.exp(-mp.exp(eta)))
        return -mp.exp(eta)
    if fam == "poisson":
        y = mp.mpf(r["yc"])
        return y * eta - mp.exp(eta) - mp.loggamma(y + 1)
    se = mp.mpf(SIG_E_INT)
    a, b = (mp.mpf(r["y1"]) - eta) / se, (mp.mpf(r["y2"]) - eta) / se
    c = r["cv"]
    if c == 1:
        return -a * a / 2 - mp.log(2 * mp.pi * se * se) / 2
    if c == 2:
        return mp.log(mp.ncdf(b))
    if c == 3:
        return mp.log(mp.ncdf(-a))
    return mp.log(mp.ncdf(b) - mp.ncdf(a))


def mp_f(fam, pid, u):
    b = fam_b(fam)
    s = mp.mpf(SIG_U_INT) if fam == "intreg" else mp.exp(mp.mpf(THETA) / 2)
    S = mp.mpf(0)
    for r in panel(pid):
        xb = mp.mpf(b[0]) * r["x1"] + mp.mpf(b[1]) * r["x2"] + mp.mpf(b[2])
        S += mp_logp(fam, r, xb + u)
    return mp.exp(S - u * u / (2 * s * s)) / (s * mp.sqrt(2 * mp.pi))


# ---- the adaptive quadrature formula in numpy --------------------------

def adaptive_lnf(fam, pid, beta, shat, hh, Q=30):
    """ln sum_k C_k: beta = (b0, b1, b2, theta)."""
    x, w = np.polynomial.hermite.hermgauss(Q)
    s2 = math.exp(beta[3])
    s = math.sqrt(s2)
    a = math.sqrt(2) * shat * x + hh
    S = np.array([sum(obs_logp(fam, r, xb_of(r, beta[:3]) + ak) for r in panel(pid)) for ak in a])
    logC = x * x + np.log(w) + math.log(shat) - a * a / (2 * s2) + S - math.log(math.sqrt(math.pi) * s)
    return special.logsumexp(logC)


def derivatives(fam, pid, shat, hh):
    beta0 = np.array(list(B_BIN) + [THETA])
    return fd_derivatives(lambda bb: adaptive_lnf(fam, pid, bb, shat, hh), beta0)


def plain_lnf(fam, pid, beta, Q=12):
    x, w = np.polynomial.hermite.hermgauss(Q)
    a = math.sqrt(2) * math.exp(beta[3] / 2) * x
    S = np.array([sum(obs_logp(fam, r, xb_of(r, beta[:3]) + ak) for r in panel(pid)) for ak in a])
    return special.logsumexp(S + np.log(w)) - 0.5 * math.log(math.pi)


def fd_derivatives(f, beta0):
    n = len(beta0)
    g = np.zeros(n)
    h = 1e-5
    for j in range(n):
        e = np.zeros(n)
        e[j] = h
        g[j] = (f(beta0 + e) - f(beta0 - e)) / (2 * h)
    H = np.zeros((n, n))
    h = 1e-4
    f0 = f(beta0)
    for j in range(n):
        for l in range(j, n):
            ej = np.zeros(n)
            el = np.zeros(n)
            ej[j] = h
            el[l] = h
            if j == l:
                H[j, j] = (f(beta0 + ej) - 2 * f0 + f(beta0 - ej)) / (h * h)
            else:
                H[j, l] = (f(beta0 + ej + el) - f(beta0 + ej - el) - f(beta0 - ej + el) + f(beta0 - ej - el)) / (4 * h * h)
    return g, [-H[j, l] for j in range(n) for l in range(j, n)]


def ir_logp(r, eta, se):
    a, b = (r["y1"] - eta) / se, (r["y2"] - eta) / se
    c = r["cv"]
    if c == 1:
        return -0.5 * a * a - 0.5 * np.log(2 * np.pi * se * se)
    if c == 2:
        return special.log_ndtr(b)
    if c == 3:
        return special.log_ndtr(-a)
    return np.log(special.ndtr(b) - special.ndtr(a))


def ir_sums(pid, beta, a):
    return np.array([sum(ir_logp(r, xb_of(r, beta[:3]) + ak, beta[4]) for r in panel(pid)) for ak in a])


def ir_plain_lnf(pid, beta, Q=12):
    x, w = np.polynomial.hermite.hermgauss(Q)
    a = math.sqrt(2) * beta[3] * x
    return special.logsumexp(ir_sums(pid, beta, a) + np.log(w)) - 0.5 * math.log(math.pi)


def ir_adaptive_lnf(pid, beta, shat, hh, Q=12):
    x, w = np.polynomial.hermite.hermgauss(Q)
    su = beta[3]
    a = math.sqrt(2) * shat * x + hh
    logC = x * x + np.log(w) + math.log(shat) - a * a / (2 * su * su) + ir_sums(pid, beta, a) \
        - math.log(math.sqrt(math.pi) * su)
    return special.logsumexp(logC)


def brute_lnf(fam, pid):
    m, sc = mode_scale(fam, pid)
    lo, hi = m - 40 * sc, m + 40 * sc
    val, _ = integrate.quad(lambda u: math.exp(log_f(fam, pid, u)), lo, hi, epsabs=0, epsrel=1e-12, limit=500,
                            points=[m])
    return math.log(val)


def posterior(fam, pid):
    m, sc = mode_scale(fam, pid)
    lo, hi = m - 40 * sc, m + 40 * sc
    lm = log_f(fam, pid, m)
    dens = lambda u: math.exp(log_f(fam, pid, u) - lm)
    kw = dict(epsabs=0, epsrel=1e-12, limit=500, points=[m])
    s0 = integrate.quad(dens, lo, hi, **kw)[0]
    s1 = integrate.quad(lambda u: u * dens(u), lo, hi, **kw)[0]
    s2 = integrate.quad(lambda u: (u - m) ** 2 * dens(u), lo, hi, **kw)[0]
    mu = s1 / s0
    var = s2 / s0 - (mu - m) ** 2
    return mu, math.sqrt(var)


# ---- the script test's three weighted panels ---------------------------

SCRIPT_W = {1: 1.0, 2: 2.0, 3: 1.0}


def script_rows(fam):
    rows = [dict(r) for r in ROWS[:8]]
    if fam == "intreg":
        for n, r in enumerate(rows, start=1):
            r["cv"] = 1 + n % 4
    return rows


def rows_logp(fam, r, eta, beta):
    return ir_logp(r, eta, beta[4]) if fam == "intreg" else obs_logp(fam, r, eta)


def rows_sigma(fam, beta):
    return beta[3] if fam == "intreg" else math.exp(beta[3] / 2)


def rows_plain_lnf(fam, rows, beta, Q=12):
    x, w = np.polynomial.hermite.hermgauss(Q)
    a = math.sqrt(2) * rows_sigma(fam, beta) * x
    S = np.array([sum(rows_logp(fam, r, xb_of(r, beta[:3]) + ak, beta) for r in rows) for ak in a])
    return special.logsumexp(S + np.log(w)) - 0.5 * math.log(math.pi)


def rows_integral(fam, rows, beta):
    s = rows_sigma(fam, beta)

    def lf(u):
        S = sum(rows_logp(fam, r, xb_of(r, beta[:3]) + u, beta) for r in rows)
        return S - u * u / (2 * s * s) - math.log(s * math.sqrt(2 * math.pi))

    m = optimize.minimize_scalar(lambda u: -lf(u), bracket=(-3, 0, 3), tol=1e-12).x
    lm = lf(m)
    val = integrate.quad(lambda u: math.exp(lf(u) - lm), m - 40, m + 40, epsabs=0, epsrel=1e-12, limit=500,
                         points=[m])[0]
    return math.log(val) + lm


def script_refs():
    out = ["* Generated by tests/ref/xtre_ref.py; do not edit.\n"]
    for fam in FAMILIES:
        beta = np.array(list(B_INT) + [SIG_U_INT, SIG_E_INT]) if fam == "intreg" else np.array(list(B_BIN) + [THETA])
        rows = script_rows(fam)
        n = len(beta)
        ll, integ, g, nh = [], [], np.zeros(n), np.zeros((n, n))
        t = ti = 0.0
        for pid in (1, 2, 3):
            pr = [r for r in rows if r["id"] == pid]
            w = SCRIPT_W[pid]
            f = lambda bb: rows_plain_lnf(fam, pr, bb)
            t += w * f(beta)
            ti += w * rows_integral(fam, pr, beta)
            ll.append(t)
            integ.append(ti)
            gp, up = fd_derivatives(f, beta)
            g += w * gp
            at = 0
            for j in range(n):
                for l in range(j, n):
                    nh[j, l] += w * up[at]
                    if l != j:
                        nh[l, j] += w * up[at]
                    at += 1
        out.append(vec("ref_%s_ll" % fam, ll))
        out.append(vec("ref_%s_g" % fam, g))
        out.append(mat("ref_%s_nh" % fam, nh))
        out.append(vec("ref_%s_int" % fam, integ))
    return "".join(out)


def arr(xs):
    return "{" + ", ".join(repr(float(x)) for x in xs) + "}"


def main():
    mp.mp.dps = 40
    np.seterr(all="ignore")  # log(0) of an empty interval far out in the tails is -inf, as wanted
    out = ["// Generated by tests/ref/xtre_ref.py; do not edit.\n"]
    nodes, weights, offsets = [], [], []
    for Q in GH_Q:
        x, w = np.polynomial.hermite.hermgauss(Q)
        offsets.append(len(nodes))
        nodes += list(x[::-1])
        weights += list(w[::-1])
    out.append("const int GH_Q[] = {%s};\n" % ", ".join(str(q) for q in GH_Q))
    out.append("const int GH_OFFSET[] = {%s};\n" % ", ".join(str(o) for o in offsets))
    out.append("const double GH_NODE[] = %s;\n" % arr(nodes))
    out.append("const double GH_WEIGHT[] = %s;\n" % arr(weights))
    modes = {}
    out.append("// {mode, scale} per family (probit, logit, cloglog, poisson, intreg) and panel.\n")
    out.append("const double MODE_REF[5][5][2] = {\n")
    for fam in FAMILIES:
        row = []
        for pid in range(1, 6):
            modes[(fam, pid)] = mode_scale(fam, pid)
            row.append(arr(modes[(fam, pid)]))
        out.append("    {%s},\n" % ", ".join(row))
    out.append("};\n")
    out.append("const double CB_POINT[] = %s;\n" % arr(CB_POINTS))
    out.append("// {f, f', f''} per family, panel 4 and 5, point.\n")
    out.append("const double CB_REF[5][2][3][3] = {\n")
    for fam in FAMILIES:
        blocks = []
        for pid in (4, 5):
            pts = []
            for u in CB_POINTS:
                fn = lambda t: mp_f(fam, pid, t)
                uu = mp.mpf(u)
                pts.append(arr([fn(uu), mp.diff(fn, uu, 1), mp.diff(fn, uu, 2)]))
            blocks.append("{%s}" % ", ".join(pts))
        out.append("    {%s},\n" % ", ".join(blocks))
    out.append("};\n")
    out.append("// Per binary/count family and panel: {lnf (integral), g[4], negH upper triangle[10]}.\n")
    out.append("const double EVAL_REF[4][5][15] = {\n")
    for fam in FAMILIES[:4]:
        row = []
        for pid in range(1, 6):
            m, sc = modes[(fam, pid)]
            g, nh = derivatives(fam, pid, sc, m)
            row.append(arr([brute_lnf(fam, pid)] + list(g) + list(nh)))
        out.append("    {%s},\n" % ", ".join(row))
    out.append("};\n")
    out.append("// {posterior mean, posterior sd} per family and panel.\n")
    out.append("const double POST_REF[5][5][2] = {\n")
    for fam in FAMILIES:
        out.append("    {%s},\n" % ", ".join(arr(posterior(fam, pid)) for pid in range(1, 6)))
    out.append("};\n")
    out.append("// Per binary/count family and panel: {plain lnf, g[4], negH upper triangle[10]}.\n")
    out.append("const double PLAIN_REF[4][5][15] = {\n")
    beta0 = np.array(list(B_BIN) + [THETA])
    for fam in FAMILIES[:4]:
        row = []
        for pid in range(1, 6):
            f = lambda bb: plain_lnf(fam, pid, bb)
            g, nh = fd_derivatives(f, beta0)
            row.append(arr([f(beta0)] + list(g) + list(nh)))
        out.append("    {%s},\n" % ", ".join(row))
    out.append("};\n")
    ir0 = np.array(list(B_INT) + [SIG_U_INT, SIG_E_INT])
    out.append("// Interval regression per panel: {plain lnf, g[5], negH upper triangle[15]}.\n")
    out.append("const double IR_PLAIN_REF[5][21] = {\n")
    for pid in range(1, 6):
        f = lambda bb: ir_plain_lnf(pid, bb)
        g, nh = fd_derivatives(f, ir0)
        out.append("    %s,\n" % arr([f(ir0)] + list(g) + list(nh)))
    out.append("};\n")
    out.append("// Interval regression per panel: {lnf (integral), g[5], negH upper triangle[15]} (adaptive, 12 points).\n")
    out.append("const double IR_EVAL_REF[5][21] = {\n")
    for pid in range(1, 6):
        m, sc = modes[("intreg", pid)]
        f = lambda bb: ir_adaptive_lnf(pid, bb, sc, m)
        g, nh = fd_derivatives(f, ir0)
        out.append("    %s,\n" % arr([brute_lnf("intreg", pid)] + list(g) + list(nh)))
    out.append("};\n")
    text = "".join(out)
    # The optimiser's end point and the finite differences move with the
    # last bits of their sums.
    rel = [(r"const double MODE_REF", 1e-7), (r"    \{\{", 1e-6), (r"    \{", 1e-6)]
    rc = keep(OUT, text, "numpy, scipy and mpmath", rel)
    # Finite differences and the integrals' optimised centres.
    return keep(SCRIPT_OUT, script_refs(), "numpy and scipy", [(r"matrix ref_\w+_(g|nh)", 1e-6), (r"matrix ref_\w+_int", 1e-9)]) or rc


if __name__ == "__main__":
    sys.exit(main())
