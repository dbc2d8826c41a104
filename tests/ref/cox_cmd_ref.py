#!/usr/bin/python3
"""Reference values for tests/scripts/estimation/cox_ref.do: R's
survival::coxph on the 20 observations of tests/ref/cox_ref.py (tied
failures, censoring at failure times, two strata, frequency weights, entry
times), converged tightly: robust and cluster standard errors with the
Wald statistic, the likelihood and model-based variance under sampling and
analytic weights, the time-varying fits tt(x1 * t) and tt(x1 * log(t)),
the score and Schoenfeld residuals of stratified fits with entry times and
a time-varying covariate, and per observation the martingale, score and
scaled Schoenfeld residuals, the baseline cumulative hazard (basehaz,
centered = FALSE) and the baseline survivor function (survfit, stype = 1,
ctype = 1), in data order.

    cox_cmd_ref.py            rewrite the kept values (needs Rscript with survival)
    cox_cmd_ref.py --check    exit 1 when the kept values differ
"""
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)
from _cox_data import COX_DATA_R  # noqa: E402
from _keep import keep  # noqa: E402

OUT = os.path.join(HERE, "..", "scripts", "estimation", "cox_ref.values")

R = COX_DATA_R + r'''# Converged beyond the default tolerance, so that the variance is taken at
# the estimates to the digits compared.
ctl <- coxph.control(eps = 1e-13, toler.chol = 1e-15, iter.max = 100)
mat <- function(name, v) cat(sprintf("matrix %s = (%s)\n", name, paste(sprintf("%.17g", v), collapse = ", ")))
sca <- function(name, v) cat(sprintf("scalar %s = %.17g\n", name, v))
for (m in c("breslow", "efron")) {
  f <- coxph(Surv(t, d) ~ x1 + x2, ties = m, control = ctl)
  mat(paste0(m, "_b"), coef(f)); mat(paste0(m, "_se"), sqrt(diag(f$var)))
  sca(paste0(m, "_ll"), f$loglik[2]); sca(paste0(m, "_ll0"), f$loglik[1])
  sca(paste0(m, "_chi2"), 2 * diff(f$loglik))
  mat(paste0(m, "_mg"), residuals(f, type = "martingale"))
  sc <- residuals(f, type = "score")
  mat(paste0(m, "_esr1"), sc[, 1]); mat(paste0(m, "_esr2"), sc[, 2])
  bh <- basehaz(f, centered = FALSE)
  mat(paste0(m, "_bc"), sapply(t, function(ti) bh$hazard[bh$time == ti]))
  # Scaled Schoenfeld residuals come by failure time (ties in data order):
  # back in data order, "." for the observations that did not fail.
  ss <- residuals(f, type = "scaledsch")
  at <- which(d == 1)[order(t[d == 1])]
  for (j in 1:2) {
    v <- rep(NA, length(t)); v[at] <- ss[, j]
    cat(sprintf("matrix %s_ssch%d = (%s)\n", m, j,
                paste(ifelse(is.na(v), ".", sprintf("%.17g", v)), collapse = ", ")))
  }
}
f <- coxph(Surv(t, d) ~ x1 + x2, ties = "breslow", control = ctl)
sf <- survfit(f, newdata = data.frame(x1 = 0, x2 = 0), stype = 1, ctype = 1)
mat("breslow_bs", sapply(t, function(ti) sf$surv[sf$time == ti]))
f <- coxph(Surv(t, d) ~ x1 + x2, robust = TRUE, ties = "breslow", control = ctl)
mat("robust_se", sqrt(diag(f$var))); sca("robust_chi2", f$wald.test)
mat("robust_vmb", sqrt(diag(f$naive.var)))
# Sampling weights: each observation's weighted score is one term; frequency
# weights: each of the w copies is, as in the expanded data.
f <- coxph(Surv(t, d) ~ x1 + x2, ties = "breslow", weights = w, robust = TRUE, control = ctl)
mat("robust_pw_se", sqrt(diag(f$var)))
# The likelihood and the model-based variance take the weights as given
# (not rescaled to sum to the sample size); so do analytic weights.
sca("robust_pw_ll", f$loglik[2]); sca("robust_pw_ll0", f$loglik[1])
mat("robust_pw_vmb", sqrt(diag(f$naive.var)))
f <- coxph(Surv(t, d) ~ x1 + x2, ties = "breslow", weights = w, control = ctl)
mat("aw_se", sqrt(diag(f$var))); sca("aw_ll", f$loglik[2]); sca("aw_chi2", 2 * diff(f$loglik))
dat <- data.frame(t, d, x1, x2)
e <- dat[rep(seq_along(t), w), ]
f <- coxph(Surv(t, d) ~ x1 + x2, e, ties = "breslow", robust = TRUE, control = ctl)
mat("robust_fw_se", sqrt(diag(f$var)))
f <- coxph(Surv(t, d) ~ x1 + x2 + cluster(s), ties = "breslow", control = ctl)
mat("cluster_se", sqrt(diag(f$var)))
# A factor covariate (levels 1 to 3 of w, base 1): estimates, standard
# errors, and the score and Schoenfeld residuals of its columns.
f <- coxph(Surv(t, d) ~ x1 + factor(w), ties = "efron", control = ctl)
mat("fv_b", coef(f)); mat("fv_se", sqrt(diag(f$var))); sca("fv_ll", f$loglik[2])
sc <- residuals(f, type = "score")
for (j in 1:3) mat(paste0("fv_esr", j), sc[, j])
# The gamma frailty with a fixed theta of 0.5 on the groups of w, and the
# sandwich over the covariates' score residuals with the covariates' block
# of the penalised model-based variance as the bread.
f <- coxph(Surv(t, d) ~ x1 + x2 + frailty(w, distribution = "gamma", theta = 0.5, method = "fixed", sparse = FALSE),
           ties = "breslow", control = ctl)
mat("frail_b", coef(f)); mat("frail_se", sqrt(diag(f$var)))
A <- f$var[1:2, 1:2]
u <- residuals(f, type = "score")[, 1:2]
mat("frail_rob_se", sqrt(diag(A %*% crossprod(u) %*% A)))
f <- coxph(Surv(t0, t, d) ~ x1 + x2 + strata(s), ties = "breslow", weights = w, control = ctl)
mat("sfw_b", coef(f)); mat("sfw_se", sqrt(diag(f$var))); sca("sfw_ll", f$loglik[2])
f <- coxph(Surv(t, d) ~ x1 + x2 + tt(x1), ties = "efron", control = ctl, tt = function(x, t, ...) x * t)
mat("tvc_b", coef(f)); mat("tvc_se", sqrt(diag(f$var))); sca("tvc_ll", f$loglik[2])
f <- coxph(Surv(t, d) ~ x1 + x2 + tt(x1), ties = "breslow", control = ctl, tt = function(x, t, ...) x * log(t))
mat("texp_b", coef(f)); mat("texp_se", sqrt(diag(f$var))); sca("texp_ll", f$loglik[2])
# The score and Schoenfeld residuals of a time-varying covariate x1 * g(t),
# with strata and entry times: R's on the data split at the failure times,
# the score residuals summed over each observation's pieces (per piece
# unweighted) and the Schoenfeld residuals back in data order, "." for the
# observations that did not fail.
tvres <- function(name, m, g, wt) {
  dat <- data.frame(t, d, x1, x2, s, t0, w, id = seq_along(t))
  sp <- survSplit(Surv(t0, t, d) ~ ., data = dat, cut = sort(unique(t[d == 1])))
  sp$z <- sp$x1 * g(sp$t)
  f <- coxph(Surv(t0, t, d) ~ x1 + x2 + z + strata(s), sp, weights = if (wt) w else NULL, ties = m, control = ctl)
  sc <- rowsum(residuals(f, type = "score"), sp$id)
  sch <- residuals(f, type = "schoenfeld")
  ff <- sp$d == 1
  at <- sp$id[ff][order(sp$s[ff], sp$t[ff])]
  for (j in 1:3) {
    mat(sprintf("%s_esr%d", name, j), sc[, j])
    v <- rep(NA, length(t)); v[at] <- sch[, j]
    cat(sprintf("matrix %s_sch%d = (%s)\n", name, j,
                paste(ifelse(is.na(v), ".", sprintf("%.17g", v)), collapse = ", ")))
  }
}
tvres("tvres_efron", "efron", log, FALSE)
tvres("tvres_fw", "breslow", identity, TRUE)
'''


def main():
    if shutil.which("Rscript") is None:
        print("Rscript not found: scripts/setup.sh installs r-base-core")
        return 1
    out = subprocess.run(["Rscript", "-e", R], check=True, capture_output=True, text=True).stdout
    text = "* Generated by tests/ref/cox_cmd_ref.py from R survival::coxph; do not edit.\n" + out
    return keep(OUT, text, "R survival::coxph", rel=1e-9)


if __name__ == "__main__":
    sys.exit(main())
