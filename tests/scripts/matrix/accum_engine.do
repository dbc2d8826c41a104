* matrix accum and vecaccum over factor variables, deviations and absorbed
* groups: the work of the cross-product engine.
set obs 12
generate double x = mod(_n * 7, 5) + _n / 4
generate double y = mod(_n * 3, 7) - 2
generate g = mod(_n, 3) + 1
generate h = cond(_n <= 6, 1, 2)
generate w = mod(_n, 4) + 1
* The base level's row and column are zero.
matrix accum A = i.g x
version 10: matrix list A
matrix accum A = x i.g#c.y, noconstant
display el(A, 1, 1) "  " el(A, 2, 1) "  " el(A, 3, 1) "  " el(A, 4, 1) "  " el(A, 2, 2) "  " el(A, 4, 4) "  " el(A, 4, 3)
* Deviations from the means; a level present in every observation reads 0.
matrix accum A = x i.h y, deviations
version 10: matrix list A
matrix accum A = x ibn.g if g == 2, deviations
version 10: matrix list A
* Absorbed groups: the products within the groups of g, and their count.
matrix accum A = x y, absorb(g)
version 10: matrix list A
display r(k_absorb)
matrix accum A = x i.h, absorb(g)
version 10: matrix list A
* Analytic weights, noted and scaled to the observation count.
matrix accum A = i.g x [aw=w]
version 10: matrix list A
display r(N)
matrix accum A = x y [aw=w], absorb(h)
version 10: matrix list A
display r(k_absorb)
* vecaccum: y'X with the constant last.
matrix vecaccum v = y i.g x
version 10: matrix list v
matrix vecaccum v = y i.g#c.x [aw=w]
display el(v, 1, 1) "  " el(v, 1, 2) "  " el(v, 1, 3) "  " el(v, 1, 4)
display r(N) "  " r(sum_w)
* A lag leaves observation 1 out.
generate t = _n
char _dta[_TStvar] t
sort t
matrix vecaccum v = y L.x i.h
version 10: matrix list v
display r(N)
* The same lag in matrix accum, with a factor variable beside it.
matrix accum A = L.x x i.h
version 10: matrix list A
