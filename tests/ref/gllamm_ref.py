#!/usr/bin/python3
"""Reference values for the multilevel likelihood kernel tests in
tests/unit/estimation/multilevel/ (_gllamm_fl, _gllamm_ord, _gllamm_lnu).

It writes tests/unit/estimation/multilevel/gllamm_ref.inc: C++ tables of
inputs and the values scipy gives for them.

  links     the inverse links at their edge points (expit, norm.cdf, exp);
            "." stands for the missing value 2^1023, which a guarded
            exponential gives above 709;
  families  the log densities (binom.logpmf, poisson.logpmf, norm.logpdf,
            gamma.logpdf with shape 1/s^2 and mean mu), -100 for the
            binomial cases whose logarithms are undefined;
  ordinal   the log probabilities of three categories under the logistic
            and normal cumulative links, P(c1) = 1 - F(eta - k1),
            P(c2) = F(eta - k1) - F(eta - k2), P(c3) = F(eta - k2);
  level 2   three quadrature points of a level with two latent variables:
            the cluster sums of the level below (missing as 0), the log of
            the scaled integral, log sum exp(P + Z_p), the posterior moment
            sums sum_p src_p exp(P + Z_p) and the point weights
            exp(P + Z_i); the third point lies 600 above the first, so the
            scale moves by 100;
  level 3   one first point: the weighted logs (ln p - f) w summed over the
            clusters, the moments of the level below divided by their
            integral, and the adaptive prior of two latent variables,
            sum_k w_k + (a_k^2 - e_k^2)/2 + ln sd_k.

    gllamm_ref.py            rewrite the kept file
    gllamm_ref.py --check    exit 1 when the kept file differs
"""
import math
import os
import sys

import numpy as np
from scipy.special import expit, gammaln, logsumexp
from scipy.stats import binom, gamma, norm, poisson

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)
from _keep import keep  # noqa: E402

OUT = os.path.join(HERE, "..", "unit", "estimation", "multilevel", "gllamm_ref.inc")
MISS = 2.0 ** 1023


def num(x):
    if x is None:
        return "GLL_REF_MISS"
    if x >= MISS:
        return "GLL_REF_MISS"
    return repr(float(x))


def arr(xs):
    return "{" + ", ".join(num(x) for x in xs) + "}"


def links():
    rows = []

    def add(word, xb, zu, st, mu):
        rows.append('{"%s", %s, %s, %s, %s}' % (word, num(xb), num(zu), num(st), num(mu)))

    add("logit", 0, 0, 0, 0.5)
    add("logit", 1, 0, 0, expit(1.0))
    add("logit", 0.5, 0.5, 0, expit(1.0))
    add("logit", 710, 0, 0, 1.0)
    add("logit", -710, 0, 0, MISS)
    add("logit", -709, 0, 0, 1 / (1 + math.exp(709)))
    add("logit", MISS, 0, 0, 1.0)  # -eta below -709
    add("probit", 0, 0, 0, 0.5)
    add("probit", 1.3, -0.2, 0, norm.cdf(1.1))
    add("probit", MISS, 0, 0, MISS)
    add("sprobit", 1, 0, 2, norm.cdf(0.5))
    add("sprobit", 1, 0, 0, MISS)
    add("sprobit", 0, 0, 2, 0.5)
    add("sprobit", 1, 0, MISS, 0.5)  # 1 / 2^1023 is near 0
    add("log", 709.5, 0, 0, MISS)
    add("log", -709.5, 0, 0, 0.0)
    add("log", 709, 0, 0, math.exp(709))
    add("log", 1, 0, 0, math.e)
    add("recip", 1, -1, 0, MISS)
    add("recip", -4, 0, 0, -0.25)
    add("cll", 0, 0, 0, 1 - math.exp(-1))
    add("cll", 0.3, 0, 0, -math.expm1(-math.exp(0.3)))
    add("cll", 710, 0, 0, 1.0)
    add("cll", -710, 0, 0, 0.0)
    add("ll", 0, 0, 0, math.exp(-1))
    add("ll", 710, 0, 0, 0.0)
    add("ll", -710, 0, 0, 1.0)
    add("ident", 3, 4.5, 0, 7.5)
    add("ident", 1e300, 1e300, 0, 2e300)
    return rows


