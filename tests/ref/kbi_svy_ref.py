"""Reference values of _svy() (tests/scripts/kavu/svy.inc): totals, means
and ratios in groups with their linearized variances over stratified,
clustered, finite-population and two-stage designs, poststratified and
standardized means, and the SRS variances, each from the textbook
linearization formulas with numpy. Where R's survey package is installed
(Debian's r-cran-survey), the same designs are estimated there too
(svytotal, svymean and svyratio by group, two stages, postStratify and
svystandardize), and a value that differs from the formulas here by more
than 1e-10 relative ends the script with an error. Run with --check to
compare with the kept file."""
import os
import shutil
import subprocess
import sys
import tempfile

import numpy as np

sys.path.insert(0, os.path.dirname(__file__))
from _keep import keep  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "scripts", "kavu", "svy.inc")


def kmat(name, a):
    a = np.atleast_2d(np.asarray(a, dtype=float))
    rows = [", ".join(repr(float(x)) for x in r) for r in a]
    return "kavu: %s = (%s)\n" % (name, " \\ ".join(rows))


def design_var(Z, w, st, un, fpc=None):
    """sum_h (1 - f_h) n_h / (n_h - 1) sum_u (z_u - zbar_h)(z_u - zbar_h)'."""
    k = Z.shape[1]
    V = np.zeros((k, k))
    for h in sorted(set(st)):
        units = sorted(set(un[st == h]))
        zu = np.array([(w[(st == h) & (un == u), None] * Z[(st == h) & (un == u)]).sum(axis=0) for u in units])
        n = len(units)
        f = 0.0
        if fpc is not None:
            F = fpc[st == h][0]
            f = F if F <= 1 else n / F
        d = zu - zu.mean(axis=0)
        V += (1 - f) * n / (n - 1) * d.T @ d
    return V


# The designs of main() estimated by R's survey package; each line printed
# is a name and its values (variances and covariances column by column).
R_SURVEY = r"""
suppressMessages(library(survey))
d <- read.csv(commandArgs(TRUE)[1])
put <- function(name, v) cat(name, sprintf("%.17g", as.vector(v)), "\n")
for (j in 1:2) for (i in 1:2) d[[sprintf("x%dg%d", i, j)]] <- d[[sprintf("x%d", i)]] * (d$g == j)
d$pop <- ifelse(d$st == 1, 4 / 0.2, 40)
des <- svydesign(ids = ~un, strata = ~st, weights = ~w, fpc = ~pop, data = d)
t <- svytotal(~x1g1 + x1g2 + x2g1 + x2g2, des)
put("Ttot", coef(t)); put("Vtot", vcov(t))
desu <- svydesign(ids = ~un, weights = ~w, data = d)
put("Vnost", vcov(svytotal(~x1g1 + x1g2 + x2g1 + x2g2, desu)))
des0 <- svydesign(ids = ~un, strata = ~st, weights = ~w, data = d)
m <- svyby(~x1 + x2, ~g, des0, svymean, covmat = TRUE)
keep <- c("1:x1", "2:x1", "1:x2", "2:x2")
put("Emean", coef(m)[keep]); put("Vmean", vcov(m)[keep, keep])
r <- svyby(~x1, ~g, des0, svyratio, denominator = ~x2, covmat = TRUE)
put("Eratio", coef(r)[c("1", "2")]); put("Vratio", vcov(r)[c("1", "2"), c("1", "2")])
d$ssuid <- d$un * 10 + d$ssu
d$f1 <- 0.5
d$f2 <- 0.25
des2 <- svydesign(ids = ~un + ssuid, strata = ~st, weights = ~w, fpc = ~f1 + f2, data = d)
m2 <- svymean(~x1, des2)
put("E2mean", coef(m2)); put("V2mean", vcov(m2))
dp <- postStratify(des0, ~ps, data.frame(ps = 1:2, Freq = c(100, 300)))
mp <- svymean(~x1, dp)
put("Epost", coef(mp)); put("Vpost", vcov(mp))
sd <- svystandardize(des0, by = ~ss, over = ~g, population = c(0.3, 0.7))
for (j in 1:2) {
  ms <- svymean(~x1, subset(sd, g == j))
  put(sprintf("Estd%d", j), coef(ms)); put(sprintf("Vstd%d", j), vcov(ms))
}
"""


