* _rmcoll's ologit and oprobit options: the outcome's values, the cut
* points of the model without regressors (the start values of the fit)
* and its log likelihood, sum of n_j ln(n_j/N).
quietly run ologit_fixture.values
include ologit_fixture.inc
foreach m in lg pb {
  local opt = cond("`m'" == "lg", "ologit", "oprobit")
  local cmd = cond("`m'" == "lg", "_ologit", "_oprobit")
  _rmcoll y x1 x2, `opt'
  return list
  matrix b0 = r(b0)
  scalar ll0 = r(ll_0)
  matrix list b0
  matrix list r(cat)
  display "`m' b0 " (mreldif(b0, ref_`m'_nox_b) < 1e-12) " ll_0 " (reldif(r(ll_0), ref_`m'_ll0) < 1e-12)
  * The same as the fit's start values.
  capture quietly `cmd' y x1 x2, iterate(0)
  matrix s = e(b)
  matrix s = s[1, 3...]
  display "`m' start " (mreldif(b0, s) < 1e-15) " " (reldif(ll0, e(ll_0)) < 1e-15) " " _rc
}
* Weights: each value once, the frequencies weighted.
_rmcoll y x1 [fw=w], ologit
matrix list r(cat)
matrix list r(b0)
display r(ll_0)
quietly _ologit y [fw=w]
matrix list e(b)
* Under version 14 the columns of r(b0) are cut1:_cons ...
version 14: _rmcoll y x1 x2, oprobit
matrix list r(b0)
* One value in a sample of several observations; a single observation.
generate byte one = 3
capture noisily _rmcoll one x1, ologit
display _rc
capture noisily _rmcoll y x1 in 1, oprobit
display _rc
* 60 values: the arrays grow past their first 50 slots.
set obs 60
generate int v = _n
replace x1 = _n/10
_rmcoll v x1, ologit
display r(k_cat) " " colsof(r(b0)) " " el(r(cat), 1, 60) " " %9.6f el(r(b0), 1, 59)
