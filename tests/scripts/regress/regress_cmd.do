* _regress: the ANOVA table, the title blocks, notes, options, errors and
* the coefficient-table line it hands to _ereturn_display (here a program
* that shows the line it was given).
program define _ereturn_display
  display `"table line: _ereturn_display`0'"'
end
capture noisily _regress
set obs 5
generate double x = _n
generate double y = cond(_n == 1, 2, cond(_n == 3 | _n == 5, 5, 4))
generate double x2 = 2 * x
generate double one = 1
_regress y x
display e(N) " " e(df_m) " " e(df_r) " " e(F) " " e(r2) " " e(rmse)
display _result(1) " " _result(2) " " _result(3) " " _result(4) " " _result(9)
_test x
* Replay.
_regress
_regress, noheader level(90) eform(Odds) plus
_regress, notable vsquish nobaselevels allbaselevels noemptycells noomitted nolstretch
_regress, noheader coeflegend noci nopvalues cformat(%9.3f) sformat(%8.2f) pformat(%5.3f) nofvlabel fvwrapon(width) fvwrap(3)
_regress, noheader beta
* The title block of robust and absorbed fits.
_regress y x, robust notable
_regress y x, hc2 notable
display e(vcetype)
generate g = _n > 2
_regress y x, absorb(g) notable
replace g = mod(_n, 3)
_regress y x, absorb(g) cluster(g) notable
* A leverage of one (d picks out one observation): its HC3 score is 0 and
* the variance is zero, as it is for HC2.
generate double d = _n == 1
_regress y x d, hc3 notable score(sc3)
matrix V = e(V)
display sc3[1] " " el(V, 1, 1) " " el(V, 3, 3) " " e(vcetype)
drop sc3
_regress y x d, hc2 notable
matrix V = e(V)
display el(V, 1, 1) " " el(V, 2, 2)
drop d
* A collinear regressor is noted and omitted; not under version 10.
_regress y x x2, notable
version 10: _regress y x x2, notable
_regress y x one, hascons notable
display e(df_m) " " _b[one]
_regress y x, hascons notable
* Fit options.
_regress y x, mse1 notable
matrix V = e(V)
display e(df_r) " " e(rmse) " " el(V, 1, 1)
_regress y x, noconstant notable
display e(mss) + e(rss) " " e(df_m)
_regress y x, noconstant tsscons notable
display e(mss) + e(rss) " " e(df_m)
_regress y x, dof(5.7) notable
display e(df_r)
_regress y x, means notable
* Errors.
capture noisily _regress y x, dof(0)
capture noisily _regress y x, dof(0.5)
capture noisily _regress y x, dof(2147483647)
capture noisily _regress y x, cluster(g) hc2
capture noisily _regress y x, coeflegend selegend
capture noisily _regress y x, absorb(g) noconstant
capture noisily _regress y x, absorb(g) hascons
capture noisily _regress y x, absorb(g) hc2
capture noisily _regress y x, absorb(g) hc3
capture noisily _regress y x, absorb(g) beta
capture noisily _regress y x, absorb(g) cluster(x)
capture noisily _regress y x, cluster(g) beta
capture noisily _regress y x if x > 10
sort g
capture noisily by g: _regress y x
capture noisily _regress, mse1
capture noisily _regress y, noconstant
capture noisily _regress y x / x2
capture noisily _regress y i.g|x
capture noisily _regress y x (x2), absorb(g)
capture noisily _regress y x (i.g)
capture noisily _regress y x x2 (x), checkorder
_regress y x (x2), nocheckorder notable
_regress y x, notable
_regress, noheader cformat(%9.3f) eform(x)
* A label of several words (single blanks between them), at most 11
* characters in all.
_regress, noheader eform(Odds Ratio)
_regress, noheader eform("exp  b")
capture noisily _regress, noheader eform(Odds Ratios b)
display _rc
* Replaying after other results.
ereturn clear
capture noisily _regress