def families():
    rows = []

    def add(word, y, mu, n, s, ll):
        rows.append('{"%s", %s, %s, %s, %s, %s}' % (word, num(y), num(mu), num(n), num(s), num(ll)))

    add("binom", 1, 0.5, 3, 0, binom.logpmf(1, 3, 0.5))  # ln(3/8)
    add("binom", 2, 0.5, 5, 0, binom.logpmf(2, 5, 0.5))
    add("binom", 1, 0.3, 1, 0, math.log(0.3))
    add("binom", 1, 0, 1, 0, -100)
    add("binom", 0, 0, 1, 0, 0.0)
    add("binom", 1, MISS, 1, 0, -100)
    add("binom", 3, 1, 3, 0, 0.0)
    add("binom", 2, 1, 3, 0, -100)
    add("poiss", 0, 2, 0, 0, poisson.logpmf(0, 2))  # -2
    add("poiss", 3, 2, 0, 0, poisson.logpmf(3, 2))
    add("poiss", 0, 0, 0, 0, 0.0)  # 0 times "." is 0
    add("poiss", 2, 0, 0, 0, MISS)
    add("gauss", 1, 1, 0, 1, norm.logpdf(1, 1, 1))  # -0.9189385332046727
    add("gauss", 1, 1, 0, -1, norm.logpdf(1, 1, 1))
    add("gauss", 2, 0.5, 0, 1.5, norm.logpdf(2, 0.5, 1.5))
    add("gauss", 1, 1, 0, 0, MISS)
    add("gamma", 1, 1, 0, 1, gamma.logpdf(1, 1, scale=1))  # -1
    add("gamma", 2, 1, 0, 0.5, gamma.logpdf(2, 4, scale=0.25))  # about -2.1671404830686
    add("gamma", 1, -3, 0, 1, gamma.logpdf(1, 1, scale=0.0001))  # the mean becomes 0.0001
    add("gamma", 1, 0, 0, 1, MISS)
    return rows


def ordinal():
    # eta = xb + zu with the cut points k1 < k2, for y = 1, 2, 3.
    cases = [(0.4, -0.3, -0.5, 0.8), (1.7, 0.2, 0.1, 1.2), (-2.0, 0.5, -1.0, 0.3)]
    rows = []
    for link, F in (("ologit", expit), ("oprobit", norm.cdf)):
        for xb, zu, k1, k2 in cases:
            eta = xb + zu
            p = [1 - F(eta - k1), F(eta - k1) - F(eta - k2), F(eta - k2)]
            rows.append('{"%s", %s, %s, %s, %s, %s}' % (link, num(xb), num(zu), num(k1), num(k2),
                                                       arr(np.log(p))))
    return rows


# ---- level 2: three points of a level with two latent variables ----
L2_CLUSTER = [1, 1, 1, 2, 2, 3, 3, 3]
L2_LINTPRV = [0.2, None, -0.5, None, None, 1.5, 0.25, -0.75]
L2_ZPS1 = [math.log(0.2), math.log(0.5), 600 + math.log(0.2)]
L2_ZPS2 = [math.log(0.25), math.log(0.5), math.log(0.25)]


def l2_src(var, p, o):
    """Level-1 moment variable var (0..3) at point p (1..3), observation o (1..8)."""
    return math.sin(1.3 * o + 0.7 * p + 0.4 * var) + 0.1 * var


