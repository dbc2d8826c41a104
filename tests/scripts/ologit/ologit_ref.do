* _ologit and _oprobit against statsmodels' OrderedModel and R's polr:
* tests/ref/ologit_ref.py. Estimates within 1e-7, standard errors within
* 1e-4 (the reference variance is the inverse of the analytic Hessian at
* the maximum, or the robust sandwich of the K score equations), the
* likelihoods and the likelihood-ratio tests within 1e-7, the Wald tests
* (which invert the variance) within 1e-4.
quietly run ologit_fixture.values
include ologit_fixture.inc
program define close
  args ref
  tempname b se
  matrix `b' = e(b)
  matrix `se' = vecdiag(e(V))
  forvalues j = 1/`=colsof(`se')' {
    matrix `se'[1, `j'] = sqrt(`se'[1, `j'])
  }
  local ok_b = mreldif(`b', `ref'_b) < 1e-7
  local ok_se = mreldif(`se', `ref'_se) < 1e-4
  local ok_ll = reldif(e(ll), `ref'_ll) < 1e-7
  local ok_ll0 = reldif(e(ll_0), `ref'_ll0) < 1e-7
  local ok_n = e(N) == `ref'_N
  local ok_chi2 = reldif(e(chi2), `ref'_chi2) < cond("`e(chi2type)'" == "Wald", 1e-4, 1e-7)
  local ok_r2p = reldif(e(r2_p), `ref'_r2p) < 1e-7
  display "`ref' b `ok_b' se `ok_se' ll `ok_ll' ll_0 `ok_ll0' N `ok_n' chi2 `ok_chi2' r2_p `ok_r2p' df_m " e(df_m) " `e(chi2type)' `e(vcetype)'"
end
foreach m in lg pb {
  local cmd = cond("`m'" == "lg", "_ologit", "_oprobit")
  quietly `cmd' y x1 x2
  close ref_`m'
  display "`e(cmd)' `e(predict)' k_cat " e(k_cat) " N_cd " e(N_cd) " iterations " ref_`m'_iter
  matrix list e(cat)
  quietly `cmd' y x1 x2 [fw=w]
  close ref_`m'_fw
  quietly `cmd' y x1 x2 [pw=w]
  close ref_`m'_pw
  display "`e(crittype)' `e(wtype)' `e(wexp)'"
  quietly `cmd' y x1 x2, robust
  close ref_`m'_rob
  quietly `cmd' y x1 x2, cluster(g)
  close ref_`m'_cl
  display "`e(clustvar)' " e(N_clust)
  * A missing cluster value keeps its observation in the sample.
  quietly `cmd' y x1 x2, cluster(gm)
  close ref_`m'_clm
  display "`e(clustvar)' " e(N_clust)
  quietly `cmd' y x1 x2, offset(off)
  close ref_`m'_off
  display "`e(offset)'"
  quietly `cmd' y
  close ref_`m'_nox
  matrix list e(b)
}
* The column names.
quietly _ologit y x1 x2
matrix list e(b)
* fweights equal the expanded data.
quietly _ologit y x1 x2 [fw=w]
matrix bw = e(b)
scalar llw = e(ll)
scalar ll0w = e(ll_0)
preserve
expand w
quietly _ologit y x1 x2
matrix be = e(b)
display "expanded " (mreldif(bw, be) < 1e-12) " " (reldif(llw, e(ll)) < 1e-12) " " (reldif(ll0w, e(ll_0)) < 1e-12) " " e(N)
restore
* Per observation: linear predictions (1e-7) and their standard errors
* (1e-4) after both fits, and the scores (1e-7), unweighted.
foreach m in lg pb {
  local cmd = cond("`m'" == "lg", "_ologit", "_oprobit")
  quietly `cmd' y x1 x2, score(sc`m'*)
  display "`e(scorevars)'"
  quietly _predict double xb_`m', xb
  quietly _predict double se_`m', stdp
  foreach s in xb stdp s1 s2 s3 s4 {
    local v = cond("`s'" == "xb", "xb_`m'", cond("`s'" == "stdp", "se_`m'", "sc`m'" + substr("`s'", 2, 1)))
    quietly generate double r = reldif(`v', el(ref_`m'_`s', 1, _n))
    quietly summarize r
    local tol = cond("`s'" == "stdp", 1e-4, 1e-7)
    display "`m' `s' " (r(max) < `tol')
    drop r
  }
}
* Without regressors the xb score is 0.
quietly _ologit y, score(z1 z2 z3 z4)
summarize z1
* The scores are not multiplied by the weights: weighted by w they sum to
* (about) 0 at the fweighted estimates, the first-order conditions.
quietly _ologit y x1 x2 [fw=w], score(sw*)
forvalues j = 1/4 {
  quietly generate double t = w * sw`j'
  quietly summarize t
  local wsum = r(sum)
  quietly summarize sw`j'
  display "sw`j' " (abs(`wsum') < 1e-5) " " (abs(r(sum)) > 1e-3)
  drop t
}
