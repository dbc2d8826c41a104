* A dummy variable that fits one observation exactly gives that observation
* a leverage of one, which the sums leave a rounding short of one. HC2 and
* HC3 then give that observation a zero score and the whole variance is zero,
* as for a leverage of exactly one, instead of dividing its residual of
* rounding noise by (1 - h) or its square. Without the dummy the variances
* are those of tests/ref/hc_leverage_ref.py (numpy).
quietly run hc_leverage_one.values
set obs 10
generate x = _n
generate d = _n == 1
generate y = x + mod(_n, 3) + 5 * d
foreach v in hc2 hc3 {
    quietly _regress y x d, `v'
    matrix V = e(V)
    matrix Z = J(3, 3, 0)
    display "`v' with the dummy: " mreldif(V, Z)
    quietly _regress y x, `v'
    matrix se = vecdiag(e(V))
    forvalues j = 1/2 {
        matrix se[1, `j'] = sqrt(se[1, `j'])
    }
    display "`v' without it: " (mreldif(se, ref_`v') < 1e-10)
}
