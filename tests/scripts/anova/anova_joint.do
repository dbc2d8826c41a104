* Joint tests of several terms of unbalanced factorial models after the
* current and the version-10 fit, and the multivariate test of a term
* against its nested error term. The hypotheses are estimable, so their
* values cannot depend on the generalized inverse a fit chose: a term that
* contains one of the tested terms leaves the hypothesis, also when it does
* not contain the others. Values from R and numpy
* (tests/ref/anova_joint_ref.py, anova_joint.values); each check line shows
* 1 when they agree.
quietly run anova_joint.values
program define joint
  * joint REF ROW: r(ss), r(df) and r(F) against row ROW of matrix REF.
  args ref row
  matrix T = (r(ss), r(df), r(F))
  matrix R = `ref'[`row', 1..3]
  display "`ref' `row' " (mreldif(T, R) < 1e-10)
end
program define four
  * four REF: statistic, F, df1, df2 and p of the four rows of matrix S.
  args ref
  matrix S = S[1..4, 1..5]
  display "`ref' " (mreldif(S, `ref') < 1e-10)
end
* d1: the 2 x 3 layout; a and b together, and each alone against its own
* type III value (unchanged by the rule).
quietly input y y2 a b
 1 2 1 1
 3 5 1 1
 5 4 1 2
 2 6 1 2
 8 3 1 3
 9 7 1 3
 7 8 1 3
 4 5 2 1
 6 2 2 1
 1 4 2 1
 3 9 2 2
 12 6 2 3
 10 11 2 3
end
quietly _regress y i.a i.b i.a#i.b, AnovaExtras
quietly _reg_to_anova, buildit
_anovatest a b
joint ref_d1 1
quietly _anovatest b a
joint ref_d1 1
quietly _anovatest a
scalar ss_a = r(ss)
quietly version 10: _anova10 y a b a*b
quietly _anovatest a b
joint ref_d1 1
quietly _anovatest a
display reldif(r(ss), ss_a) < 1e-10
* The same layout with two responses: a tested against b within a, in the
* current and the version-10 fit, and a in the factorial fit.
quietly _manova y y2 = i.a / i.b|i.a
matrix S = e(stat_1)
four ref_nest
matrix H = e(H_1)
display mreldif(H, ref_nestH) < 1e-10
* Written with plain names, a enters as a continuous variable (two levels:
* the same columns) and b|a holds it as a factor, so b|a still contains it.
quietly _manova y y2 = a / b|a
matrix S = e(stat_1)
four ref_nest
quietly _manova y y2 = i.a i.b i.a#i.b
matrix S = e(stat_1)
matrix H = e(H_1)
display mreldif(H, ref_nestH) < 1e-10
* a and b jointly against the residual.
quietly _manovatest a b
matrix S = r(stat)
four ref_mjoint
quietly version 10: _manova10 y y2 = a / b|a
matrix S = e(stat_1)
four ref_nest
* d2: 3 x 3 x 2 with a#b; a#b contains a (and b) but not c.
drop _all
quietly input y a b c
 13 2 3 2
 14 3 2 1
 7 1 1 2
 7 2 1 1
 17 3 3 1
 11 1 2 2
 12 2 1 1
 9 3 1 2
 12 1 3 1
 14 2 2 1
 14 3 1 2
 5 1 1 1
 16 2 3 2
 17 3 2 1
 10 1 1 1
 10 2 1 2
 3 3 3 1
 14 1 2 2
 15 2 1 1
 12 3 1 1
 -2 1 3 2
 17 2 2 1
 17 3 1 2
 8 1 1 1
 2 2 3 1
 20 3 2 2
 13 1 1 1
 13 2 1 2
 6 3 3 1
 17 1 2 1
end
quietly _regress y i.a i.b i.c i.a#i.b, AnovaExtras
quietly _reg_to_anova, buildit
local k 0
foreach t in "a c" "a b" "b c" "a b c" {
  quietly _anovatest `t'
  local ++k
  joint ref_d2 `k'
}
quietly version 10: _anova10 y a b c a*b
local k 0
foreach t in "a c" "a b" "b c" "a b c" {
  quietly _anovatest `t'
  local ++k
  joint ref_d2 `k'
}
* d3: the full 2 x 2 x 2 factorial; a with b#c, and a#b with c.
drop _all
quietly input y a b c
 14 1 1 1
 12 1 1 1
 11 1 1 2
 9 1 1 2
 7 1 1 2
 5 1 2 1
 18 1 2 2
 16 1 2 2
 13 2 1 1
 11 2 1 1
 9 2 1 1
 7 2 1 1
 6 2 1 2
 17 2 1 2
 15 2 2 1
 13 2 2 1
 11 2 2 1
 11 2 2 2
 9 2 2 2
 20 2 2 2
end
quietly _regress y i.a i.b i.c i.a#i.b i.a#i.c i.b#i.c i.a#i.b#i.c, AnovaExtras
quietly _reg_to_anova, buildit
local k 0
foreach t in "a b" "a b#c" "a#b c" {
  quietly _anovatest `t'
  local ++k
  joint ref_d3 `k'
}
quietly version 10: _anova10 y a b c a*b a*c b*c a*b*c
local k 0
foreach t in "a b" "a b*c" "a*b c" {
  quietly _anovatest `t'
  local ++k
  joint ref_d3 `k'
}
