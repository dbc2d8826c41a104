* _XTRENORM where the Hessian is not negative definite on the way: probit
* and logit on fifteen simulated datasets (set seed 1 to 15), with 8 and
* 12 quadrature points, each reach the maximum of the same quadrature
* likelihood that tests/ref/xtrenorm_conv_ref.py finds with scipy
* (xtrenorm_conv.inc), or end without claiming convergence; the linear
* model against statsmodels' MixedLM; the refusals of an outcome that does
* not vary and of string variables.
quietly include xtrenorm_conv.inc
program define simdata
  args seed
  drop _all
  set seed `seed'
  quietly set obs 80
  generate long pid = _n
  generate double u = rnormal()
  generate int n = 1 + floor(9*runiform())
  quietly expand n
  sort pid
  generate double x1 = rnormal()
  generate double x2 = 2*runiform() - 1
  generate byte y = 0.4 + 0.8*x1 - 0.6*x2 + 0.9*u + rnormal() > 0
  generate double w = 1
end
* The data are the reference's: the count and the sums of x1, x2 and y.
program define samedata
  args seed
  quietly summarize x1
  local ok = r(N) == ref_seeds_sums[`seed', 1] & reldif(r(sum), ref_seeds_sums[`seed', 2]) < 1e-12
  quietly summarize x2
  local ok = `ok' & reldif(r(sum), ref_seeds_sums[`seed', 3]) < 1e-12
  quietly summarize y
  local ok = `ok' & r(sum) == ref_seeds_sums[`seed', 4]
  display "seed `seed': the reference's data " `ok'
end
matrix b0 = (0, 0, 0, 0)
* The issue's dataset: the iteration log marks the iterations whose Hessian
* is not negative definite, and the fit goes on to the maximum.
simdata 2
_XTRENORM y x1 x2, i(pid) w(w) b(b0) probit quad(12)
display "ll " reldif(e(ll), ref_conv_ll[2, 2]) < 1e-6 " converged " e(converged) " _atanrho " %6.3f _b[_atanrho]
* Stopped by the iteration limit at an iterate whose Hessian is not
* negative definite: not converged.
_XTRENORM y x1 x2, i(pid) w(w) b(b0) probit quad(12) iterate(3)
display "converged " e(converged)
* Every seed, family and rule: at scipy's maximum (relative 1e-6 in the
* log likelihood) when it says it converged.
forvalues s = 1/15 {
  simdata `s'
  samedata `s'
  local c = 0
  foreach fam in probit logit {
    foreach q in 8 12 {
      local ++c
      quietly _XTRENORM y x1 x2, i(pid) w(w) b(b0) `fam' quad(`q')
      local at = reldif(e(ll), ref_conv_ll[`s', `c']) < 1e-6
      display "  `fam' quad(`q'): converged " e(converged) " at the maximum " `at' " fine " (`at' | !e(converged))
    }
  }
}
* The linear model from a start far from its maximum: every coefficient
* moves, to statsmodels' MixedLM (ML) fit.
drop _all
set obs 100
generate double id = ceil(_n/5)
generate double x = sin(_n*1.7)
generate double yl = 1 + 0.5*x + 0.8*sin(id*2.3) + 0.9*cos(_n*3.1)
generate double wt = 1
matrix bl = (0, 0, 1, 1)
_XTRENORM yl x, i(id) w(wt) b(bl) regress
matrix bb = e(b)
matrix fe = bb[1, 1..2]
matrix sd = (abs(bb[1, 3]), abs(bb[1, 4]))
matrix mfe = ref_lin_mixedlm[1, 2..3]
matrix msd = ref_lin_mixedlm[1, 4..5]
display "ll " reldif(e(ll), ref_lin_ll[1, 1]) < 1e-8 " MixedLM: ll " reldif(e(ll), ref_lin_mixedlm[1, 1]) < 1e-6 " b " mreldif(fe, mfe) < 1e-6 " sigmas " mreldif(sd, msd) < 1e-5 " converged " e(converged)
* An outcome that does not vary and string variables (the outcome, a
* covariate) are refused before any fit: e() is cleared, the data stay.
generate byte yb = yl > 1
generate byte one = 1
generate byte zero = 0
generate str3 s = "a"
generate str3 ys = cond(yb, "1", "0")
matrix b1 = (0, 0, 0)
matrix b2 = (0, 0, 1, 1)
quietly _XTRENORM yb x, i(id) w(wt) b(b1) probit nolog
matrix bk = e(b)
foreach c in "one x, i(id) w(wt) b(b1) probit" "zero x, i(id) w(wt) b(b1) logit" "one x, i(id) w(wt) b(b1) cloglog" "zero x, i(id) w(wt) b(b1) poisson" "one x, i(id) w(wt) b(b2) regress" "ys x, i(id) w(wt) b(b1) probit" "yb s, i(id) w(wt) b(b1) probit" "yl s, i(id) w(wt) b(b2) regress" {
  capture noisily _XTRENORM `c'
  display "rc " _rc " cmd " e(cmd)
}
quietly _XTRENORM yb x, i(id) w(wt) b(b1) probit nolog
matrix eb = e(b)
display mreldif(eb, bk) == 0 " " c(k) " " _N
