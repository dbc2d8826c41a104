* correlate: the table, its columns and blocks, the stored results, and the
* matrices against numpy (tests/ref/correlate_ref.py).
quietly run correlate_ref.values
set obs 4
generate x = _n
generate y = _n^2
generate c = 1
generate str3 s = "a"
correlate x y
return list
version 10: matrix list r(C)
* A constant shows "." in its cells; string variables leave the list.
correlate x s y c
version 10: matrix list r(C)
capture noisily correlate s
display _rc
correlate x y, covariance
return list
correlate x, covariance
return list
correlate x y, means
capture noisily correlate x y, detail
display _rc
* Groups under by: one of a single observation is passed over.
generate g = cond(_n == 1, 1, 2)
sort g
by g: correlate x y
* A negative variance under importance weights has no standard deviation:
* the cells of its variable are missing, as for a constant.
drop _all
set obs 5
generate x = _n
generate y = _n^2 - 3 * _n
generate z = mod(_n, 2)
generate w = cond(_n == 5, -1, 1)
correlate x y z [iw=w]
display r(rho)
correlate x y z [iw=w], covariance
* Blocks of (linesize - 14) / 9 columns, or all with wrap.
drop _all
set obs 30
generate double n = _n
generate double x1 = mod(n * 7, 11) + n / 8
generate double x2 = mod(n * 5, 13) / 4
generate double x3 = (mod(n * 13, 17) - 8) / 4 + n / 16
generate double x4 = mod(n, 4) * mod(n, 3) / 2
generate double f = 1 + mod(n, 3)
correlate x1-x4
matrix C = r(C)
display mreldif(C, ref_rho) < 1e-12 " " reldif(r(rho), el(ref_rho, 2, 1)) < 1e-12
quietly correlate x1-x4, covariance
matrix C = r(C)
display mreldif(C, ref_cov) < 1e-12 " " reldif(r(Var_2), el(ref_cov, 2, 2)) < 1e-12
quietly correlate x1-x4 [fw=f], covariance
matrix C = r(C)
display r(N) " " (mreldif(C, ref_cov_fw) < 1e-12)
quietly correlate x1-x4 [aw=f], covariance
matrix C = r(C)
display r(N) " " (mreldif(C, ref_cov_aw) < 1e-12)
* Moving every variable far from zero moves no correlation or covariance.
forvalues j = 1/4 {
    generate double s`j' = x`j' + 1e7
}
quietly correlate s1-s4
matrix C = r(C)
display mreldif(C, ref_rho) < 1e-12
quietly correlate s1-s4 [fw=f], covariance
matrix C = r(C)
display mreldif(C, ref_cov_fw) < 1e-12
quietly correlate s1-s4 [aw=f], covariance
matrix C = r(C)
display mreldif(C, ref_cov_aw) < 1e-12
drop s1-s4
generate double x5 = x1 + x2
generate double x6 = x2 - x3
generate double x7 = x3 * 2
generate double x8 = x4 + 1
correlate x1-x4 x5-x8
set linesize 100
correlate x1-x4 x5-x8
set linesize 79
correlate x1-x4 x5-x8, wrap
* The coefficient form is for old versions.
matrix b = (1, 2)
matrix colnames b = x1 _cons
matrix V = (1, .5 \ .5, 4)
matrix colnames V = x1 _cons
matrix rownames V = x1 _cons
ereturn post b V
capture noisily correlate, _coef
display _rc
version 10: correlate, _coef
version 10: matrix list r(C)
ereturn clear
capture noisily version 10: correlate, _coef
display _rc