def level2():
    n = len(L2_CLUSTER)
    ends = [o for o in range(n) if o == n - 1 or L2_CLUSTER[o] != L2_CLUSTER[o + 1]]
    sums = {}
    for o in range(n):
        c = L2_CLUSTER[o]
        sums[c] = sums.get(c, 0.0) + (0.0 if L2_LINTPRV[o] is None else L2_LINTPRV[o])
    P = [sums[L2_CLUSTER[o]] if o in ends else MISS for o in range(n)]
    Z = [a + b for a, b in zip(L2_ZPS1, L2_ZPS2)]
    Pc = [sums[L2_CLUSTER[o]] for o in range(n)]
    lint = [logsumexp([Pc[o] + z for z in Z]) for o in range(n)]
    mom = [[sum(l2_src(v, p + 1, o + 1) * math.exp(Pc[o] + Z[p]) for p in range(3)) for o in range(n)]
           for v in range(4)]
    probs = [[math.exp(Pc[o] + Z[i]) for o in range(n)] for i in range(3)]
    src = [[[l2_src(v, p, o + 1) for o in range(n)] for p in (1, 2, 3)] for v in range(4)]
    t = []
    t.append("#define GLL_REF_L2_CLUSTER %s" % arr(L2_CLUSTER))
    t.append("#define GLL_REF_L2_LINTPRV %s" % arr(L2_LINTPRV))
    t.append("#define GLL_REF_L2_ZPS1 %s" % arr(L2_ZPS1))
    t.append("#define GLL_REF_L2_ZPS2 %s" % arr(L2_ZPS2))
    t.append("// src[v][p][o]: the level-1 moments E1, V11, E2, V22 at points 1 .. 3")
    t.append("#define GLL_REF_L2_SRC {%s}" % ", ".join("{%s}" % ", ".join(arr(r) for r in s) for s in src))
    t.append("// the cluster sums in lprodlv: at each cluster's last observation, else \".\"")
    t.append("#define GLL_REF_L2_LPROD %s" % arr(P))
    t.append("// ln(lintlv) - lfaclv at every observation's cluster end")
    t.append("#define GLL_REF_L2_LOGINT %s" % arr(lint))
    t.append("// acc exp(-lfaclv of the cluster end) for E12, V112, E22, V222")
    t.append("#define GLL_REF_L2_MOM {%s}" % ", ".join(arr(m) for m in mom))
    t.append("// HG_p i exp(-lfaclv of the cluster end), i = 1 .. 3")
    t.append("#define GLL_REF_L2_PROB {%s}" % ", ".join(arr(m) for m in probs))
    return t


# ---- level 3: one first point ----
L3_PRVSORT = [1, 1, 2, 2, 3, 3]
L3_SORTLST = [1, 1, 1, 1, 2, 2]
L3_LINTPRV = [0.5, 0.4, 2.0, 1.5, 0.25, 3.0]
L3_LFACPRV = [-1.0, -1.0, 0.5, 0.5, 0.0, 0.0]
L3_WT = [1.0, 1.0, 2.0, 2.0, 1.0, 1.0]
L3_E2 = [0.3, -0.2, 1.1, 0.9, -0.4, 0.6]     # HG_E12 before the step
L3_V2 = [0.05, 0.07, 0.2, 0.3, 0.11, 0.13]   # HG_V112
L3_ACC0 = 0.1                                # HG_E13, HG_V113 before the step
L3_ZPS = math.log(0.35)


