* Linear constraints on _mlogit's parameters: each is reduced to a free
* parameter and expanded again, so the maximiser works on fewer parameters
* and e(b) and e(V) keep all of them. References: tests/ref/mlogit_ref.py.
quietly run mlogit_fixture.values
include mlogit_fixture.inc
* The same coefficient of x1 in both equations: equal coefficients, a zero
* variance of their difference, one degree of freedom less, the
* constrained maximum and the constraint above the table.
constraint 1 [1]x1 = [3]x1
_mlogit y x1 x2, constraints(1)
tempname b V C
matrix `b' = e(b)
matrix `V' = e(V)
matrix `C' = e(Cns)
display "b " (mreldif(`b', ref_c1_b) < 1e-7) " V " (mreldif(`V', ref_c1_V) < 1e-4) " ll " (reldif(e(ll), ref_c1_ll) < 1e-8)
display %18.13f e(ll), e(df_m), [1]_b[x1] == [3]_b[x1]
display "var of difference " (abs(`V'[1,1] + `V'[4,4] - 2*`V'[1,4]) < 1e-12)
matrix list `C'
matrix list e(Cns)
* With robust variance: the sandwich of the constrained fit and the Wald
* test of the non-constant parameters, whose variance has rank 3 (both
* within 1e-4: the variance is the one at the last evaluated point).
quietly _mlogit y x1 x2, constraints(1) robust
matrix `V' = e(V)
display "V " (mreldif(`V', ref_c1rob_V) < 1e-4) " chi2 " (reldif(e(chi2), ref_c1rob_chi2) < 1e-4) " " e(df_m) " `e(chi2type)'"
* A constraint on one constant fixes it, with variance 0.
constraint 2 [3]_cons = -5
quietly _mlogit y x1 x2, constraints(2)
matrix `b' = e(b)
matrix `V' = e(V)
display "b " (mreldif(`b', ref_c2_b) < 1e-7) " V " (mreldif(`V', ref_c2_V) < 1e-4) " ll " (reldif(e(ll), ref_c2_ll) < 1e-8)
display [3]_b[_cons], `V'[6,6], e(df_m)
* Both constraints, replayed with their lines.
quietly _mlogit y x1 x2, constraints(1 2)
_mlogit
* Dependent constraints fail before any evaluation: the second is the first
* again.
constraint 3 [3]x1 = [1]x1
capture noisily _mlogit y x1 x2, constraints(1 3)
display _rc
* Inconsistent constraints likewise.
constraint 4 [1]x1 - [3]x1 = 1
capture noisily _mlogit y x1 x2, constraints(1 4)
display _rc
* Results that fail before the fit leave nothing to replay.
capture noisily _mlogit
display _rc
* A small coefficient beside a free parameter to pivot on.
constraint 6 0.00005*[1]x2 + [3]x2 = 1
quietly _mlogit y x1 x2, constraints(6)
display reldif(0.00005*[1]_b[x2] + [3]_b[x2], 1) < 1e-12, e(df_m)
* A constraint on a coefficient that is not in the model.
constraint 7 [1]x9 = 0
capture noisily _mlogit y x1 x2, constraints(7)
display _rc
* Where x1 lies does not move a fit under constraints that leave the
* constants free: shifted by 1e4 and 1e7 (exactly, its values are
* quarters), the slopes, their model and robust errors and the log
* likelihood are the references' above.
program define slopes
  args b V rb rV
  tempname s r se rse
  matrix `s' = (`b'[1,1], `b'[1,2], `b'[1,4], `b'[1,5])
  matrix `r' = (`rb'[1,1], `rb'[1,2], `rb'[1,4], `rb'[1,5])
  matrix `se' = (sqrt(`V'[1,1]), sqrt(`V'[2,2]), sqrt(`V'[4,4]), sqrt(`V'[5,5]))
  matrix `rse' = (sqrt(`rV'[1,1]), sqrt(`rV'[2,2]), sqrt(`rV'[4,4]), sqrt(`rV'[5,5]))
  display " b " (mreldif(`s', `r') < 1e-7) " se " (mreldif(`se', `rse') < 1e-4)
end
foreach s in 1e4 1e7 {
  generate double z1 = x1 + `s'
  constraint 8 [1]z1 = [3]z1
  quietly _mlogit y z1 x2, constraints(8)
  matrix `b' = e(b)
  matrix `V' = e(V)
  display "`s' ll " (reldif(e(ll), ref_c1_ll) < 1e-8) _c
  slopes `b' `V' ref_c1_b ref_c1_V
  quietly _mlogit y z1 x2, constraints(8) robust
  matrix `b' = e(b)
  matrix `V' = e(V)
  display "`s' robust" _c
  slopes `b' `V' ref_c1_b ref_c1rob_V
  drop z1
}
* A constraint matrix covers the parameters of every equation, as e(b)
* shows them: it gives the fit of the numbered constraint, and the test
* matrix of mat_put_rr is read the same way; a row over one equation's
* parameters is refused.
quietly _mlogit y x1 x2, constraints(1)
matrix cns_m = e(Cns)
matrix b_num = e(b)
quietly _mlogit y x1 x2, constraints(cns_m)
matrix b_mat = e(b)
display mreldif(b_num, b_mat) < 1e-12 " " colsof(cns_m)
matrix cns_short = (1, 0, 0, 0)
capture noisily _mlogit y x1 x2, constraints(cns_short)
display _rc
quietly _mlogit y x1 x2
mat_put_rr cns_m
_test
capture noisily mat_put_rr cns_short
display _rc
* A slope held at a value other than 0 starts the fit far from the
* constant-only likelihood once its covariate is far from zero: shifted
* by 1e4 and 1e7 the fit still ends where the unshifted one does (e(ll_0),
* the likelihood at the raw start, is then missing and not posted).
constraint 9 [1]x1 = .5
quietly _mlogit y x1 x2, constraints(9)
tempname b0 V0
matrix `b0' = e(b)
matrix `V0' = e(V)
scalar ll9 = e(ll)
foreach s in 1e4 1e7 {
  generate double z1 = x1 + `s'
  constraint 10 [1]z1 = .5
  capture quietly _mlogit y z1 x2, constraints(10)
  display "`s' rc " _rc " ll " (reldif(e(ll), ll9) < 1e-8) _c
  matrix `b' = e(b)
  matrix `V' = e(V)
  slopes `b' `V' `b0' `V0'
  drop z1
}
