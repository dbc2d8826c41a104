* The anova results do not depend on whether the estimable-function
* product and its snapping split their rows among threads: the same fit on
* four processors with the anova loops kept serial and with their
* thresholds lowered. (The regression's own sums are split by the
* processor count, so the count itself stays the same.)
quietly set obs 400
generate a = mod(_n * 7, 6) + 1
generate b = mod(_n * 13 + floor(_n / 6), 8) + 1
generate y = a / 3 + b / 5 + mod(_n * 31, 89) / 7
program define results
  args name
  matrix `name' = J(1, 9, 0)
  forvalues i = 1/3 {
    matrix `name'[1, `i'] = e(ss_`i')
    matrix `name'[1, `i' + 3] = e(df_`i')
    matrix `name'[1, `i' + 6] = e(F_`i')
  }
  matrix `name'b = e(b)
  matrix `name'V = e(V)
end
quietly set processors `=min(4, c(processors_max))'
quietly set debug on
set vx MIN_ANOVA 100000
quietly _regress y i.a i.b i.a#i.b, AnovaExtras
quietly _reg_to_anova, buildit
results serial
set vx MIN_ANOVA 1
set vx MIN_ANOHYPO 1
set vx MIN_ANOTAB 1
quietly _regress y i.a i.b i.a#i.b, AnovaExtras
quietly _reg_to_anova, buildit
results split
display (mreldif(serial, split) == 0) (mreldif(serialb, splitb) == 0) (mreldif(serialV, splitV) == 0)
display colsof(serialb) " " e(df_3)
set vx MIN_ANOVA
set vx MIN_ANOHYPO
set vx MIN_ANOTAB
quietly set debug off
quietly set processors 1
