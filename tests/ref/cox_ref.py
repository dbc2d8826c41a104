#!/usr/bin/python3
"""Reference Cox fits for tests/unit/estimation/cox: R's survival::coxph on
20 observations with tied failures, censoring at failure times, two strata,
frequency weights, entry times and an offset. For each model the log
partial likelihood at b = 0 and at the estimates, the estimates and their
standard errors; with Breslow and Efron ties. For some of them the
martingale, score, Schoenfeld and scaled Schoenfeld residuals, the
baseline cumulative hazard at each exit time and (without strata) the
baseline survivor function of survfit(stype = 1, ctype = 1).

    cox_ref.py            rewrite the kept values (needs Rscript with survival)
    cox_ref.py --check    exit 1 when the kept values differ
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

OUT = os.path.join(HERE, "..", "unit", "estimation", "cox", "cox_ref.inc")

R = COX_DATA_R + r'''o  <- c(0.1, -0.2, 0, 0.3, 0.1, 0, -0.1, 0.2, 0, 0.1, -0.3, 0, 0.2, 0.1, 0, -0.1, 0.1, 0, 0.2, -0.2)
dat <- data.frame(t, d, x1, x2, s, w, t0, o)
line <- function(name, v) cat(sprintf("    {\"%s\", {%s}},\n", name, paste(sprintf("%.17g", v), collapse = ", ")))
fit <- function(name, f) {
  line(paste0(name, ".b"), coef(f))
  line(paste0(name, ".se"), sqrt(diag(f$var)))
  line(paste0(name, ".ll"), f$loglik)
}
for (m in c("breslow", "efron")) {
  fit(paste0(m), coxph(Surv(t, d) ~ x1 + x2, dat, ties = m))
  fit(paste0(m, "_strata"), coxph(Surv(t, d) ~ x1 + x2 + strata(s), dat, ties = m))
  fit(paste0(m, "_t0"), coxph(Surv(t0, t, d) ~ x1 + x2, dat, ties = m))
  fit(paste0(m, "_offset"), coxph(Surv(t, d) ~ x1 + x2 + offset(o), dat, ties = m))
}
fit("breslow_fw", coxph(Surv(t, d) ~ x1 + x2, dat, weights = w, ties = "breslow"))
fit("breslow_tvc", coxph(Surv(t, d) ~ x1 + x2 + tt(x1), dat, ties = "breslow",
                         tt = function(x, t, ...) x * t))
post <- function(name, f, strat = FALSE) {
  line(paste0(name, ".mgale"), residuals(f, type = "martingale"))
  sc <- residuals(f, type = "score")
  line(paste0(name, ".score1"), sc[, 1])
  line(paste0(name, ".score2"), sc[, 2])
  sch <- residuals(f, type = "schoenfeld")
  line(paste0(name, ".sch1"), sch[, 1])
  line(paste0(name, ".sch2"), sch[, 2])
  line(paste0(name, ".schtime"), as.numeric(rownames(sch)))
  ss <- residuals(f, type = "scaledsch")
  line(paste0(name, ".ssch1"), ss[, 1])
  line(paste0(name, ".ssch2"), ss[, 2])
  bh <- basehaz(f, centered = FALSE)
  if (strat) {
    H <- mapply(function(ti, si) bh$hazard[bh$time == ti & bh$strata == paste0("s=", si)], t, s)
  } else H <- sapply(t, function(ti) bh$hazard[bh$time == ti])
  line(paste0(name, ".chaz"), H)
  if (!strat) {
    sf <- survfit(f, newdata = data.frame(x1 = 0, x2 = 0), stype = 1, ctype = 1)
    line(paste0(name, ".surv"), sapply(t, function(ti) sf$surv[sf$time == ti]))
  }
}
post("breslow", coxph(Surv(t, d) ~ x1 + x2, dat, ties = "breslow"))
post("efron", coxph(Surv(t, d) ~ x1 + x2, dat, ties = "efron"))
post("breslow_strata", coxph(Surv(t, d) ~ x1 + x2 + strata(s), dat, ties = "breslow"), TRUE)
post("efron_t0", coxph(Surv(t0, t, d) ~ x1 + x2, dat, ties = "efron"))
'''


def main():
    if shutil.which("Rscript") is None:
        print("Rscript not found: scripts/setup.sh installs r-base-core")
        return 1
    out = subprocess.run(["Rscript", "-e", R], check=True, capture_output=True, text=True).stdout
    text = ("// Written by tests/ref/cox_ref.py from R survival::coxph; do not edit.\n"
            "// name, values: .b estimates, .se standard errors, .ll log partial\n"
            "// likelihood at 0 and at the estimates.\n" + out)
    return keep(OUT, text, "R survival::coxph", rel=1e-9)


if __name__ == "__main__":
    sys.exit(main())
