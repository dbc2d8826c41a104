* _svy: means, totals and ratios with their variances; the two-strata
* weighted mean against numpy (tests/ref/robust_ref.py).
quietly run svy_ref.values
set obs 5
generate double y = _n
* One mean over all observations, each its own unit: s^2/N.
_svy y, vsrs(*)
return list
* Two strata of 2 and 3 observations.
generate double h = _n > 2
_svy y, strata(h) b(b) variance(V)
display r(N_strata) " " r(N_psu) " " r(Var)
version 10: matrix list b
version 10: matrix list V
* Three subpopulations and two means: entries (mean 1: s1 s2 s3, mean 2: ...).
generate double by = mod(_n, 3) + 1
generate double z = _n^2
_svy y z, by(by) nby(3) b(b) obs(o) npop(p)
version 10: matrix list b
version 10: matrix list o
version 10: matrix list p
* A by() value 0 counts in the sample but in no subpopulation.
replace by = 0 in 5
_svy y z, by(by) nby(3) b(b)
display r(N) " " r(N_psu)
version 10: matrix list b
replace by = mod(_n, 3) + 1
* Totals and ratios; a zero denominator and a zero weight sum.
_svy y / z, type(mean total) b(b) variance(V)
version 10: matrix list b
generate double zero = 0
_svy y zero, type(ratio)
display r(estimate) " " r(errcode)
_svy y [pw=zero]
display r(estimate) " " r(errcode)
capture noisily _svy y z zero, type(ratio)
display _rc
capture noisily _svy y / z
display _rc
capture noisily _svy y / z, type(mean mean)
display _rc
capture noisily _svy y / z, type(mean wrong)
display _rc
capture noisily _svy y, nby(2)
display _rc
capture noisily _svy y, by(by) nby(2)
display _rc
* A stratum of one unit, also with novariance; the jackknife's faults.
generate double h1 = _n > 4
capture noisily _svy y, strata(h1)
display _rc
capture noisily _svy y, strata(h1) novariance
display _rc
capture noisily _svy y, jknife novariance
display _rc
capture noisily _svy y, jknife by(by) nby(3)
display _rc
capture noisily _svy y, type(total) jknife
display _rc
generate double jw = cond(_n == 2, 1.5, 1)
capture noisily _svy y [pw=jw], jknife
display _rc
replace jw = cond(_n == 2, ., 1)
capture noisily _svy y [pw=jw], jknife
display _rc
_svy y, jknife
display r(Var)
* fpc faults.
generate double f = cond(h == 0, .1, 100)
capture noisily _svy y, strata(h) fpc(f)
display _rc
replace f = 3
capture noisily _svy y, fpc(f) psu(y)
display _rc
* Zero weights keep their observations.
generate double w = cond(_n == 1, 0, 1)
_svy y [pw=w]
display r(N) " " r(N_psu) " " r(estimate)
* The weighted mean over two strata against numpy.
drop _all
set obs 40
generate double n = _n
generate double x1 = mod(n * 7, 11) + n / 8
generate double x2 = mod(n * 5, 13) / 4
generate double y = 2 + 0.5 * x1 - 0.25 * x2 + (mod(n * 13, 17) - 8) / 4 * (1 + x1 / 16)
generate double h = n > 24
generate double w = 1 + mod(n, 3)
_svy y [pw=w], strata(h)
display reldif(r(estimate), ref_mean) < 1e-14 " " reldif(r(Var), ref_mean_var) < 1e-12
_svy y [w=w], strata(h) novariance
display r(N_strata) " " r(N_psu) " " r(N_pop)
_svy y if n > 40
display r(N)
