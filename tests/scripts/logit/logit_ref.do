* _logit and _probit against statsmodels and R's glm: tests/ref/logit_ref.py.
* Coefficients within 1e-7, standard errors within 1e-5 (logit) or 1e-4
* (probit), the likelihoods and the likelihood-ratio tests within 1e-7, the
* Wald tests (which invert the variance) within 1e-6. The reference variance
* is the one at the last point the maximiser evaluates, as the kernel's.
quietly run logit_fixture.values
include logit_fixture.inc
program define close
  args ref setol
  tempname b se
  matrix `b' = e(b)
  matrix `se' = vecdiag(e(V))
  forvalues j = 1/`=colsof(`se')' {
    matrix `se'[1, `j'] = sqrt(`se'[1, `j'])
  }
  local ok_b = mreldif(`b', `ref'_b) < 1e-7
  local ok_se = mreldif(`se', `ref'_se) < `setol'
  local ok_ll = reldif(e(ll), `ref'_ll) < 1e-7
  local ok_n = e(N) == `ref'_N
  display "`ref' b `ok_b' se `ok_se' ll `ok_ll' N `ok_n'"
end
program define model
  args ref chitol
  if "`chitol'" == "" local chitol 1e-7
  local ok_ll0 = reldif(e(ll_0), `ref'_ll0) < 1e-7
  local ok_chi2 = reldif(e(chi2), `ref'_chi2) < `chitol'
  local ok_r2p = reldif(e(r2_p), `ref'_r2p) < 1e-7
  display "`ref' ll_0 `ok_ll0' chi2 `ok_chi2' r2_p `ok_r2p' `e(chi2type)'"
end
foreach m in lg pb {
  local cmd = cond("`m'" == "lg", "_logit", "_probit")
  local tol = cond("`m'" == "lg", 1e-5, 1e-4)
  quietly `cmd' y x1 x2
  close ref_`m' `tol'
  model ref_`m'
  quietly `cmd' y x1 x2 d
  close ref_`m'_d `tol'
  model ref_`m'_d
  quietly `cmd' y x1 x2 [fw=w]
  close ref_`m'_fw `tol'
  model ref_`m'_fw
  quietly `cmd' y x1 x2, robust
  close ref_`m'_rob `tol'
  model ref_`m'_rob 1e-6
  quietly `cmd' y x1 x2, cluster(g)
  close ref_`m'_cl `tol'
  model ref_`m'_cl 1e-6
  quietly `cmd' y x1 x2, offset(off)
  close ref_`m'_off `tol'
  display "ref_`m'_off chi2 " (reldif(e(chi2), ref_`m'_off_chi2) < 1e-6) " `e(chi2type)' " missing(e(ll_0))
  quietly `cmd' y x1 x2, noconstant
  close ref_`m'_nc `tol'
  display "ref_`m'_nc " missing(e(ll_0)) missing(e(r2_p))
}
* Per observation: probabilities (within 1e-8), linear predictions and
* scores (1e-6), and the standard errors of the predictions (as those of the
* coefficients) of the plain fits, all predicted as doubles.
foreach m in lg pb {
  local cmd = cond("`m'" == "lg", "_logit", "_probit")
  quietly `cmd' y x1 x2, score(sc_`m')
  quietly _predict double p_`m'
  quietly _predict double xb_`m', xb
  quietly _predict double se_`m', stdp
  foreach s in p xb stdp score {
    local v = cond("`s'" == "p", "p_`m'", cond("`s'" == "xb", "xb_`m'", cond("`s'" == "stdp", "se_`m'", "sc_`m'")))
    quietly generate double r = reldif(`v', el(ref_`m'_`s', 1, _n))
    quietly summarize r
    local tol = cond("`s'" == "stdp", cond("`m'" == "lg", 1e-5, 1e-4), cond("`s'" == "p", 1e-8, 1e-6))
    display "`m' `s' " (r(max) < `tol')
    drop r
  }
}
quietly _logit y x1 x2, offset(off)
quietly _predict double xo, xb
quietly generate double r = reldif(xo, el(ref_lg_off_xb, 1, _n))
quietly summarize r
display "lg off xb " (r(max) < 1e-6)
