* _manovatest after _manova: term tests (as the fit's own, in another
* variable order, against an error term), a transformation of the
* dependent variables, a constraint matrix, showorder, and the refusals.
* Values against R (tests/ref/manova_ref.py, manovatest.values); each
* check line shows 1 when they agree.
quietly run manovatest.values
program define same4
  * same4 REF: columns 1 to 5 of r(stat) against matrix REF.
  args ref
  matrix S = r(stat)
  matrix S = S[1..4, 1..5]
  display mreldif(S, `ref') < 1e-10
end
* No results yet.
_manovatest g
quietly input g y1 y2 a b z1
1 2.0 5.0 1 1 3.0
1 3.0 4.5 1 1 4.5
1 2.5 6.0 1 2 6.0
1 4.0 5.5 1 2 5.0
2 6.0 5.0 1 3 9.5
2 7.5 6.5 1 3 8.0
2 6.5 4.0 2 1 4.0
2 7.0 5.5 2 1 6.5
3 9.0 7.0 2 2 5.5
3 10.5 6.0 2 2 8.0
3 11.0 8.5 2 3 12.0
3 9.5 7.5 2 3 10.5
end
* After anova results the command refuses.
quietly _regress z1 i.a, AnovaExtras
quietly _reg_to_anova, buildit
_manovatest a
quietly _manova y1 y2 = i.g
* The term test repeats the fit's test of g.
_manovatest g
return list
matrix S = r(stat)
display mreldif(S, e(stat_1)) == 0
matrix S = r(H)
display mreldif(S, e(H_1)) == 0
matrix S = r(E)
display mreldif(S, e(E)) == 0
matrix list r(E)
matrix list r(eigvals)
display r(df) == e(df_1) & r(df_r) == e(df_r)
* y1 - y2: every statistic is the univariate F of the difference.
matrix A = (1, -1)
_manovatest g, ytransform(A)
matrix S = r(stat)
display reldif(S[1,2], ref_ytF[1,1]) < 1e-10 & S[1,6] + S[2,6] + S[3,6] + S[4,6] == 4
matrix list r(E)
* The transformation is dropped once the command ends.
quietly _manovatest g
matrix S = r(stat)
display mreldif(S, e(stat_1)) == 0
* The constraint 2.g - 3.g = 0.
matrix C = (0, 1, -1, 0)
_manovatest, test(C)
same4 ref_cns
matrix S = r(H)
display mreldif(S, ref_cnsH) < 1e-10
display r(df) " " r(df_r)
* Coefficients other than 1, a zero row and a dependent row.
matrix C = (0, 2, 0, -0.5 \ 0, 0, 0, 0 \ 0, -4, 0, 1)
_manovatest, test(C)
* A constraint matrix of zeros lists its row and tests nothing.
matrix C = (0, 0, 0, 0)
_manovatest, test(C)
* showorder lists the design columns and posts nothing.
_manovatest, showorder
return list
* Refusals.
_manovatest
_manovatest h
_manovatest / g
_manovatest g#
_manovatest g, nosuch
_manovatest, showorder test(C)
_manovatest, test(nosuch)
_manovatest g, ytransform(nosuch)
matrix M = (1, .)
_manovatest g, ytransform(M)
matrix M = (1, 1, 1)
_manovatest g, ytransform(M)
matrix M = (1, 1 \ 1, 0 \ 0, 1)
_manovatest g, ytransform(M)
matrix M = (1, 1, 1)
_manovatest, test(M)
matrix M = (1, 1, 1, 1 \ 1, 1, 1, 1 \ 1, 1, 1, 1 \ 1, 1, 1, 1 \ 1, 1, 1, 1)
_manovatest, test(M)
* Two factors: terms in another variable order; an abbreviation.
quietly _manova y1 y2 = i.a i.b i.a#i.b
_manovatest b#a
matrix S = r(stat)
display mreldif(S, e(stat_3)) == 0
_manovatest a b
* Ten constraints are numbered with one space less from the tenth on.
matrix C = I(12)
matrix C = C[1..10, 1...]
_manovatest, test(C)
quietly _manova y1 y2 = i.g i.a
_manovatest g#a
* With two dependent variables the error term a#b has too few degrees of
* freedom.
quietly _manova y1 y2 = i.a i.b i.a#i.b
_manovatest a / a#b
* One dependent variable: a against a#b.
quietly _manova z1 = i.a i.b i.a#i.b
_manovatest a / a#b
same4 ref_err
display r(df) " " r(df_r)
