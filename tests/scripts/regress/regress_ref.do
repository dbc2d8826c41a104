* _regress against statsmodels and numpy: tests/ref/regress_ref.py.
quietly run regress_ref.values
program define close
  args name ref tol
  tempname M
  matrix `M' = `name'
  display "`ref' " (mreldif(`M', `ref') < `tol')
end
program define scalars
  args ref tol
  tempname S R
  matrix `S' = (e(N), e(F), e(r2), e(r2_a), e(rmse), e(mss), e(rss))
  matrix `R' = `ref'[1, 1..7]
  display "`ref' " (mreldif(`S', `R') < `tol')
end
* The five-point fit: e(V) is mse times the inverse, ll and ll_0 are the
* normal log likelihoods of the fit and of the constant alone.
set obs 5
generate double x = _n
generate double y = cond(_n == 1, 2, cond(_n == 3 | _n == 5, 5, 4))
quietly _regress y x
close e(b) ref5_b 1e-13
close e(V) ref5_V 1e-13
scalars ref5_s 1e-13
display (reldif(e(ll), ref5_s[1, 8]) < 1e-13) (reldif(e(ll_0), ref5_s[1, 9]) < 1e-13)
quietly _regress y x, robust
close e(V) ref5_rV 1e-12
display (reldif(e(F), ref5_rF[1, 1]) < 1e-12) " " e(vcetype) " " e(vce)
* e(V_modelbased) is the classical variance.
close e(V_modelbased) ref5_V 1e-13
* Longley: every coefficient and standard error within 1e-9.
drop _all
set obs 16
foreach v in TOTEMP GNPDEFL GNP UNEMP ARMED POP YEAR {
  generate double `v' = el(refL_`v', 1, _n)
}
quietly _regress TOTEMP GNPDEFL GNP UNEMP ARMED POP YEAR
close e(b) refL_b 1e-9
matrix se = vecdiag(e(V))
forvalues j = 1/7 {
  matrix se[1, `j'] = sqrt(se[1, `j'])
}
close se refL_se 1e-9
scalars refL_s 1e-9
* The certified values.
display (reldif(_b[GNPDEFL], 15.0618722713733) < 1e-9) (reldif(_se[GNPDEFL], 84.9149257747669) < 1e-9)
display (reldif(_b[POP], -0.511041056535807E-01) < 1e-9) (reldif(_b[YEAR], 1829.15146461355) < 1e-9)
display (reldif(_se[YEAR], 455.478499142212) < 1e-9) (reldif(_b[_cons], -3482258.63459582) < 1e-9)
display (reldif(_se[_cons], 890420.383607373) < 1e-9) (reldif(e(r2), 0.995479004577296) < 1e-12)
display (reldif(e(F), 330.285339234588) < 1e-9) (reldif(e(rmse), 304.854073561965) < 1e-9)
* Forty points: the variances of robust, hc2, hc3 and cluster().
drop _all
set obs 40
generate double n = _n
generate double x1 = mod(n * 7, 11) + n / 8
generate double x2 = mod(n * 5, 13) / 4
generate double y = 2 + 0.5 * x1 - 0.25 * x2 + (mod(n * 13, 17) - 8) / 4 * (1 + x1 / 16)
generate double g = ceil(n / 5)
generate double w = 1 + mod(n, 3)
generate double z1 = mod(n * 3, 7) + x1 / 2
quietly _regress y x1 x2
close e(b) ref_b 1e-12
close e(V) ref_V 1e-12
foreach o in robust hc2 hc3 {
  quietly _regress y x1 x2, `o'
  local r = cond("`o'" == "robust", "hc1", "`o'")
  close e(V) ref_`r' 1e-10
  display "`o' F " (reldif(e(F), ref_`r'_F[1, 1]) < 1e-10) " " e(vcetype) " " e(df_r)
  close e(V_modelbased) ref_V 1e-12
}
quietly _regress y x1 x2, cluster(g)
close e(V) ref_cl 1e-10
display "cluster F " (reldif(e(F), ref_cl_F[1, 1]) < 1e-10) " " e(df_r) " " e(N_clust) " " e(clustvar)
* Weights: frequency weights are the expanded data, analytic weights
* weighted least squares, sampling weights its robust variance.
quietly _regress y x1 x2 [fweight = w]
close e(b) ref_fw_b 1e-12
close e(V) ref_fw_V 1e-12
scalars ref_fw_s 1e-12
display e(wtype) " " e(wexp)
quietly _regress y x1 x2 [aweight = w]
close e(b) ref_aw_b 1e-12
close e(V) ref_aw_V 1e-12
display (reldif(e(rss), ref_aw_rss[1, 1]) < 1e-12) " " e(wtype) " " e(wexp)
quietly _regress y x1 x2 [pweight = w]
close e(V) ref_pw_V 1e-10
display e(vcetype) " " e(wtype)
* absorb(g) is the regression with group indicators.
quietly _regress y x1 x2, absorb(g)
matrix bb = e(b)
matrix bb = bb[1, 1..2]
close bb ref_ab_b 1e-10
matrix se = (sqrt(el(e(V), 1, 1)), sqrt(el(e(V), 2, 2)))
close se ref_ab_se 1e-10
display (reldif(e(r2), ref_ab_s[1, 1]) < 1e-12) (reldif(e(rss), ref_ab_s[1, 2]) < 1e-10)
display (reldif(e(tss), ref_ab_s[1, 3]) < 1e-12) " " e(df_r) " " e(df_a) " " e(absvar)
* Factor variables give the same slopes, standard errors and fit.
quietly _regress y x1 x2 i.g
matrix bb = e(b)
matrix bb = bb[1, 1..2]
close bb ref_ab_b 1e-10
matrix se = (sqrt(el(e(V), 1, 1)), sqrt(el(e(V), 2, 2)))
close se ref_ab_se 1e-10
display (reldif(e(r2), ref_ab_s[1, 1]) < 1e-12) (reldif(e(rss), ref_ab_s[1, 2]) < 1e-10) " " e(df_m) " " e(df_r)
quietly _regress y x1, absorb(g)
display (reldif(_b[x1], ref_ab1[1, 1]) < 1e-10) (reldif(_se[x1], ref_ab1[1, 2]) < 1e-10) (reldif(e(F), ref_ab1[1, 3]) < 1e-10)
* Factor variables give the same slopes, standard errors and fit.
quietly _regress y x1 x2 i.g
matrix bb = e(b)
matrix bb = bb[1, 1..2]
close bb ref_ab_b 1e-10
matrix se = (sqrt(el(e(V), 1, 1)), sqrt(el(e(V), 2, 2)))
close se ref_ab_se 1e-10
display (reldif(e(r2), ref_ab_s[1, 1]) < 1e-12) (reldif(e(rss), ref_ab_s[1, 2]) < 1e-10) " " e(df_m) " " e(df_r)
quietly _regress y x1, absorb(g) cluster(g)
display e(N_clust) " " e(df_r)
* The solve from the stored inverse (bmat), the sums of squares from the
* matrices (rssmat) and the plain pivot order (optsweep) give the same fit.
quietly _regress y x1 x2
matrix b0 = e(b)
matrix V0 = e(V)
scalar r0 = e(rss)
foreach o in bmat rssmat optsweep "bmat rssmat" {
  quietly _regress y x1 x2, `o'
  matrix b1 = e(b)
  matrix V1 = e(V)
  display "`o' " (mreldif(b1, b0) < 1e-12) (mreldif(V1, V0) < 1e-12) (reldif(e(rss), r0) < 1e-10)
}
quietly _regress y x1 x2, absorb(g)
scalar r0 = e(rss)
quietly _regress y x1 x2, absorb(g) rssmat
display "absorb rssmat " (reldif(e(rss), r0) < 1e-10)
quietly _regress y x1 x2 x1, bmat
matrix b1 = e(b)
display "`: colnames b1'"
quietly _regress y x1 x2, depname(L2.z)
display e(depvar)
* Two-stage least squares: the endogenous regressor first.
quietly _regress y x1 x2 (x1 z1)
close e(b) ref_iv_b 1e-10
close e(V) ref_iv_V 1e-10
display (reldif(e(rss), ref_iv_s[1, 1]) < 1e-10) (reldif(e(F), ref_iv_s[1, 2]) < 1e-10)
* A negative R-squared (the residuals use the observed regressors) is missing.
display (ref_iv_s[1, 3] < 0) (e(r2) == .) (e(r2_a) == .) " " e(model) " " e(predict)
matrix bb = e(b)
display "`: colnames bb'"
quietly _regress y x1 x2 (x1 z1), robust
close e(V) ref_iv_rV 1e-10