def survey_package_check(cols, want):
    """Compares want (name -> array) with R's survey package on the data
    cols (name -> column); nothing is done without Rscript or the package."""
    rscript = shutil.which("Rscript")
    if rscript is None:
        return
    with tempfile.TemporaryDirectory() as tmp:
        csv = os.path.join(tmp, "d.csv")
        names = list(cols)
        np.savetxt(csv, np.column_stack([cols[n] for n in names]), delimiter=",", header=",".join(names),
                   comments="", fmt="%.17g")
        prog = os.path.join(tmp, "check.R")
        with open(prog, "w") as f:
            f.write(R_SURVEY)
        res = subprocess.run([rscript, "--vanilla", prog, csv], capture_output=True, text=True)
    if res.returncode != 0:
        if "there is no package called" in res.stderr:
            return
        sys.exit("R's survey package failed:\n" + res.stderr)
    got = {}
    for line in res.stdout.split("\n"):
        parts = line.split()
        if parts:
            got[parts[0]] = np.array([float(v) for v in parts[1:]])
    for name, value in want.items():
        value = np.asarray(value, dtype=float).ravel(order="F")
        if name not in got or got[name].shape != value.shape:
            sys.exit("R's survey package gave no %s" % name)
        if not np.allclose(got[name], value, rtol=1e-10, atol=1e-13):
            sys.exit("%s differs from R's survey package:\n%r\n%r" % (name, value.tolist(), got[name].tolist()))


