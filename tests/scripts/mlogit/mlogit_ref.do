* _mlogit against statsmodels' MNLogit and R's nnet::multinom
* (tests/ref/mlogit_ref.py): coefficients within 1e-7, standard errors within
* 1e-4, the likelihoods within 1e-8; the variance posted is the inverse of
* the negative Hessian at the last point the maximiser evaluates.
quietly run mlogit_fixture.values
include mlogit_fixture.inc
program define close
  args ref bref
  if "`bref'" == "" local bref `ref'
  tempname b se rse
  matrix `b' = e(b)
  matrix `se' = vecdiag(e(V))
  matrix `rse' = vecdiag(`ref'_V)
  forvalues j = 1/`=colsof(`se')' {
    matrix `se'[1, `j'] = sqrt(`se'[1, `j'])
    matrix `rse'[1, `j'] = sqrt(`rse'[1, `j'])
  }
  local ok_b = mreldif(`b', `bref'_b) < 1e-7
  local ok_se = mreldif(`se', `rse') < 1e-4
  display "`ref' b `ok_b' se `ok_se'"
end
_mlogit y x1 x2
close ref
display reldif(e(ll), ref_ll) < 1e-8, reldif(e(ll_0), ref_ll0) < 1e-12, reldif(e(chi2), ref_chi2) < 1e-7, reldif(e(r2_p), ref_r2p) < 1e-7
display %18.13f e(ll_0)
display e(df_m), e(k_out), e(baseout), e(ibaseout), e(N)
display `"`e(eqnames)'"'
matrix list e(out)
* The equations' coefficients by name.
display reldif([1]_b[x1], el(ref_b, 1, 1)) < 1e-7, reldif([3]_b[_cons], el(ref_b, 1, 6)) < 1e-7
display reldif([#2]_b[x2], el(ref_b, 1, 5)) < 1e-7
* Relative-risk ratios on a replay.
_mlogit, rrr
* Another base outcome.
quietly _mlogit y x1 x2, baseoutcome(1)
close ref_b1
display e(baseout), e(ibaseout), `"`e(eqnames)'"'
* Without a constant: all starting values 0, so ll_0 = N ln(1/3).
quietly _mlogit y x1 x2, noconstant
close ref_nc
display reldif(e(ll), ref_nc_ll) < 1e-8, reldif(e(ll_0), 45*ln(1/3)) < 1e-12, e(df_m)
* Frequency weights.
quietly _mlogit y x1 x2 [fw=w]
close ref_fw
display reldif(e(ll), ref_fw_ll) < 1e-8, e(N)
* Robust, clustered and pweighted: the sandwiches and the Wald tests of
* the non-constant parameters (within 1e-5: the kernel's variance is the
* one at its last evaluated point).
quietly _mlogit y x1 x2, robust
close ref_rob ref
display "`e(vcetype)' `e(chi2type)' " (reldif(e(chi2), ref_rob_chi2) < 1e-5) " " e(df_m) " `e(crittype)'"
quietly _mlogit y x1 x2, cluster(g)
close ref_cl ref
display "`e(vcetype)' `e(clustvar)' " e(N_clust) " " (reldif(e(chi2), ref_cl_chi2) < 1e-5)
quietly _mlogit y x1 x2 [pw=w]
close ref_pw
display "`e(wtype)' `e(vcetype)' `e(chi2type)' " (reldif(e(chi2), ref_pw_chi2) < 1e-5) " `e(crittype)'"
_mlogit
* Scores: [y = j] - p_j, not weighted, and the probabilities, which add
* up to 1 and equal statsmodels' (1e-8).
_mlogit y x1 x2, score(s*) notable
display "`e(scorevars)'"
_predict double p1, outcome(1)
_predict double p2, outcome(2)
_predict double p3, outcome(3)
generate double r = max(reldif(p1, el(ref_p1, 1, _n)), reldif(p2, el(ref_p2, 1, _n)), reldif(p3, el(ref_p3, 1, _n)))
generate double d = abs(s1 - el(ref_s1, 1, _n)) + abs(s2 - el(ref_s3, 1, _n))
generate double t = abs(p1 + p2 + p3 - 1)
summarize r, meanonly
display "p " (r(max) < 1e-8)
summarize d, meanonly
display "scores " (r(max) < 1e-8)
summarize t, meanonly
display "sum " (r(max) < 1e-15)
drop r d t p1 p2 p3
quietly _mlogit y x1 x2 [fw=w], score(t*)
_predict double q1, outcome(1)
_predict double q3, outcome(3)
generate double d = abs(t1 - ((y == 1) - q1)) + abs(t2 - ((y == 3) - q3))
summarize d, meanonly
display "unweighted " (r(max) < 1e-14)
capture confirm variable s1 s2 t1 t2
display "kept " _rc
