* _predict after _regress, its weighted and robust forms, _qreg and posted
* results, against statsmodels and numpy: tests/ref/predict_ref.py.
quietly run predict_ref.values
* vclose VAR REF TOL: 1 when every observation is within TOL of REF (by
* reldif), then the number of observations where exactly one is missing.
program define vclose
  args v ref tol
  tempvar d
  quietly generate double `d' = reldif(`v', el(`ref', 1, _n))
  quietly summarize `d'
  local ok = r(N) > 0 & r(max) < `tol'
  quietly count if missing(`v') != missing(el(`ref', 1, _n))
  display "`v' " `ok' " " r(N)
end
program define lbl
  local l : variable label `1'
  display "`1': [`l']"
end
set obs 40
generate double x1 = mod(_n * 7, 11) + _n / 8
generate double x2 = mod(_n * 5, 13) / 4
generate double y = 2 + 0.5 * x1 - 0.25 * x2 + (mod(_n * 13, 17) - 8) / 4 * (1 + x1 / 16)
generate double w = 1 + mod(_n, 3)
generate double c = 1 + mod(_n, 4) / 4
* Every statistic after the least-squares fit, and its label.
quietly _regress y x1 x2
_predict double xb
_predict double resid, residuals
_predict double stdp, stdp
_predict double stdf, stdf
_predict double stdr, stdr
_predict double hat, hat
_predict double rstandard, rstandard
_predict double rstudent, rstudent
_predict double cooksd, cooksd
foreach s in xb resid stdp stdf stdr hat rstandard rstudent cooksd {
  vclose `s' o_`s' 1e-12
  lbl `s'
}
* index is the linear prediction too; a float variable by default.
_predict i1, index
display "`: type i1'"
_predict double nl, nolabel
lbl nl
* in and if: the observations left out are missing and counted.
_predict double part in 2/38
_predict double some if x1 > 5, stdp
quietly count if some == stdp & x1 > 5
display r(N)
_predict double three in 2/3
display three[1] " " three[2] " " three[3]
* constant(c) takes c for the constant's column.
_predict double xbc, constant(c)
vclose xbc o_xbc 1e-12
replace c = . in 5
_predict double xbm, constant(c)
display missing(xbm[5]) " " missing(xbm[6])
* A second statistic is refused and nothing is created.
capture noisily _predict double two, stdp residuals
capture confirm variable two
display _rc
* A dummy for observation 32: leverage 1 there (these data give exactly
* 1), stdr 0, and rstandard and rstudent missing.
generate double d32 = _n == 32
quietly _regress y x1 x2 d32
_predict double dh, hat
vclose dh d_hat 1e-12
_predict double dr, rstudent
vclose dr d_rstudent 1e-12
_predict double ds, stdr
_predict double dz, rstandard
display ds[32] " " missing(dz[32]) " " missing(dr[32])
* One residual degree of freedom: rstudent is missing everywhere.
quietly _regress y x1 x2 in 1/4
_predict double few in 1/4, rstudent
quietly count if missing(few) in 1/4
display r(N)
* Analytic weights: stdp and hat, and no statistic that needs the
* unweighted residual variance.
quietly _regress y x1 x2 [aweight = w]
_predict double wstdp, stdp
vclose wstdp w_stdp 1e-12
_predict double what, hat
vclose what w_hat 1e-12
foreach s in stdr rstandard cooksd rstudent stdf {
  capture noisily _predict double w`s', `s'
  display _rc
  capture confirm variable w`s'
  display _rc
}
* HC2 and HC3: stdp from the stored variance, residuals from the record,
* no leverage.
foreach k in hc2 hc3 {
  quietly _regress y x1 x2, `k'
  _predict double r`k', stdp
  vclose r`k' r_stdp_`k' 1e-12
  _predict double e`k', residuals
  vclose e`k' o_resid 1e-12
  capture noisily _predict double h`k', hat
}
* After _qreg: the linear prediction and the residuals; no stdp.
quietly _qreg y x1 x2
_predict double qxb
_predict double qres, residuals
generate double qchk = _b[x1] * x1 + _b[x2] * x2 + _b[_cons]
quietly count if reldif(qxb, qchk) > 1e-13 | reldif(qres, y - qchk) > 1e-13
display r(N)
lbl qres
capture noisily _predict double qsp, stdp
* Posted results without equations: xb and stdp with the posted variance.
matrix b = p_b
matrix V = p_V
matrix colnames b = x1 x2 _cons
matrix colnames V = x1 x2 _cons
matrix rownames V = x1 x2 _cons
ereturn post b V
_predict double pxb
vclose pxb p_xb 1e-12
_predict double psp, stdp
vclose psp p_stdp 1e-12
capture noisily _predict double pres, residuals
* The offset of e(offset), its no form, and an exposure.
program define setoff, eclass
  ereturn local offset "`1'"
end
setoff c
_predict double oxb
_predict double nxb, nooffset
quietly count if reldif(oxb, nxb + c) > 1e-13 & !missing(c)
display r(N) " " missing(oxb[5]) " " missing(nxb[5])
generate double ex = _n - 3
setoff ln(ex)
_predict double exb in 1/6
display missing(exb[1]) " " missing(exb[3]) " " reldif(exb[4], pxb[4] + ln(1)) " " reldif(exb[6], pxb[6] + ln(3))
* A dropped predictor's name is no new variable while the stripe holds it.
drop x2
capture noisily _predict x2
display _rc
* Two new variables; no results; version 5's predict.
capture noisily _predict a1 a2
ereturn clear
capture noisily _predict none
version 5
quietly _regress y x1
predict v5
lbl v5
version 15
capture noisily predict v15
