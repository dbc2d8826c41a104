* _clogit_lf: the log likelihood, gradient, minus the Hessian and scores at
* given coefficients; the fixture's values by a brute-force sum over all
* subsets (tests/ref/clogit_ref.py).
quietly run clogit_fixture.values
* One group, x = 1, 2, 4, the third positive, b = .5.
drop _all
set obs 3
generate x = cond(_n == 3, 4, _n)
generate y = _n == 3
generate g = 1
matrix B = (.5)
_clogit_lf y x, group(g) beta(B) lnf(L) grad(G) h(H) score(s)
display %9.6f L "  " %9.6f G[1,1] "  " %9.6f H[1,1]
list s, noobs
* Without covariates: the closed form, -ln 3.
_clogit_lf y, group(g) lnf(L)
display reldif(L, -ln(3))
* The fixture at b = (.5, .2).
include clogit_fixture.inc
matrix B = (.5, .2)
_clogit_lf y x1 x2, group(g) beta(B) lnf(L) grad(G) h(H) score(sc)
display "lnf " (reldif(L, ref_lf_lnf) < 1e-12) " g " (mreldif(G, ref_lf_g) < 1e-12) " H " (mreldif(H, ref_lf_H) < 1e-12)
display rowsof(H) " " colsof(H) " " issymmetric(H)
generate double d = abs(sc - el(ref_lf_sc, 1, _n))
summarize d if g < 13, meanonly
display "scores " (r(max) < 1e-12) " " missing(sc[52])
sort g, stable
by g: generate double cum = sum(sc)
by g: generate byte last = _n == _N
summarize cum if last & g < 13, meanonly
display "sums " (max(abs(r(min)), abs(r(max))) < 1e-12)
drop sc d cum last
* No covariates: the closed form.
_clogit_lf y, group(g) lnf(L)
display "ll0 " (reldif(L, ref_ll0) < 1e-13)
* The same with the sample already in order, and h() without grad().
sort g y
capture matrix drop G
_clogit_lf y x1 x2, group(g) beta(B) lnf(L) h(H) sorted
display "sorted " (reldif(L, ref_lf_lnf) < 1e-12) " " (mreldif(H, ref_lf_H) < 1e-12)
capture matrix list G
display _rc
* Data out of group order are sorted first.
sort x1 x2
_clogit_lf y x1 x2, group(g) beta(B) lnf(L) grad(G)
display "unsorted " (reldif(L, ref_lf_lnf) < 1e-12) " " (mreldif(G, ref_lf_g) < 1e-12)
* An lnf() name held by a matrix becomes the scalar.
matrix L = (1, 2)
_clogit_lf y x1 x2, group(g) beta(B) lnf(L)
capture matrix list L
display _rc " " (reldif(scalar(L), ref_lf_lnf) < 1e-12)
* A factor variable: one column per level.
generate byte f = mod(_n, 3)
matrix B = (.5, .1, .2, .3)
_clogit_lf y x1 i.f, group(g) beta(B) lnf(L) grad(G) h(H)
display colsof(G) " " rowsof(H)
* A missing coefficient evaluates nothing: lnf() keeps its missing value,
* and no matrix or score is written.
capture matrix drop G
matrix B = (.5, .)
_clogit_lf y x1 x2, group(g) beta(B) lnf(L) grad(G) score(sm)
display _rc " " L
capture matrix list G
display _rc
count if !missing(sm)
* Errors.
matrix B = (.5, .2)
capture noisily _clogit_lf y x1 x2, beta(B)
display _rc
capture noisily _clogit_lf y x1 x2, group(g)
display _rc
matrix B3 = (.5, .2, .1)
capture noisily _clogit_lf y x1 x2, group(g) beta(B3) lnf(L)
display _rc
foreach bad in 1x a.b abcdefghijabcdefghijabcdefghijabc {
  capture noisily _clogit_lf y x1 x2, group(g) beta(B) lnf(`bad')
  display _rc
}
capture noisily _clogit_lf y x1 x2, group(g) beta(B) grad(g-1)
display _rc
capture noisily _clogit_lf y, group(g) beta(B)
display _rc
capture noisily _clogit_lf i.f x1, group(g) beta(B)
display _rc
capture noisily _clogit_lf y x1 x2, group(g) beta(B) score(x1)
display _rc
* Several threads: the same values as one, identical on a second run.
drop _all
set obs 2400
generate int g = ceil(_n/6)
generate double x1 = sin(_n * 1.7) + mod(g, 5)/4
generate double x2 = cos(_n * 0.3)
generate byte y = mod(_n, 6) < 1 + mod(g, 3) & x1 + x2 + sin(_n) > -1.5
generate byte w = 1 + mod(g, 4)
matrix B = (.3, -.2)
set debug on
set vx MIN_CLOGIT 1
* The sample list and the group-order check and partition in pieces too.
set vx MIN_MARK 1
program define lf
  args tag procs
  quietly set processors `=min(`procs', c(processors_max))'
  quietly _clogit_lf y x1 x2 [fw=w], group(g) beta(B) lnf(L`tag') grad(G`tag') h(H`tag')
end
lf 1 1
foreach p in 2 4 8 {
  lf `p' `p'
  lf r `p'
  display "`p' " (reldif(L1, L`p') < 1e-12) (mreldif(G1, G`p') < 1e-12) (mreldif(H1, H`p') < 1e-12) " " (L`p' == Lr) (mreldif(G`p', Gr) == 0) (mreldif(H`p', Hr) == 0)
}
replace y = mod(_n, 6) == 0
lf 1 1
lf 4 4
display "one " (reldif(L1, L4) < 1e-12) (mreldif(G1, G4) < 1e-12) (mreldif(H1, H4) < 1e-12)
* The last observation out of group order (in the last piece): the sample
* is sorted on every thread count.
replace g = 1 in l
replace w = 2 in l
lf 1 1
lf 4 4
display "last " (reldif(L1, L4) < 1e-12) (mreldif(G1, G4) < 1e-12) (mreldif(H1, H4) < 1e-12)
* A group of 1,100 with 550 positives overflows, also in two threads at
* once: one message, for the first thread's group; lnf() stays missing.
drop _all
set obs 2212
generate int g = cond(_n <= 1100, 1, cond(_n > 1112, 10, 2 + floor((_n - 1101)/2)))
generate byte y = cond(g == 1 | g == 10, mod(_n, 2), mod(_n, 2) == 0)
generate double x = mod(_n, 7)
matrix B = (0)
quietly set processors 1
capture noisily _clogit_lf y x if g == 1, group(g) beta(B) lnf(L)
display _rc " " L
quietly set processors `=min(2, c(processors_max))'
capture noisily _clogit_lf y x, group(g) beta(B) lnf(L) grad(G)
display _rc " " L
quietly set processors 1
