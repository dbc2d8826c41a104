* The binary, ordered and multinomial fits under every weight kind and
* variance (model, robust, clustered) against the fits of
* tests/ref/ml_weights_ref.py (checked there against R's glm, polr,
* multinom, svyglm and svyolr and statsmodels' Logit, Probit and MNLogit):
* estimates within 1e-8, standard errors within 1e-4 (the variance is the
* one at the last point the maximiser evaluates, a step short of the
* estimates), log likelihoods within 1e-9. A cell the command refuses
* shows its return code: aweights are not taken by _logit and _probit,
* iweights not with a robust variance; pweights imply the robust variance.
quietly run ml_weights_ref.values
include ml_weights_ref.inc
program define cell
  args ref
  tempname b se
  matrix `b' = e(b)
  matrix `se' = vecdiag(e(V))
  forvalues j = 1/`=colsof(`se')' {
    matrix `se'[1, `j'] = sqrt(`se'[1, `j'])
  }
  local ok_b = mreldif(`b', `ref'_b) < 1e-8
  local ok_se = mreldif(`se', `ref'_se) < 1e-4
  local ok_ll = reldif(e(ll), `ref'_ll) < 1e-9
  local ok_n = e(N) == `ref'_N
  display "  b `ok_b' se `ok_se' ll `ok_ll' N `ok_n' `e(vcetype)' `e(clustvar)' `e(N_clust)'"
end
foreach e in lg pb olg opb mlg {
  local c = cond("`e'" == "lg", "_logit yb", cond("`e'" == "pb", "_probit yb", cond("`e'" == "olg", "_ologit yo", cond("`e'" == "opb", "_oprobit yo", "_mlogit ym"))))
  foreach wt in none fw aw pw iw {
    local wc = cond("`wt'" == "none", "", "[`wt'=w]")
    foreach v in mod rob cl {
      if "`wt'" == "pw" & "`v'" == "mod" continue
      local vo = cond("`v'" == "mod", "", cond("`v'" == "rob", "robust", "cluster(cl)"))
      capture quietly `c' x1 x2 `wc', `vo'
      display "`e' `wt' `v': r(" _rc ")"
      if _rc == 0 cell ref_`e'_`wt'_`v'
    }
  }
}
* A fit refused after the rules check (a single cluster leaves no variance
* to estimate) leaves no results: no e(), an empty e(sample), and a replay
* finds nothing.
generate byte one = 1
foreach c in "_ologit yo" "_oprobit yo" "_mlogit ym" {
  quietly _logit yb x1 x2
  capture noisily `c' x1 x2 [pw=w], cluster(one) nolog
  local rc = _rc
  quietly count if e(sample)
  local n = r(N)
  gettoken cmd : c
  capture `cmd'
  display "`c': r(`rc'), e(cmd) `e(cmd)', e(N) " e(N) ", e(sample) `n', replay r(" _rc ")"
  ereturn list
}
