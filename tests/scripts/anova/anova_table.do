* The ANOVA table of _reg_to_anova: posting and replay, the SS types, error
* terms, dropped terms, models without a constant or without terms, and
* the command's refusals.
quietly input y a b c x
 1 1 1 1 2.5
 3 1 1 2 1.0
 5 1 2 1 3.5
 2 1 2 2 0.5
 8 1 3 1 4.0
 9 1 3 2 2.0
 7 1 3 1 6.5
 4 2 1 2 1.5
 6 2 1 1 3.0
 1 2 1 2 2.5
 3 2 2 1 5.0
 12 2 3 2 7.5
 10 2 3 1 1.0
end
* Replay and build refusals before any regression.
_reg_to_anova
_reg_to_anova, buildit
* A model of one continuous variable.
quietly _regress y x
_reg_to_anova, buildit
* The base levels' columns enter the cross products of an anova fit, but
* the coefficients, their variance and the log stay those of the plain
* regression.
_regress y i.a i.b i.a#i.b, notable
matrix b0 = e(b)
matrix V0 = e(V)
_regress y i.a i.b i.a#i.b, AnovaExtras notable
matrix b1 = e(b)
matrix V1 = e(V)
display (mreldif(b0, b1) == 0) (mreldif(V0, V1) == 0)
_reg_to_anova, buildit
display e(cmd) " " e(depvar)
* Only the storage of "VCE" changes: predictions and their standard errors
* are those of the regression.
quietly _regress y i.a i.b i.a#i.b, AnovaExtras
quietly _predict double p0
quietly _predict double s0, stdp
quietly _reg_to_anova, buildit
quietly _predict double p1
quietly _predict double s1, stdp
display reldif(p0[5], p1[5]) " " reldif(s0[5], s1[5]) " " e(cmd)
drop p0 p1 s0 s1
* _regress replays anova results as their regression; beta is refused.
_regress
_regress, beta
* A sequential replay shows other numbers and leaves e() as posted.
_reg_to_anova, sequential
display e(sstype) " " e(ss_1)
_reg_to_anova
* buildit sequential posts sequential sums of squares; both words give
* partial ones.
quietly _regress y i.a i.b i.a#i.b, AnovaExtras
quietly _reg_to_anova, buildit sequential
display e(sstype) " " e(ss_1)
quietly _regress y i.a i.b i.a#i.b, AnovaExtras
quietly _reg_to_anova, buildit sequential partial
display e(sstype)
* Error terms: a / b|a, a / b / c and a trailing "/".
quietly _regress y i.a / i.b|i.a, AnovaExtras
_reg_to_anova, buildit
display "`e(errorterm_1)'" " " "`e(errorterm_2)'" " " (e(F_2) == .)
quietly _regress y i.a / i.b / i.c, AnovaExtras
_reg_to_anova, buildit
display "`e(errorterm_1)'" " " "`e(errorterm_2)'" " " "`e(errorterm_3)'"
quietly _regress y i.a / i.b /, AnovaExtras
_reg_to_anova, buildit
display "`e(errorterm_1)'" " " e(F_2)
* A term whose columns the fit dropped: df 0, SS 0, no mean square.
generate a2 = a
quietly _regress y i.a i.a2 i.b, AnovaExtras
_reg_to_anova, buildit
display e(df_2) " " e(ss_2) " " e(F_2)
* A saturated model: no residual degrees of freedom, F missing.
quietly _regress y i.a i.b i.a#i.b if inlist(_n, 1, 3, 5, 8, 11, 12), AnovaExtras
_reg_to_anova, buildit
* A continuous covariate and an interaction with it.
quietly _regress y i.a c.x i.a#c.x, AnovaExtras
_reg_to_anova, buildit
* noconstant; only the constant.
quietly _regress y i.a i.b, AnovaExtras noconstant
_reg_to_anova, buildit noconstant
display e(cmd) " " e(df_1)
quietly _regress y, AnovaExtras
_reg_to_anova, buildit
display "`e(cmd)' [`e(varnames)'] [`e(term_1)']"
* An unknown option; repeated(b) where a level of a, the between-subjects
* term, holds a level of b twice.
quietly _regress y i.a i.b, AnovaExtras
_reg_to_anova, buildit junk
quietly _regress y i.a i.b, AnovaExtras
_reg_to_anova, buildit repeated(b)
* The dependent variable must still be a variable, and so must every model
* variable; a failure leaves e() cleared.
generate bb = b
quietly _regress y i.a i.bb, AnovaExtras
drop bb
_reg_to_anova, buildit
display "[`e(cmd)']"
generate yy = y
quietly _regress yy i.a i.b, AnovaExtras
drop yy
_reg_to_anova, buildit
display "[`e(cmd)']"
* A regression with time-series operators makes no anova model: its terms
* are named by their variables, so x and L.x would be one term twice.
generate t = _n
tsset t
quietly _regress y c.x L.x, AnovaExtras
_reg_to_anova, buildit
quietly _regress y i.a iL.b, AnovaExtras
_reg_to_anova, buildit
quietly _regress y i.a i.a#cL.x, AnovaExtras
_reg_to_anova, buildit
