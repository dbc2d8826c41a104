* _predict after _manova: the design row from the model's terms (an
* unseen level gives a missing value), xb, residuals, stdp and stddp by
* equation against R's lm (tests/ref/predict_models_ref.py), the same
* results on several threads, a new variable named like a model variable;
* and after the current anova, the cell means of a saturated fit.
quietly run predict_models.values
quietly input g h x y1 y2
1 1 0.5 2.0 5.0
1 1 1.5 3.0 4.5
1 2 2.0 2.5 6.0
1 2 0.0 4.0 5.5
2 1 1.0 6.0 5.0
2 1 2.5 7.5 6.5
2 2 0.5 6.5 4.5
2 2 1.5 7.0 5.5
3 1 2.0 9.0 7.0
3 1 3.5 10.5 6.0
3 1 1.0 11.0 8.5
3 2 0.5 9.5 7.5
3 2 2.5 8.0 6.0
1 1 . 3.0 3.0
3 3 1.0 1.0 1.0
end
quietly _manova y1 y2 = i.g i.h i.g#i.h c.x if h < 3
_predict double p1
_predict double p2, equation(y2)
_predict double r2, residuals equation(#2)
_predict double s1, stdp
_predict double s2, stdp equation(#2)
_predict double d12, stddp equation(#1,#2)
_predict double d22, stddp equation(y2,y2)
scalar worst = 0
local k = 0
foreach v in p1 p2 r2 s1 s2 d12 {
    local ++k
    forvalues i = 1/13 {
        scalar worst = max(worst, reldif(`v'[`i'], ref_pm[`k', `i']))
    }
}
display (worst < 1e-10) " " (d22[1] == 0) " " p1[14] " " p1[15] " " d22[15]
* The equation of the residuals is that of the dependent variable.
_predict double r1, residuals
display (reldif(r1[3], y1[3] - ref_pm[1, 3]) < 1e-10)
* Several threads give the same values and the same missing count.
quietly set processors `=min(4, c(processors_max))'
quietly set debug on
set vx MIN_PREDICT 1
foreach v in p1 p2 r2 s1 s2 d12 {
    local o
    if "`v'" == "p2" local o equation(#2)
    if "`v'" == "r2" local o residuals equation(#2)
    if "`v'" == "s1" local o stdp
    if "`v'" == "s2" local o stdp equation(#2)
    if "`v'" == "d12" local o stddp equation(#1,#2)
    _predict double t_`v' if _n != 4, `o'
    quietly count if t_`v' != `v' & _n != 4
    display "`v' " r(N) " " (t_`v'[4] == .)
}
set vx MIN_PREDICT
quietly set debug off
quietly set processors 1
* A new variable named like a model variable.
_rename x xx
_predict double x
_rename xx x
* A prediction is a number: a string type is refused and no variable is
* left behind.
_predict str5 q1
_predict strL q1, residuals
capture confirm variable q1
display _rc
* The statistics MANOVA has not.
_predict double h1, hat
* The current anova: the cell means of the saturated two-way fit.
quietly _regress y1 i.g i.h i.g#i.h if h < 3, AnovaExtras
quietly _reg_to_anova, buildit
_predict double m
display m[1] " " m[3] " " m[13]
