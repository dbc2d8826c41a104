* Predictions, coefficient references and the constraint display after
* _manova10: xb, residuals, stdp and stddp by equation agree with those
* after _manova of the same design (whose values tests/scripts/predict
* checks against R); stddp of an equation with itself is 0; a level
* combination the fit never saw gives missing; processors 1 and 4 give
* the same bits. Each check line shows 1 when the values agree.
quietly input double(a b y1 y2)
1 1 3.1 2.0
1 1 4.0 2.4
1 2 5.2 3.9
1 2 6.1 3.1
1 3 7.4 5.0
1 3 6.6 4.1
2 1 4.4 6.1
2 1 5.9 5.2
2 2 8.1 4.4
2 2 7.0 5.6
2 3 9.9 7.7
end
quietly _manova y1 y2 = i.a i.b
quietly _predict double c1
quietly _predict double c2, equation(#2) residuals
quietly _predict double c3, stdp equation(#2)
quietly _predict double c4, stddp equation(#1, #2)
version 10
quietly _manova10 y1 y2 = a b
_predict double v1
_predict double v2, equation(#2) residuals
_predict double v3, stdp equation(#2)
_predict double v4, stddp equation(#1, #2)
_predict double v5, stddp equation(#2, #2)
foreach i in 1 2 3 4 {
    quietly generate double d`i' = reldif(c`i', v`i')
    quietly summarize d`i'
    display "`i' " r(max) < 1e-12
}
quietly summarize v5
display r(min) == 0 & r(max) == 0
* The coefficients by name: the constant first, the last levels dropped.
display _b[a[1]] " " [y2]_b[b[2]] " " [y2]_b[_cons] " " [y2]_se[a[1]] > 0
_test [y2]_b[a[1]] = 0
* A level the fit never saw: missing.
quietly replace b = 4 in 11
_predict double v6
display missing(v6[11]) & !missing(v6[10])
capture noisily _predict double a
display _rc
quietly set processors 1
quietly _predict double w1, stdp equation(#2)
quietly set processors `=min(4, c(processors_max))'
quietly _predict double w2, stdp equation(#2)
count if w1 != w2
