* matrix vecaccum: the row vector y'X with the constant last.
set obs 4
generate y = _n
generate x = 2 * y
matrix vecaccum a = y x
version 10: matrix list a
display r(N) "  " r(sum_w)
matrix vecaccum a = y x, noconstant
version 10: matrix list a
* Analytic weights: the sums scaled to the observation count, r(N) the
* count, r(sum_w) the raw sum; frequency weights: r(N) the sum.
generate w = _n
matrix vecaccum a = y x [aw=w]
version 10: matrix list a
display r(N) "  " r(sum_w)
matrix vecaccum a = y x [fw=w]
version 10: matrix list a
display r(N) "  " r(sum_w)
* anysumok: an empty sample gives zeros.
capture noisily matrix vecaccum a = y x if y > 9
matrix vecaccum a = y x if y > 9, anysumok
version 10: matrix list a
display r(N)
* Refusals; a failed command leaves the target as it was.
capture noisily matrix vecaccum a = , noconstant
capture noisily matrix vecaccum a = y, noconstant
capture noisily matrix vecaccum _n = y x
capture noisily matrix vecaccum a = y x, nosuch
version 10: matrix list a
* The dependent variable takes its operator into the row name.
generate t = _n
char _dta[_TStvar] t
sort t
matrix vecaccum b = L.y x, oldbuildraw
version 10: matrix list b
display r(N)
set matsize 10
forvalues i = 1/11 {
    quietly generate z`i' = `i' * x
}
capture noisily matrix vecaccum c = y z1-z10
