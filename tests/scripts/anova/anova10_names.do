* Names in the version-10 term language: abbreviations and "~" patterns in
* the terms, in category() and continuous(), in repeated() and among the
* dependent variables of _manova10; a pattern naming several variables is
* refused. The coefficient table of regress at the level() asked for, its
* limits against R's confint() (tests/ref/anova10_level_ref.py).
quietly run anova10_names.values
quietly input alpha beta y f
1 1 12 .5
1 1 14 .5
1 2 13 1
1 2 15 1
1 3 20 2
1 3 23 2
2 1 21 .5
2 1 22 .5
2 1 22 1
2 2 9 1
2 2 11 2
2 3 30 2
end
version 10: _anova10 y alpha beta alpha*beta, noanova
scalar ss1 = e(ss_1)
scalar ss3 = e(ss_3)
version 10: _anova10 y al~ ~eta al~*be~, noanova
display (e(ss_1) == ss1) (e(ss_3) == ss3) " `e(varnames)'"
version 10: _anova10 y alp bet alp|bet, noanova
display "`e(varnames)'"
version 10: _anova10 y ~a beta
version 10: _anova10 y alpha beta zeta
version 10: _anova10 y alpha beta f, category(al~ b~) continuous(~f) noanova
display e(df_1) " " e(df_2) " " e(df_3)
version 10: _anova10 y alpha beta f, category(~a)
* The limits at 90% and, on replay through regress, at 80%.
version 10: _anova10 y alpha beta alpha*beta, regress level(90) noanova
forvalues i = 1/6 {
    display %9.0g ref_ci90[`i', 2] "   " %9.0g ref_ci90[`i', 3]
}
_regress, level(80)
forvalues i = 1/6 {
    display %9.0g ref_ci80[`i', 2] "   " %9.0g ref_ci80[`i', 3]
}
version 10: _anova10 y alpha beta alpha*beta, regress level(101) noanova
* The level() of one display does not stay for the next.
version 10: _anova10, regress noanova
display c(level)
* Dependent variables of _manova10.
generate y2 = y^2
version 10: _manova10 y y~ = alpha
version 10: _manova10 y ~2 = al~, nomanova
display e(N) " `e(depvars)'"
* repeated() of a subject-by-treatment layout.
drop _all
quietly input subject drug y
 1 1 30
 1 2 28
 1 3 16
 2 1 14
 2 2 18
 2 3 10
 3 1 24
 3 2 20
 3 3 18
 4 1 38
 4 2 34
 4 3 20
end
version 10: _anova10 y subject drug, repeated(dr~) noanova
scalar gg = e(gg1)
version 10: _anova10 y subject drug, repeated(drug) noanova
display (e(gg1) == gg) " " e(gg1)
version 10: _anova10 y subject drug, repeated(~u~)
