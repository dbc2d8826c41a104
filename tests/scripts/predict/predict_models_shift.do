* The standard errors after _manova and _manova10, and the leverage
* statistics after _anova10, do not move when a covariate moves: x shifted
* by 0, 1e4 and 1e7 (the data are multiples of 1/64, so that every shifted
* value is exact), against R's lm at no shift
* (tests/ref/predict_models_shift_ref.py). Each line is one fit and shift
* with a flag per statistic (after MANOVA stdp of equation 1, of equation
* 2, stddp between them; after _anova10 hat, stdp, stdf, stdr, rstandard,
* rstudent, cooksd): every observation within 1e-9 of the reference. The
* last flag is 1 when the parallel loop (four processors, its threshold
* lowered) gives the values of the serial one.
quietly run predict_models_shift.values
quietly input g x y1 y2
1 0.5 2.0 5.0
1 1.5 3.0 4.5
1 2.0 2.5 6.0
1 0.0 4.0 5.5
2 1.0 6.0 5.0
2 2.5 7.5 6.5
2 0.5 6.5 4.5
2 1.5 7.0 5.5
3 2.0 9.0 7.0
3 3.5 10.5 6.0
3 1.0 11.0 8.5
3 0.5 9.5 7.5
3 2.5 8.0 6.0
1 3.0 3.25 4.75
2 0.25 5.5 6.25
end
recast double x
program define secheck
  args fit shift
  quietly replace x = x + `shift'
  if "`fit'" == "manova" quietly _manova y1 y2 = i.g c.x
  else if "`fit'" == "manova10" version 10: quietly _manova10 y1 y2 = g x, continuous(x)
  else version 10: quietly _anova10 y1 g x, continuous(x)
  local line "`fit' `shift'"
  local list `""stdp" "stdp equation(#2)" "stddp equation(#1,#2)""'
  local rows 1 2 3
  if "`fit'" == "anova10" {
    local list hat stdp stdf stdr rstandard rstudent cooksd
    local rows 4 1 5 6 7 8 9
  }
  local k = 0
  foreach o of local list {
    local ++k
    local r : word `k' of `rows'
    quietly _predict double s, `o'
    quietly generate double d = reldif(s, el(ref_msh, `r', _n))
    quietly summarize d
    local line "`line' `=r(N) == _N & r(max) < 1e-9'"
    quietly set processors `=min(4, c(processors_max))'
    quietly set debug on
    quietly set vx MIN_PREDICT 1
    quietly _predict double t, `o'
    quietly set vx MIN_PREDICT
    quietly set debug off
    quietly set processors 1
    quietly count if t != s
    local same = "`same'" != "0" & r(N) == 0
    drop s d t
  }
  display "`line' `same'"
  quietly replace x = x - `shift'
end
foreach fit in manova manova10 anova10 {
  foreach shift in 0 1e4 1e7 {
    secheck `fit' `shift'
  }
}
