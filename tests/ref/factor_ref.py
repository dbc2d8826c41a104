#!/usr/bin/python3
"""Reference values for the factor-analysis tests
(tests/unit/estimation/factor/factor_fit_test.cpp and the script tests in
tests/scripts/factor/): 40 observations of six variables built from two
factors with integer arithmetic and halves, so that korva builds the same
numbers.

- pc: numpy eigh of the correlation matrix, eigenvalues in decreasing order,
  each eigenvector signed so that its elements do not sum to less than 0.
- pf: squared-multiple-correlation communalities 1 - 1/(R^-1)_jj on the
  diagonal, the eigen decomposition, loadings sqrt(lambda_k) v_k of the
  factors whose eigenvalue exceeds 5e-6, uniquenesses 1 - the row sums of
  squared loadings.
- pcf: the same on R itself, keeping eigenvalues above 1.
- ipf: the pf step repeated with the new communalities (negative
  uniquenesses raised to 0) until the summed squared change of those raised
  uniquenesses is below 1e-8; the number of passes is kept. With three
  factors two uniquenesses go below 0 (a Heywood case).
- ml, two factors: R's factanal(rotation = "none") for the uniquenesses and
  the criterion (its optimiser stopped by the projected gradient, 1e-8, a
  bound it reaches whatever the BLAS: asked for the last bits, factr = 1,
  it gives up on some machines; where factanal fails, the check says so
  and goes on from the kept uniquenesses and criterion), the loadings Psi^1/2 Omega (Theta - I)^1/2 of the scaled
  matrix, the log likelihoods -N/2 criterion and N/2 ln det R, the two
  likelihood-ratio statistics (Bartlett's factor with N) and their scipy
  chi-squared tail probabilities.

    factor_ref.py            rewrite the kept values
    factor_ref.py --check    exit 1 when the kept values differ
"""
import os
import shutil
import subprocess
import sys

import numpy as np
from scipy import stats

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)
from _keep import checking, keep, kept_matrix, mat, standing  # noqa: E402

OUT_INC = os.path.join(HERE, "..", "unit", "estimation", "factor", "factor_ref.inc")
OUT_VALUES = os.path.join(HERE, "..", "scripts", "factor", "factor_ref.values")
N = 40


def data():
    n = np.arange(1, N + 1, dtype=float)
    f1 = np.mod(n * 7, 11) - 5
    f2 = np.mod(n * 5, 13) - 6
    x = [f1 + (np.mod(n * 3, 7) - 3) / 2,
         f1 + f2 / 4 + (np.mod(n * 11, 5) - 2),
         f1 / 2 + (np.mod(n * 13, 9) - 4) / 2,
         f2 + (np.mod(n * 17, 7) - 3),
         f2 + f1 / 4 + (np.mod(n * 19, 11) - 5) / 2,
         f2 / 2 + (np.mod(n * 23, 5) - 2)]
    return np.column_stack(x)


def eig_desc(a):
    w, v = np.linalg.eigh(a)
    w, v = w[::-1], v[:, ::-1]
    v = v * np.where(v.sum(axis=0) < 0, -1.0, 1.0)
    return w, v


def principal_step(R, psi, mineigen, kf):
    a = R.copy()
    np.fill_diagonal(a, 1 - psi)
    w, v = eig_desc(a)
    m = min(kf, int(np.sum(w > mineigen)))
    L = v[:, :m] * np.sqrt(w[:m])
    return w, L, 1 - np.sum(L ** 2, axis=1)


def ipf(R, psi, kf):
    """The pass count, uniquenesses and eigenvalues of iterated principal
    factors: each pass starts from the last uniquenesses, negative ones
    raised to 0, until the summed squared change of those starting values
    is below 1e-8."""
    passes = 0
    while True:
        passes += 1
        ev, _, new = principal_step(R, psi, 5e-6, kf)
        start = np.maximum(new, 0)
        delta = np.sum((start - psi) ** 2)
        if delta < 1e-8:
            return passes, new, ev
        psi = start


def factanal(R, m):
    """Uniquenesses and criterion of R's factanal on the correlation matrix,
    or None and R's message when it cannot compute them."""
    p = R.shape[0]
    script = (
        "R <- matrix(scan(file('stdin'), quiet = TRUE), %d, %d)\n"
        "f <- factanal(covmat = R, factors = %d, n.obs = %d, rotation = 'none',\n"
        "              control = list(opt = list(factr = 0, pgtol = 1e-8, maxit = 10000)))\n"
        "cat(sprintf('%%.17g', c(f$uniquenesses, f$criteria['objective'])), sep = '\\n')\n"
        % (p, p, m, N))
    res = subprocess.run(["Rscript", "-e", script], input=" ".join(repr(float(x)) for x in R.ravel()),
                         capture_output=True, text=True)
    if res.returncode != 0:
        return None, " ".join(res.stderr.split()) or "Rscript failed"
    vals = [float(s) for s in res.stdout.split()]
    return np.array(vals[:p]), vals[p]


def kept_ml(m):
    """The kept uniquenesses and criterion of the m-factor ML fit, or None."""
    psi, ll = kept_matrix(OUT_INC, "FREF_ML_PSI"), kept_matrix(OUT_INC, "FREF_ML_LL")
    if psi is None or ll is None:
        return None, None
    return np.array(psi[0]), -2 * ll[0][0] / N