def main():
    rng = np.random.default_rng(8905)
    out = []
    N = 40
    st = np.repeat([1, 2], 20)
    un = np.repeat(np.arange(1, 9), 5)
    g = rng.integers(0, 3, size=N)          # 0: outside both groups
    g[:2] = (1, 2)
    w = np.round(rng.uniform(0.5, 4, size=N), 1)
    x = np.round(rng.normal(3, 1, size=(N, 2)), 2)
    fpc = np.repeat([0.2, 40.0], 20)
    out += [kmat(n_, v) for n_, v in (("st", st[:, None]), ("un", un[:, None]), ("g", g[:, None]), ("w", w[:, None]),
                                       ("x", x), ("fpc", fpc[:, None]))]
    G, p = 2, 2
    # Totals: index variable x G + group.
    def slot(i, j):
        return i * G + j

    Z = np.zeros((N, G * p))
    for a in range(N):
        if g[a] >= 1:
            for i in range(p):
                Z[a, slot(i, g[a] - 1)] = x[a, i]
    T = (w[:, None] * Z).sum(axis=0)
    out.append(kmat("Ttot", T))
    out.append(kmat("Vtot", design_var(Z, w, st, un, fpc)))
    # The same totals with units but no strata: the sample is one stratum.
    Vnost = design_var(Z, w, np.ones(N), un)
    out.append(kmat("Vnost", Vnost))
    W = w.sum()
    zc = 0
    A = sum(w[a] * np.outer(W * Z[a] - T, W * Z[a] - T) for a in range(N)) / (W * (N - 1 - zc))
    out.append(kmat("Atot", A))
    Wg = np.array([w[g == j + 1].sum() for j in range(G)])
    cg = np.array([(g == j + 1).sum() for j in range(G)])
    B = np.zeros((G * p, G * p))
    for a in range(N):
        if g[a] < 1:
            continue
        j = g[a] - 1
        d = np.array([1.0 if e % G == j else 0.0 for e in range(G * p)])
        v = Wg[j] * Z[a] - T * d
        B += w[a] * np.outer(v, v)
    # Column i of the upper triangle is scaled by estimate i's group.
    Bs = np.zeros_like(B)
    for i in range(G * p):
        for jj in range(i + 1):
            Bs[jj, i] = Bs[i, jj] = B[jj, i] / (Wg[i % G] * (cg[i % G] - 1))
    out.append(kmat("Btot", Bs))
    # Means: scores (x W_j - T_m) / W_j^2 in the observation's group.
    Zm = np.zeros((N, G * p))
    for a in range(N):
        if g[a] >= 1:
            j = g[a] - 1
            for i in range(p):
                m = slot(i, j)
                Zm[a, m] = (x[a, i] * Wg[j] - T[m]) / Wg[j] ** 2
    out.append(kmat("Emean", [T[slot(i, j)] / Wg[j] for i in range(p) for j in range(G)]))
    out.append(kmat("Vmean", design_var(Zm, w, st, un)))
    # Ratios of variable 1 over variable 2.
    Zr = np.zeros((N, G))
    for a in range(N):
        if g[a] >= 1:
            j = g[a] - 1
            Nt, Dt = T[slot(0, j)], T[slot(1, j)]
            Zr[a, j] = (x[a, 0] * Dt - x[a, 1] * Nt) / Dt ** 2
    out.append(kmat("Eratio", [T[slot(0, j)] / T[slot(1, j)] for j in range(G)]))
    out.append(kmat("Vratio", design_var(Zr, w, st, un)))
    # Two stages: PSUs (FPC .5) in strata, SSUs of two or three observations
    # inside each PSU (FPC .25); means of one group.
    ssu = np.tile([1, 1, 2, 2, 3], 8)
    out.append(kmat("ssu", ssu[:, None]))
    g1 = np.ones(N, dtype=int)
    W1 = w.sum()
    T1 = (w * x[:, 0]).sum()
    z1 = ((x[:, 0] * W1 - T1) / W1 ** 2)[:, None]
    V2 = np.zeros((1, 1))
    for h in (1, 2):
        ps = sorted(set(un[st == h]))
        zu = np.array([(w[un == q, None] * z1[un == q]).sum(axis=0) for q in ps])
        d = zu - zu.mean(axis=0)
        V2 += 0.5 * len(ps) / (len(ps) - 1) * d.T @ d
        for q in ps:
            ss = sorted(set(ssu[un == q]))
            y = np.array([(w[(un == q) & (ssu == r), None] * z1[(un == q) & (ssu == r)]).sum(axis=0) for r in ss])
            dy = y - y.mean(axis=0)
            V2 += 0.5 * 0.75 * len(ss) / (len(ss) - 1) * dy.T @ dy
    out.append(kmat("V2mean", V2))
    out.append(kmat("E2mean", [[T1 / W1]]))
    # Poststratified mean of variable 1 (one group): poststrata 1..2 with
    # sizes 100 and 300, weights as given.
    ps = np.where(np.arange(N) % 4 == 0, 1, 2)
    size = np.where(ps == 1, 100.0, 300.0)
    out.append(kmat("post", np.column_stack([ps, size])))
    Wv = {v: w[ps == v].sum() for v in (1, 2)}
    t = np.array([size[a] / Wv[ps[a]] for a in range(N)])
    C = w * t
    Wp = C.sum()
    Tp = (C * x[:, 0]).sum()
    PT = {v: (w[ps == v] * x[ps == v, 0]).sum() for v in (1, 2)}
    PW = {v: w[ps == v].sum() for v in (1, 2)}
    zp = np.zeros((N, 1))
    for a in range(N):
        v = ps[a]
        f = size[a] / Wv[v] ** 2
        nn = x[a, 0] * Wv[v] - PT[v]
        dd = Wv[v] - PW[v]
        zp[a, 0] = f * (nn * Wp - dd * Tp) / Wp ** 2
    out.append(kmat("Epost", [[Tp / Wp]]))
    out.append(kmat("Vpost", design_var(zp, w, st, un)))
    # Standardized mean of variable 1 in group 1 and 2: standard strata by
    # parity, standard weights .3 and .7 (normalized over the cells).
    ss_ = np.where(np.arange(N) % 2 == 0, 1, 2)
    swv = np.where(ss_ == 1, 0.3, 0.7)
    out.append(kmat("stdd", np.column_stack([ss_, swv])))
    swc = np.array([[0.3, 0.3], [0.7, 0.7]])
    swc = swc / swc.sum()
    SW = np.array([[w[(ss_ == s + 1) & (g == j + 1)].sum() for j in range(G)] for s in range(2)])
    U = np.array([[(w * x[:, 0])[(ss_ == s + 1) & (g == j + 1)].sum() for j in range(G)] for s in range(2)])
    est = [sum(swc[s, j] * U[s, j] / SW[s, j] for s in range(2)) for j in range(G)]
    zs = np.zeros((N, G))
    for a in range(N):
        if g[a] >= 1:
            j, s = g[a] - 1, ss_[a] - 1
            zs[a, j] = swc[s, j] * (x[a, 0] * SW[s, j] - U[s, j]) / SW[s, j] ** 2
    out.append(kmat("Estd", est))
    out.append(kmat("Vstd", design_var(zs, w, st, un)))
    out.append(kmat("swwant", swc))
    # R's standardization normalizes the standard weights within each group;
    # here they sum to 1 over all the cells, so group j's estimate is R's
    # times the group's share c_j (its variance times c_j squared).
    c = swc.sum(axis=0)
    Vs = design_var(zs, w, st, un)
    want = {"Ttot": T, "Vtot": design_var(Z, w, st, un, fpc), "Vnost": Vnost,
            "Emean": [T[slot(i, j)] / Wg[j] for i in range(p) for j in range(G)], "Vmean": design_var(Zm, w, st, un),
            "Eratio": [T[slot(0, j)] / T[slot(1, j)] for j in range(G)], "Vratio": design_var(Zr, w, st, un),
            "E2mean": [T1 / W1], "V2mean": V2, "Epost": [Tp / Wp], "Vpost": design_var(zp, w, st, un)}
    for j in range(G):
        want["Estd%d" % (j + 1)] = [est[j] / c[j]]
        want["Vstd%d" % (j + 1)] = [Vs[j, j] / c[j] ** 2]
    survey_package_check({"st": st, "un": un, "g": g, "w": w, "x1": x[:, 0], "x2": x[:, 1], "ssu": ssu, "ps": ps,
                          "ss": ss_}, want)
    sys.exit(keep(OUT, "".join(out), "the linearization formulas"))


if __name__ == "__main__":
    main()
