* A nested manova whose outer variable a (three levels) also enters as a
* continuous term: b|a (or b#a) holds a as a factor, so the continuous term
* spans nothing beside it and has no hypothesis of its own. The fit leaves
* it out with a note and no row, wherever it stands, and every row is that
* of the model without it, the same when a is recoded as a^2. The estimable
* rows against R (tests/ref/manova_nested_ref.py, manova_nested.values);
* each check line shows 1 when they agree.
quietly run manova_nested.values
program define four
  * four REF NAME: statistic, F, df1, df2 and p of the four rows of e(NAME).
  args ref name
  matrix S = e(`name')
  matrix S = S[1..4, 1..5]
  display "`ref' `name' " (mreldif(S, `ref') < 1e-10)
end
program define unchanged
  * unchanged NOW:KEPT ...: e(NOW) of this fit equals K_KEPT that hold kept,
  * to the last bit.
  local ok 1
  foreach pair of local 0 {
    gettoken now kept : pair, parse(":")
    local kept = substr("`kept'", 2, .)
    matrix S = e(`now')
    matrix K = K_`kept'
    local ok = `ok' & mreldif(S, K) == 0
  }
  display "unchanged " `ok' " " e(df_m) " " e(df_r)
end
program define hold
  * hold NAME...: keeps e(NAME) as K_NAME.
  foreach n of local 0 {
    matrix K_`n' = e(`n')
  }
end
set obs 50
generate a = 1 + mod(_n, 3)
generate b = 1 + mod(mod(_n * _n + floor(_n / 13), 7), 4)
generate double y1 = mod(_n * 13, 17) / 3 + a + b / 2
generate double y2 = mod(_n * 7, 11) / 2 - a + mod(a * b, 5)
generate a2 = a^2
* a / b|a: a is left out, b|a is the error term that nothing is tested
* against; with a trailing "/" b|a is tested against the residual, which
* is the test of the 12 cell means.
_manova y1 y2 = a / b|a
display e(df_1) " " e(df_2) " `e(term_1)' `e(term_2)'"
_manova y1 y2 = a / b|a /
four ref_cells stat_2
hold stat_m stat_2
* The same with a^2 for a, and with a after b|a, where the sweep finds it
* collinear.
quietly _manova y1 y2 = a2 / b|a2 /
unchanged stat_m:stat_m stat_2:stat_2
quietly _manova y1 y2 = b|a a /
matrix S = e(stat_1)
display "b|a first " (mreldif(S, K_stat_2) == 0) " " e(df_1) " " e(df_2)
* The factor form: a against b within a, as car::Anova type III gives it.
quietly _manova y1 y2 = i.a / i.b|i.a
four ref_nest stat_1
matrix H = e(H_1)
display "ref_nestH " (mreldif(H, ref_nestH) < 1e-10)
* b with b#a: the continuous a, before or after, leaves b's test and the
* model's as the factor form has them.
quietly _manova y1 y2 = i.b i.b#i.a
four ref_outer stat_1
hold stat_m stat_1 stat_2
quietly _manova y1 y2 = c.a i.b i.b#i.a
unchanged stat_m:stat_m stat_2:stat_1 stat_3:stat_2
quietly _manova y1 y2 = i.b c.a2 i.b#i.a2
unchanged stat_m:stat_m stat_1:stat_1 stat_3:stat_2
* The plain a with its own factor term: i.a takes it in.
quietly _manova y1 y2 = i.b i.a
hold stat_m stat_1 stat_2
_manova y1 y2 = i.b c.a i.a
unchanged stat_m:stat_m stat_1:stat_1 stat_3:stat_2
display e(df_1) " " e(df_2) " " e(df_3)
* manovatest of the term left out says why there is no test.
quietly _manova y1 y2 = a / b|a
_manovatest c.a
_manovatest c.a b|a
_manovatest b|a
* A term whose columns are collinear with earlier ones, not taken in whole
* by another, still stops the fit.
generate c = a
_manova y1 y2 = i.a i.b i.c
