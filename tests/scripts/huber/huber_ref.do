* _huber against statsmodels (tests/ref/huber_ref.py): with the residuals
* as scores and a bread of 1, the variance is OLS's HC0, over group() the
* cluster sandwich without correction, with frequency weights HC0 of the
* expanded data and with analytic weights WLS's HC0.
quietly run huber_ref.values
set obs 43
generate double n = _n
generate double x1 = mod(n * 7, 11) + n / 8
generate double x2 = mod(n * 5, 13) / 4
generate double y = 2 + 0.5 * x1 - 0.25 * x2 + (sqrt(n * 3) - floor(sqrt(n * 3)) - 0.5) * 4 * (1 + x1 / 16)
generate w = mod(n, 3) + 1
generate g = floor((n - 1) / 4)
generate one = 1
quietly _regress y x1 x2
quietly _predict double e, residuals
quietly _huber e one
matrix V = e(V)
display mreldif(V, ref_hc0) < 1e-10
quietly _regress y x1 x2
quietly _huber e one, group(g)
matrix V = e(V)
display mreldif(V, ref_grp) < 1e-10
quietly _regress y x1 x2 [fweight = w]
quietly _predict double ef, residuals
quietly _huber ef one [fweight = w]
matrix V = e(V)
display mreldif(V, ref_fw) < 1e-10
quietly _regress y x1 x2 [aweight = w]
quietly _predict double ea, residuals
quietly _huber ea one [aweight = w]
matrix V = e(V)
display mreldif(V, ref_aw) < 1e-10
* The same with the generic weight, taken as sampling weights.
quietly _regress y x1 x2 [aweight = w]
_huber ea one [weight = w]
matrix V = e(V)
display mreldif(V, ref_aw) < 1e-10
* A regressor far from zero: x1 + 1e4 and x1 + 1e7 give the slopes' block
* of the variance of x1, with every weight and grouping.
generate double xs = .
foreach c in 1e4 1e7 {
  quietly replace xs = x1 + `c'
  foreach v in hc0 grp fw aw {
    local wt = cond("`v'" == "fw", "[fweight = w]", cond("`v'" == "aw", "[aweight = w]", ""))
    local e = cond("`v'" == "fw", "ef", cond("`v'" == "aw", "ea", "e"))
    quietly _regress y xs x2 `wt'
    quietly _huber `e' one `wt', `=cond("`v'" == "grp", "group(g)", "")'
    matrix V = e(V)
    matrix Vs = V[1..2, 1..2]
    matrix Rs = ref_`v'[1..2, 1..2]
    display "`c' `v' " mreldif(Vs, Rs) < 1e-9
  }
}
