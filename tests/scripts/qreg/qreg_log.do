* The iteration log of _qreg, its trace, small steps and alternate
* solutions, the iteration limit, the set-up notes and the errors.
set obs 9
generate double x = _n + mod(_n * 4, 7) / 8
generate double y = 1 + 0.5 * x + mod(_n * 5, 9) / 3 - 1.4
_qreg y x
display r(ic) " " r(convcode) " " "`r(basis)'" " " r(q_v)
_qreg y x, quantile(.3) trace
* iterate(0): no iteration line, the limit's code and r(ic) 1.
_qreg y x, iterate(0)
display r(convcode) " " r(ic)
* An even-n median of a constant alone has tied solutions.
drop _all
set obs 10
generate double y = _n * 1.5
_qreg y
display _b[_cons] " " r(q_v) " " r(sum_adev)
* A large accuracy passes over the break points of the light observations:
* the heavy one alone cannot balance the leaving row, a small step.
generate double w = cond(_n == 1, 1, cond(_n == 6, 2, .4))
_qreg y [aw = w], accuracy(.5)
display _b[_cons] " " r(convcode) " " r(ic) " " r(sum_w)
* Set-up notes: a copy and a covariate constant like the constant.
drop _all
set obs 12
generate double x1 = mod(_n * 5, 12) + _n / 10
generate double x2 = x1
generate double x3 = 4
generate double y = x1 + mod(_n * 7, 5)
_qreg y x1 x2 x3, nolog
display "`: colnames e(b)'"
* Weights other than frequency weights are assumed analytic.
generate w = 1 + mod(_n, 2)
_qreg y x1 [w = w], nolog
* Errors.
capture noisily _regress
display _rc
capture noisily _qreg y x1, quantile(0)
display _rc
capture noisily _qreg y x1, quantile(1.5)
display _rc
capture noisily _qreg y x1 if x1 > 100
display _rc
capture noisily _qreg y, noconstant
display _rc
capture noisily _qreg y x1, bogus
display _rc
capture noisily _qreg y x1 in 1/1
display _rc
generate g = mod(_n, 3)
capture noisily _qreg i.g x1
display _rc
* Factor-variable covariates are fitted (see qreg_factor.do).
capture noisily _qreg y i.g, nolog
display _rc "  `: colnames e(b)'"
* Without a varlist there is nothing to do.
_qreg
display "nothing"
* Numerically hopeless first solutions: the accuracy grows tenfold per try
* and is left in r(tolerance); after five tries the fit gives up.
drop _all
set obs 20
generate double x = _n * 1.37 + mod(_n * 3, 7) * 0.113
generate double y = 1e7 * (1 + sqrt(_n)) + x * 3.7e6
_qreg y x, nolog
display r(tolerance)
replace y = 1e13 * (1 + sqrt(_n)) + x * 3.7e12
capture noisily _qreg y x, nolog
display _rc
* More variables than matsize allows.
set matsize 10
forvalues j = 1/9 {
  quietly generate double z`j' = mod(_n * `j', 7)
}
capture noisily _qreg y z1-z9, nolog
display _rc
