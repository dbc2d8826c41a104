* matrix accum: X'X with the constant last, deviations, means(), weights.
set obs 3
generate x = _n
matrix accum A = x
version 10: matrix list A
display r(N)
matrix accum A = x, noconstant
version 10: matrix list A
* No variables: the 1 x 1 matrix of N.
matrix accum A =
version 10: matrix list A
matrix accum A = x, deviations means(M)
version 10: matrix list A
version 10: matrix list M
* Analytic weights are scaled to the number of observations.
generate w = _n
matrix accum A = x [aw=w]
version 10: matrix list A
display r(N)
matrix accum A = x [fw=w]
version 10: matrix list A
matrix accum A = x [w=w], noconstant
* Importance weights totalling .5.
generate v = cond(_n == 1, 1, -.25)
matrix accum A = x [iw=v]
version 10: matrix list A
* Without deviations any importance-weight total is accepted; means() of
* an empty sample are zeros, 0 for _cons too.
matrix accum A = x [iw=v] if x > 5, means(M)
version 10: matrix list A
version 10: matrix list M
display r(N)
* Too few observations.
capture noisily matrix accum A = x if x > 5
capture noisily matrix accum A = x if x == 2
generate p = .3
capture noisily matrix accum A = x [pw=p] if x < 3
* A sum that overflows is stored as missing, not as infinity.
generate double big = cond(_n == 1, 1e200, 1)
matrix accum B = big x
version 10: matrix list B
* Names and syntax; the target keeps its old value after any failure.
matrix accum A = x
capture noisily matrix accum _b = x
capture noisily matrix accum A x
capture noisily matrix accum A = x, oldbuildraw absorb(x)
capture noisily matrix accum A = x, noconstant bogus
capture noisily matrix accum A = x if x > 5
version 10: matrix list A
* Operated variables with the plain kernels: a lag leaves observation 1 out.
generate t = _n
char _dta[_TStvar] t
sort t
matrix accum L = L.x x, oldbuildraw
version 10: matrix list L
* matsize bounds the columns.
set matsize 10
forvalues i = 1/10 {
    quietly generate z`i' = `i' * x
}
capture noisily matrix accum Z = z1-z9
display rowsof(Z)
capture noisily matrix accum Z = z1-z10
