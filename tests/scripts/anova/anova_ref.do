* The per-term results of _reg_to_anova against statsmodels anova_lm and R
* (anova, car::Anova with sum contrasts): tests/ref/anova_ref.py. Partial
* sums of squares are type III, sequential ones type I, and those of the
* additive model type II. Each line shows 1 when the posted values agree.
quietly run anova_ref.values
quietly input y a b
 1 1 1
 3 1 1
 5 1 2
 2 1 2
 8 1 3
 9 1 3
 7 1 3
 4 2 1
 6 2 1
 1 2 1
 3 2 2
 12 2 3
 10 2 3
end
program define terms
  * terms REF N: e(ss_#), e(df_#), e(F_#) and the p-value of terms 1..N
  * against the rows of matrix REF.
  args ref n
  matrix T = J(`n', 4, 0)
  forvalues i = 1/`n' {
    matrix T[`i', 1] = e(ss_`i')
    matrix T[`i', 2] = e(df_`i')
    matrix T[`i', 3] = e(F_`i')
    matrix T[`i', 4] = Ftail(e(df_`i'), e(df_r), e(F_`i'))
  }
  display "`ref' " (mreldif(T, `ref') < 1e-10)
end
quietly _regress y i.a i.b i.a#i.b, AnovaExtras
quietly _reg_to_anova, buildit
terms ref_part 3
display e(sstype) " " e(cmd) " " e(varnames) " " e(estat_cmd) " " e(rank)
display (reldif(e(mss), ref_fit[1, 1]) < 1e-12) (e(df_m) == ref_fit[1, 2]) (reldif(e(rss), ref_fit[1, 3]) < 1e-12) (e(df_r) == ref_fit[1, 4])
quietly _regress y i.a i.b i.a#i.b, AnovaExtras
quietly _reg_to_anova, buildit sequential
terms ref_seq 3
display e(sstype)
* The sequential sums of squares add up to the model's.
display (reldif(e(ss_1) + e(ss_2) + e(ss_3), e(mss)) < 1e-12)
quietly _regress y i.a i.b, AnovaExtras
quietly _reg_to_anova, buildit
terms ref_add 2
* a tested against b|a.
quietly _regress y i.a / i.b|i.a, AnovaExtras
quietly _reg_to_anova, buildit
matrix T = (e(ss_1), e(df_1), e(F_1), e(ssdenom_1), e(dfdenom_1))
display "ref_nest " (mreldif(T, ref_nest) < 1e-10) " " e(errorterm_1)
* A covariate far from zero: the terms' sums of squares and degrees of
* freedom, partial and sequential, are those of the covariate near zero.
generate double x = mod(_n * 7, 5) + 0.25 * _n
foreach s in 1e4 1e7 {
  generate double xs = x + `s'
  foreach t in partial sequential {
    quietly _regress y i.a i.b c.x, AnovaExtras
    quietly _reg_to_anova, buildit `t'
    matrix T0 = (e(ss_1), e(ss_2), e(ss_3), e(df_1), e(df_2), e(df_3))
    quietly _regress y i.a i.b c.xs, AnovaExtras
    quietly _reg_to_anova, buildit `t'
    matrix T1 = (e(ss_1), e(ss_2), e(ss_3), e(df_1), e(df_2), e(df_3))
    display "`s' `t' " (mreldif(T0, T1) < 1e-7) " " T1[1,6]
  }
  drop xs
}
