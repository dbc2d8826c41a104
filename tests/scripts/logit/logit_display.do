* _logit and _probit: the header, the coefficient table, the iteration log,
* odds ratios, the titles and the classification table.
* The 30 observations of the logit tests (as tests/ref/logit_ref.py builds them).
drop _all
set obs 30
generate double x1 = _n/10
generate x2 = mod(_n*7, 11)
generate byte y = (_n - 2*x2 + 2*mod(_n*2, 13) > 23)
generate byte d = (_n == 4 | _n == 13)
generate byte w = 1 + mod(_n, 3)
generate byte g = ceil(_n/3)
generate double off = mod(_n, 4)/4
_logit y x1 x2
_logit y x1 x2, or nolog
* A replay shows the stored results with this line's display options.
_logit
_logit, or level(90)
_probit y x1 x2, tabulate
_probit y x1 x2, grouped nolog
_logit y x1 x2, grouped nolog
_logit y x1 x2, alttitle nolog
* nocoef alone prints nothing; with tabulate only the classification table.
_logit y x1 x2, nocoef nolog
_logit y x1 x2, nocoef tabulate nolog
* The outcome the other way round: the rows trade places.
generate byte yf = 1 - y
_logit yf x1 x2, nocoef tabulate nolog
drop yf
* Frequency weights count by the weights and show no (wgt) rows; the other
* weights count observations, each row followed by its weighted sums.
_logit y x1 x2 [fw=w], nocoef tabulate nolog
_logit y x1 x2 [pw=w], nocoef tabulate nolog
_logit y x1 x2 [iw=w], nocoef tabulate nolog
version 9: _probit y x1 x2 [aw=w], nocoef tabulate nolog
* Under quietly nothing is shown, but the results are there.
quietly _logit y x1 x2
display e(N) " " e(df_m) " `e(cmd)' `e(depvar)' `e(predict)'"
display "`e(estat_cmd)' `e(properties)' `e(chi2type)'"
quietly _probit y x1 x2
display "`e(cmd)' `e(predict)' `e(estat_cmd)' `e(crittype)'"
display "$S_E_cmd $S_E_depv"
* Time-series operators on the outcome and the regressors.
generate t = _n
sort t
char _dta[_TStvar] t
_logit F.y L.x1 x2, nolog
display "$S_E_depv `e(depvar)'"
* An iteration limit: the header says so and e(converged) is 0.
_logit y x1 x2, iterate(2)
display e(converged)
