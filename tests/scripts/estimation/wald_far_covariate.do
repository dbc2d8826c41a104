* The model Wald test of a robust or cluster fit keeps its value and its
* degrees of freedom when a covariate lies far from zero: the constants
* and cut points it leaves out have variances that grow with the square of
* the covariate's mean and must not take the slopes' digits. Each fit is
* run on x1 and on x1 + 1e7; the chi2 must equal the one of the unshifted
* fit and the quadratic form b' V^-1 b over the slopes of e(b) and e(V)
* (given by their columns).
drop _all
set obs 200
generate double x1 = mod(_n * 37, 101) / 25 + sin(_n)
generate double x2 = mod(_n * 7, 11) / 3
generate double u = mod(_n * 13, 17) / 4 - 2
generate byte yb = (x1 - x2 + u > 0)
generate byte yo = 1 + (x1 - x2 + u > -1) + (x1 - x2 + u > 1)
generate byte g = mod(_n, 15)
program define wald_check
  args fit slopes
  quietly `fit'
  scalar c0 = e(chi2)
  scalar d0 = e(df_m)
  quietly replace x1 = x1 + 1e7
  quietly `fit'
  quietly replace x1 = x1 - 1e7
  matrix b = e(b)
  matrix V = e(V)
  matrix S = J(colsof(b), `: word count `slopes'', 0)
  local j 0
  foreach c of local slopes {
    local ++j
    matrix S[`c', `j'] = 1
  }
  matrix bs = b * S
  matrix Vs = S' * V * S
  matrix q = bs * invsym(Vs) * bs'
  local same = reldif(e(chi2), c0) < 1e-6
  local form = reldif(e(chi2), q[1,1]) < 1e-6
  display "`fit': df_m " e(df_m) " (" d0 "), same chi2 `same', quadratic form `form'"
end
foreach v in robust cluster(g) {
  wald_check "_logit yb x1 x2, `v'" "1 2"
  wald_check "_probit yb x1 x2, `v'" "1 2"
  wald_check "_ologit yo x1 x2, `v'" "1 2"
  wald_check "_oprobit yo x1 x2, `v'" "1 2"
  wald_check "_mlogit yo x1 x2, `v' baseoutcome(1)" "1 2 4 5"
}
