* matrix glsaccum and matrix opaccum: sums over the pairs of observations
* of each group, the data sorted by the group.
set obs 7
generate g = cond(_n <= 3, 1, cond(_n <= 5, 2, 3))
generate x = _n
generate z = mod(_n, 3)
generate e = _n - 4
* Row numbers: 0, negative and missing take row 1, beyond W the last.
generate r = cond(_n == 1, 0, cond(_n == 2, -1, cond(_n == 3, ., cond(_n == 4, 2, 9))))
matrix W = (2, 1, 0 \ 1, 3, 1 \ 0, 1, 4)
sort g
matrix glsaccum G = x z, group(g) glsmat(W) row(r)
version 10: matrix list G
display r(N)
* Weights: square roots of the normalised analytic weights.
generate w = 1 + mod(_n, 2)
matrix glsaccum G = x [aw=w], group(g) glsmat(W) row(r)
version 10: matrix list G
display r(N) "  " r(sum_w)
matrix glsaccum G = x [fw=w], group(g) glsmat(W) row(r)
display r(N) "  " r(sum_w)
* A negative importance weight has no square root: the sums it reaches
* are missing, the others (here z with z, 0 at observation 6) are kept.
generate v = cond(_n == 6, -1, 1)
matrix glsaccum N = x z [iw=v], group(g) glsmat(W) row(r)
version 10: matrix list N
* W named per group by a string variable.
matrix V = (1, 0, 0 \ 0, 1, 0 \ 0, 0, 1)
generate str1 wn = cond(g == 2, "V", "W")
matrix glsaccum H = x, group(g) glsmat(wn) row(r)
version 10: matrix list H
generate strL wl = wn
matrix glsaccum H = x, group(g) glsmat(wl) row(r)
version 10: matrix list H
replace wl = wl + 129 * "a" in 1
capture noisily matrix glsaccum H = x, group(g) glsmat(wl) row(r)
generate str129 wlong = wn
capture noisily matrix glsaccum H = x, group(g) glsmat(wlong) row(r)
capture noisily matrix glsaccum H = x, group(g) glsmat(x) row(r)
replace wn = "Q" in 4
capture noisily matrix glsaccum H = x, group(g) glsmat(wn) row(r)
matrix Q = (1, 2 \ 3, 4)
capture noisily matrix glsaccum H = x, group(g) glsmat(wn) row(r)
* Required options and the sort order.
capture noisily matrix glsaccum H = x, glsmat(W) row(r)
capture noisily matrix glsaccum H = x, group(g) row(r)
capture noisily matrix glsaccum H = x, group(g) glsmat(W)
capture noisily matrix glsaccum H = x, group(g) glsmat(nosuch) row(r)
* opaccum: the multiplier of a pair is e_i e_j.
matrix opaccum O = x z, group(g) opvar(e)
version 10: matrix list O
display r(N)
capture noisily matrix opaccum O = x, group(g)
display "r(N) after the failure: " r(N)
capture noisily matrix opaccum O = x, opvar(e)
* One observation per group: the sum of e^2 x'x.
generate one = _n
sort one
matrix opaccum P = x, group(one) opvar(e)
version 10: matrix list P
* Sorted by something else, the groups still contiguous: not sorted.
sort x
capture noisily matrix opaccum O = x, group(g) opvar(e)
version 10: matrix list O
* Operated variables keep their operators in the names.
generate t = _n
char _dta[_TStvar] t
char _dta[_TSpanel] g
sort g t
matrix opaccum T = L.x, group(g) opvar(e)
version 10: matrix list T
display r(N)