def level3():
    n = len(L3_PRVSORT)
    # the integral of each unit of the level below, at the unit's last observation
    D = [0.0] * n
    for o in range(n - 1, -1, -1):
        D[o] = L3_LINTPRV[o] if o == n - 1 or L3_PRVSORT[o] != L3_PRVSORT[o + 1] else D[o + 1]
    wl = [(math.log(p) - f) * w for p, f, w in zip(L3_LINTPRV, L3_LFACPRV, L3_WT)]
    sums = {}
    for o in range(n):
        sums[L3_SORTLST[o]] = sums.get(L3_SORTLST[o], 0.0) + wl[o]
    ends = [o for o in range(n) if o == n - 1 or L3_SORTLST[o] != L3_SORTLST[o + 1]]
    P = [sums[L3_SORTLST[o]] if o in ends else MISS for o in range(n)]
    F = [-(P[o] + L3_ZPS) if o in ends else None for o in range(n)]
    e3 = [e / d + L3_ACC0 for e, d in zip(L3_E2, D)]
    v3 = [v / d + L3_ACC0 for v, d in zip(L3_V2, D)]
    t = []
    for name, v in (("PRVSORT", L3_PRVSORT), ("SORTLST", L3_SORTLST), ("LINTPRV", L3_LINTPRV),
                    ("LFACPRV", L3_LFACPRV), ("WT", L3_WT), ("E2", L3_E2), ("V2", L3_V2)):
        t.append("#define GLL_REF_L3_%s %s" % (name, arr(v)))
    t.append("#define GLL_REF_L3_ACC0 %s" % num(L3_ACC0))
    t.append("#define GLL_REF_L3_ZPS %s" % num(L3_ZPS))
    t.append("// lprodlv: the weighted logs summed over each cluster, at its last observation")
    t.append("#define GLL_REF_L3_LPROD %s" % arr(P))
    t.append("// lfaclv at the cluster ends (0 stands for the other observations)")
    t.append("#define GLL_REF_L3_LFAC %s" % arr([0.0 if f is None else f for f in F]))
    t.append("// HG_E13 and HG_V113 after the first point")
    t.append("#define GLL_REF_L3_E3 %s" % arr(e3))
    t.append("#define GLL_REF_L3_V3 %s" % arr(v3))
    return t


# ---- the adaptive prior of two latent variables ----
AD_W = [math.log(0.3), math.log(0.45)]
AD_A = [0.8, -1.2]
AD_SD = [[1.5, 0.7, 0.0, 2.0], [0.9, 1.1, 1.3, None]]
AD_E = [[0.2, -0.3, 0.5, 0.1], [1.0, 0.4, -0.6, 0.25]]


def adaptive():
    n = len(AD_SD[0])
    out = []
    for o in range(n):
        v = 0.0
        for k in range(2):
            sd = MISS if AD_SD[k][o] is None else AD_SD[k][o]
            v = v + AD_W[k]
            if v >= MISS:
                continue
            v = v + (AD_A[k] ** 2 - AD_E[k][o] ** 2) / 2 + math.log(sd) if sd > 0 else MISS
        out.append(v)
    t = []
    t.append("#define GLL_REF_AD_W %s" % arr(AD_W))
    t.append("#define GLL_REF_AD_A %s" % arr(AD_A))
    t.append("#define GLL_REF_AD_SD {%s}" % ", ".join(arr(r) for r in AD_SD))
    t.append("#define GLL_REF_AD_E {%s}" % ", ".join(arr(r) for r in AD_E))
    t.append("// sum_k w_k + (a_k^2 - e_k^2)/2 + ln sd_k; \".\" where an sd is 0 (a missing sd is 2^1023)")
    t.append("#define GLL_REF_AD_LZP %s" % arr(out))
    return t


def generate():
    t = ["// Generated by tests/ref/gllamm_ref.py; do not edit.",
         "#define GLL_REF_MISS 0x1p1023",
         "// {link, xb, zu, st, mean}",
         "#define GLL_REF_LINKS \\"]
    t += ["    %s, \\" % r for r in links()]
    t.append("")
    t.append("// {family, y, mean, denom, st, log density}")
    t.append("#define GLL_REF_FAMILIES \\")
    t += ["    %s, \\" % r for r in families()]
    t.append("")
    t.append("// {link, xb, zu, k1, k2, {ln P(1), ln P(2), ln P(3)}}")
    t.append("#define GLL_REF_ORDINAL \\")
    t += ["    %s, \\" % r for r in ordinal()]
    t.append("")
    t += level2()
    t += level3()
    t += adaptive()
    return "\n".join(t) + "\n"


if __name__ == "__main__":
    sys.exit(keep(OUT, generate(), "scipy"))
