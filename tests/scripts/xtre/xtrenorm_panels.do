* _XTRENORM probit and logit on 30 panels of 1 to 7 observations with
* panel weights, at 8 and 12 quadrature points, against the plain
* Gauss-Hermite likelihood of tests/ref/xtrenorm_panels_ref.py
* (xtrenorm_panels.inc): the likelihood and minus the inverse Hessian at the
* start, and the maximum with its standard errors; a covariate shifted by
* 1e4 and 1e7, started where the constant takes up the shift, gives the same
* slopes, errors and likelihood.
quietly include xtrenorm_panels.inc
insheet using xtrenorm_panels.csv, comma clear double
matrix b0 = (.2, -.1, .1, -.5)
generate double xs = .
foreach q in 8 12 {
  foreach fam in probit logit {
    local r ref_`fam'`q'
    quietly _XTRENORM y x1 x2, i(id) w(w) b(b0) `fam' quad(`q') norefine iterate(0) nolog
    matrix V = e(V)
    display "`fam' `q' start: ll " reldif(e(ll), `r'_ll0[1,1]) < 1e-12 " V " mreldif(V, `r'_V0) < 1e-7
    quietly _XTRENORM y x1 x2, i(id) w(w) b(b0) `fam' quad(`q') nolog
    matrix bb = e(b)
    matrix se = vecdiag(e(V))
    forvalues j = 1/4 {
      matrix se[1, `j'] = sqrt(se[1, `j'])
    }
    display "`fam' `q' fit: b " mreldif(bb, `r'_b) < 1e-6 " se " mreldif(se, `r'_se) < 1e-5 " ll " reldif(e(ll), `r'_ll[1,1]) < 1e-8 " converged " e(converged) " N " e(N)
    foreach c in 1e4 1e7 {
      quietly replace xs = x2 + `c'
      matrix bs = (.2, -.1, .1 + .1*`c', -.5)
      quietly _XTRENORM y x1 xs, i(id) w(w) b(bs) `fam' quad(`q') nolog
      local b = reldif(_b[x1], `r'_b[1,1]) < 1e-6 & reldif(_b[xs], `r'_b[1,2]) < 1e-6 & reldif(_b[_atanrho], `r'_b[1,4]) < 1e-6
      local s = reldif(_se[x1], `r'_se[1,1]) < 1e-5 & reldif(_se[xs], `r'_se[1,2]) < 1e-5 & reldif(_se[_atanrho], `r'_se[1,4]) < 1e-5
      display "`fam' `q' shift `c': b `b' se `s' cons " reldif(_b[_cons] + `c'*_b[xs], `r'_b[1,3]) < 1e-6 " ll " reldif(e(ll), `r'_ll[1,1]) < 1e-8
    }
  }
}
