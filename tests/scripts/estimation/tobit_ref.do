* _tobit and _cnreg against a scipy fit of the same censored-normal
* likelihood (tests/ref/tobit_ref.py): coefficients, sigma and standard
* errors, the observation summary, the limits, the options and the checks.
quietly run tobit_ref.values
set obs 10
generate x = _n
generate y = 2.1
replace y = .4 in 2
replace y = 3.5 in 3
replace y = 1.2 in 4
replace y = 2.9 in 5
replace y = 4.8 in 6
replace y = 1.9 in 7
replace y = 3.6 in 8
replace y = 5.2 in 9
replace y = 4.1 in 10
program define chk
  args name btol setol
  matrix bb = e(b)
  matrix VV = e(V)
  matrix se = vecdiag(VV)
  forvalues j = 1/`=colsof(se)' {
    matrix se[1, `j'] = sqrt(se[1, `j'])
  }
  display "`name' b " (mreldif(bb, ref_`name'_b) < `btol') " se " (mreldif(se, ref_`name'_se) < `setol')
end
_tobit y x, ll(1.5) ul(5)
chk full 1e-5 1e-4
display (abs(e(ll) - ref_full_ll) < 1e-6) " " (abs(e(ll_0) - ref_cons_ll) < 1e-6) " " e(N) " " e(df_m) " " e(df_r) " " e(chi2type)
display _result(1) " " (abs(_result(2) - ref_full_ll) < 1e-6)
display "`e(cmd)' `e(depvar)' `e(predict)' `e(properties)' " e(llopt) " " e(ulopt)
display "`: colnames e(b)'"
* replay, and replay after other results
_tobit, nocoef
_cnreg
* _cnreg with the censoring points as data gives the same fit
generate cy = min(max(y, 1.5), 5)
generate c = cond(y <= 1.5, -1, cond(y >= 5, 1, 0))
_cnreg cy x, censored(c) nolog
chk full 1e-5 1e-4
display "`e(cmd)' `e(censored)'"
* analytic weights scale sigma by 1/sqrt(w)
generate w = x / 5.5
_tobit y x [aw=w], ll(1.5) ul(5) nolog
chk aw 1e-5 1e-4
display (abs(e(ll) - ref_aw_ll) < 1e-6) " `e(wtype)'"
* noconstant: no constant-only model
_tobit y x, ll(1.5) ul(5) noconstant nolog
chk nocons 1e-5 1e-4
display (abs(e(ll) - ref_nocons_ll) < 1e-6) " [" e(ll_0) "] [" e(F) "]"
* ll without a number censors at the sample minimum (y is a float)
_tobit y x, ll ul(5) nolog
display e(llopt)
* every observation at a limit
_tobit y x in 1/2, ll(2.1) nolog
* the checks
_tobit y x
_cnreg y x
_tobit y x, ll(6) nolog
_tobit y x in 1/3, ll(1) nolog
_tobit y x, ll(1.5) ul(5) bogus
* iterate(0): the constant-only fit cannot start; without constant the
* table is shown and 430 returned
_tobit y x, ll(1.5) ul(5) iterate(0)
_tobit y x, ll(1.5) ul(5) noconstant iterate(0)
display _rc
* under by a group that is too small is skipped
generate g = cond(_n <= 2, 1, 2)
by g, sort: _tobit y x, ll(1.5) ul(5) nolog