def arr(name, a):
    return "#define %s {%s}\n" % (name, ", ".join(repr(float(x)) for x in np.ravel(a)))


def main():
    if shutil.which("Rscript") is None:
        print("Rscript not found: scripts/setup.sh installs r-base-core")
        return 1
    X = data()
    p = X.shape[1]
    R = np.corrcoef(X, rowvar=False)
    ev_pc, vec_pc = eig_desc(R)

    smc_psi = 1 / np.diag(np.linalg.inv(R))
    ev_pf, L_pf, psi_pf = principal_step(R, smc_psi, 5e-6, p)
    _, L_pf2, psi_pf2 = principal_step(R, smc_psi, 5e-6, 2)
    ev_pcf, L_pcf, psi_pcf = principal_step(R, np.zeros(p), 1.0, p)

    passes, psi_ipf, ev_ipf = ipf(R, smc_psi, 2)
    # Three factors drive the uniquenesses of x1 and x4 below 0.
    passes3, psi_ipf3, ev_ipf3 = ipf(R, smc_psi, 3)
    # One update after principal factors: ipf with citerate(0).
    _, _, psi_ipf0 = principal_step(R, smc_psi, 5e-6, 2)
    _, _, psi_ipf1 = principal_step(R, np.maximum(psi_ipf0, 0), 5e-6, 2)

    m = 2
    psi_ml, obj = factanal(R, m)
    if psi_ml is None:
        if not checking():
            print("factanal failed: %s" % obj)
            return 1
        standing(OUT_INC, "factanal's fit", obj)
        psi_ml, obj = kept_ml(m)
        if psi_ml is None:
            print("%s keeps no ML uniquenesses" % OUT_INC)
            return 1
    s = np.sqrt(psi_ml)
    theta, omega = eig_desc(R / np.outer(s, s))
    L_ml = (omega[:, :m] * np.sqrt(np.maximum(theta[:m] - 1, 0))) * s[:, None]
    ll = -N / 2 * obj
    ll_0 = N / 2 * np.log(np.linalg.det(R))
    chi2_0 = 2 * (ll - ll_0)
    df_0 = p * m - m * (m - 1) // 2
    chi2_1 = -2 * ll * (N - (2 * p + 5) / 6 - 2 * m / 3) / N
    df_1 = ((p - m) ** 2 - p - m) // 2

    inc = ["// Generated by tests/ref/factor_ref.py; do not edit.\n"]
    inc.append(arr("FREF_R", R))
    inc.append(arr("FREF_PC_EV", ev_pc))
    inc.append(arr("FREF_PC_VEC", vec_pc))
    inc.append(arr("FREF_PF_EV", ev_pf))
    inc.append("#define FREF_PF_M %d\n" % L_pf.shape[1])
    inc.append(arr("FREF_PF_L", L_pf))
    inc.append(arr("FREF_PF_PSI", psi_pf))
    inc.append(arr("FREF_PF2_L", L_pf2))
    inc.append(arr("FREF_PF2_PSI", psi_pf2))
    inc.append(arr("FREF_SMC_PSI", smc_psi))
    inc.append("#define FREF_PCF_M %d\n" % L_pcf.shape[1])
    inc.append(arr("FREF_PCF_L", L_pcf))
    inc.append(arr("FREF_PCF_PSI", psi_pcf))
    inc.append("#define FREF_IPF_PASSES %d\n" % passes)
    inc.append(arr("FREF_IPF_PSI", psi_ipf))
    inc.append(arr("FREF_IPF_EV", ev_ipf))
    inc.append("#define FREF_IPF3_PASSES %d\n" % passes3)
    inc.append(arr("FREF_IPF3_PSI", psi_ipf3))
    inc.append(arr("FREF_IPF3_EV", ev_ipf3))
    inc.append(arr("FREF_IPF0_PSI", psi_ipf0))
    inc.append(arr("FREF_IPF1_PSI", psi_ipf1))
    inc.append(arr("FREF_ML_PSI", psi_ml))
    inc.append(arr("FREF_ML_L", L_ml))
    inc.append(arr("FREF_ML_EV", np.sum(L_ml ** 2, axis=0)))
    inc.append("#define FREF_ML_LL %r\n" % float(ll))
    inc.append("#define FREF_ML_LL0 %r\n" % float(ll_0))

    vals = ["* Generated by tests/ref/factor_ref.py; do not edit.\n"]
    vals.append(mat("ref_pc_ev", ev_pc))
    vals.append(mat("ref_pf_ev", ev_pf))
    vals.append(mat("ref_pcf_ev", ev_pcf))
    vals.append(mat("ref_ml", [ll, ll_0, chi2_0, df_0, chi2_1, df_1,
                               stats.chi2.sf(chi2_0, df_0), stats.chi2.sf(chi2_1, df_1)]))
    # The optimiser's end point: its uniquenesses and criterion move with
    # the last bits of the sums; the tests compare them at 1e-5 and 1e-7.
    rel = [(r"#define FREF_ML_(PSI|L|EV) ", 1e-4), (r"#define FREF_ML_LL ", 1e-6),
           (r"matrix ref_ml ", 1e-6), (r"#define FREF_IPF3?_(PSI|EV) ", 1e-6)]
    rc = keep(OUT_INC, "".join(inc), "numpy and factanal", rel=rel)
    return rc | keep(OUT_VALUES, "".join(vals), "numpy, scipy and factanal", rel=rel)


if __name__ == "__main__":
    sys.exit(main())
