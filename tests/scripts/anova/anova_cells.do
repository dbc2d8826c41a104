* The per-term results of _reg_to_anova against R, statsmodels and numpy
* (tests/ref/anova_cells_ref.py) on a 3 x 3 layout with an empty cell:
* sequential sums of squares and the interaction's partial one, analytic
* and frequency weights, a nested term, and a covariate also moved far
* from zero. Each line shows 1 when the posted values agree.
quietly run anova_cells.values
quietly input double y a b w double x
 3.1 1 1 1 0.3
 4.0 1 1 2 1.2
 5.2 1 2 1 2.0
 2.5 1 3 3 0.7
 3.3 1 3 1 1.9
 4.1 1 3 2 2.4
 2.2 1 3 1 0.1
 6.3 2 1 2 1.5
 7.1 2 2 1 0.8
 5.5 2 2 1 2.2
 8.2 2 2 3 1.1
 4.4 2 3 2 0.4
 3.9 2 3 1 1.7
 6.8 2 1 1 2.6
 7.7 2 2 2 0.9
 5.0 3 1 3 1.3
 4.2 3 1 1 0.6
 6.1 3 1 2 2.1
 9.0 3 2 1 1.8
 8.1 3 2 2 0.2
 5.7 3 1 1 1.0
end
program define terms
  * terms REF N TOL [FIRST]: e(ss_#), e(df_#), e(F_#) and the p-value of
  * terms FIRST..N (default 1) against the rows of matrix REF from FIRST.
  args ref n tol first
  if "`first'" == "" local first 1
  local m = `n' - `first' + 1
  matrix T = J(`m', 4, 0)
  matrix R = `ref'[`first'..`n', 1...]
  forvalues i = `first'/`n' {
    local r = `i' - `first' + 1
    matrix T[`r', 1] = e(ss_`i')
    matrix T[`r', 2] = e(df_`i')
    matrix T[`r', 3] = e(F_`i')
    matrix T[`r', 4] = Ftail(e(df_`i'), e(df_r), e(F_`i'))
  }
  display "`ref' `first'-`n' " (mreldif(T, R) < `tol')
end
* The empty cell leaves the interaction 3 degrees of freedom.
quietly _regress y i.a i.b i.a#i.b, AnovaExtras
quietly _reg_to_anova, buildit sequential
terms ref_seq 3 1e-10
display (reldif(e(ss_1) + e(ss_2) + e(ss_3), e(mss)) < 1e-12)
quietly _regress y i.a i.b i.a#i.b, AnovaExtras
quietly _reg_to_anova, buildit
terms ref_seq 3 1e-10 3
* Weights: analytic ones scaled to the number of observations, frequency
* ones counting their observations.
quietly _regress y i.a i.b [aweight = w], AnovaExtras
quietly _reg_to_anova, buildit
terms ref_aw 2 1e-10
quietly _regress y i.a i.b [fweight = w], AnovaExtras
quietly _reg_to_anova, buildit
terms ref_fw 2 1e-10
display e(N) " " e(df_r)
* b nested in a, sequential.
quietly _regress y i.a i.b|i.a, AnovaExtras
quietly _reg_to_anova, buildit sequential
terms ref_nest 2 1e-10
* A covariate near zero, at 1e4 and at 1e7 (where x itself keeps about
* nine digits of its deviations).
foreach s in 0 1e4 1e7 {
  quietly replace x = x + `s'
  quietly _regress y i.a i.b c.x, AnovaExtras
  quietly _reg_to_anova, buildit
  terms ref_cov 3 `=cond(`s' < 1e7, 1e-10, 1e-7)'
  quietly replace x = x - `s'
}
