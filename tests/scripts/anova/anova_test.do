* _anovatest after anova results: terms against the residual or an error
* term, the r() and legacy results, the parse errors, and the symbolic
* form of a term hypothesis.
quietly input y a b c
 1 1 1 1
 3 1 1 2
 5 1 2 1
 2 1 2 2
 8 1 3 1
 9 1 3 2
 7 1 3 1
 4 2 1 2
 6 2 1 1
 1 2 1 2
 3 2 2 1
 12 2 3 2
 10 2 3 1
end
quietly _regress y i.a i.b i.a#i.b, AnovaExtras
quietly _reg_to_anova, buildit
_anovatest a
return list
display _result(2) " " _result(3) " " _result(4) " " _result(5) " " _result(6)
* Two terms at once, a term named in another order, and an error term.
_anovatest a b
_anovatest b#a
_anovatest a / a#b
display r(df_r) " " r(rss)
_anovatest i.a#i.b / b
* Variables and terms that are not in the model, and the syntax errors.
_anovatest c
_anovatest a#c
_anovatest / a
_anovatest a /
_anovatest a / b, symbolic
_anovatest a#
_anovatest a, junk
* Abbreviations: unique, ambiguous unless one name is exact.
generate ab = b
generate abc = a
quietly _regress y i.ab i.abc, AnovaExtras
quietly _reg_to_anova, buildit
_anovatest abc
_anovatest ab
quietly _regress y i.abc i.abc#i.ab, AnovaExtras
quietly _reg_to_anova, buildit
_anovatest abc#a
* Variables of the model in a term that is not.
quietly _regress y i.a i.b, AnovaExtras
quietly _reg_to_anova, buildit
_anovatest a#b
* Without a term the coefficient test runs; _test tests coefficients.
quietly _regress y i.a i.b, AnovaExtras
quietly _reg_to_anova, buildit
_anovatest
_test 2.a
* An equation of coefficients is tested as such; the constraint display
* names the columns by the model's design.
_anovatest 2.a = 0
_anovatest _b[2.a] = _b[3.b]
_anovatest 2.a
* A residual with no degrees of freedom: F missing, both rows shown.
quietly _regress y i.a i.b i.a#i.b if inlist(_n, 1, 3, 5, 8, 11, 12), AnovaExtras
quietly _reg_to_anova, buildit
_anovatest a
display r(F)
* Symbolic forms: the additive 2 x 2 model, then the interaction model and
* the basis without a term.
quietly _regress y i.a i.c, AnovaExtras
quietly _reg_to_anova, buildit
_anovatest a, symbolic
quietly _regress y i.a i.b i.a#i.b, AnovaExtras
quietly _reg_to_anova, buildit
_anovatest b, symbolic
_anovatest, symbolic
* A label longer than 13 columns puts the expression on the next line.
generate double long_name_x = mod(_n, 5) + 1
generate double long_name_z = mod(_n, 3) / 2
quietly _regress y i.a c.long_name_x#c.long_name_z, AnovaExtras
quietly _reg_to_anova, buildit
_anovatest a, symbolic
* Eight two-way interactions wrap their label over four lines.
forvalues i = 1/9 {
  generate long_name_`i' = mod(_n + `i', 2) + 1
}
local t
local m
forvalues i = 1/8 {
  local j = `i' + 1
  local m `m' i.long_name_`i'#i.long_name_`j'
  local t `t' long_name_`i'#long_name_`j'
}
quietly _regress y `m', AnovaExtras
quietly _reg_to_anova, buildit
_anovatest `t'
* Before version 6 error() names the error term (its F is that of the
* "/" form under the current version) and a "/" only ends the term list.
quietly _regress y i.a i.b i.a#i.b, AnovaExtras
quietly _reg_to_anova, buildit
version 5: _anovatest a, error(a#b)
display r(F) " " r(df_r)
version 5: _anovatest a, e(b#a)
version 5: _anovatest a / a#b
version 5: _anovatest a, error(a#b) symbolic
version 5: _anovatest, error(a#b)
