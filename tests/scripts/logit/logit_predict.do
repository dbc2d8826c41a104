* _predict after _logit and _probit: probabilities, linear predictions,
* their standard errors, and the perfect-prediction rules.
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
quietly _logit y x1 x2 d
_predict p
_predict pr, rules
_predict pa, asif
_predict xb, xb
_predict se, stdp
list d p pr pa xb se in 1/5
quietly _probit y x1 x2
_predict q
_predict qx, xb
_predict qs, stdp
list q qx qs in 1/5
