* summarize and summarize, detail against numpy and scipy
* (tests/ref/summarize_ref.py): percentiles, means, variances, skewness and
* kurtosis of integers with ties and of continuous values, unweighted and
* with frequency, analytic and importance weights. Each line shows 1 when
* the result agrees with the reference.
quietly run summarize_ref.values
program define same
  args stat ref tol
  display "`stat' " (reldif(r(`stat'), scalar(`ref')) <= `tol')
end
program define check
  args prefix tol
  foreach p in 1 5 10 25 50 75 90 95 99 {
    same p`p' `prefix'_p`p' `tol'
  }
  same mean `prefix'_mean 1e-14
  same Var `prefix'_Var 1e-13
  same skewness `prefix'_skew 1e-13
  same kurtosis `prefix'_kurt 1e-13
end
* ties: the percentiles are exact
quietly summarize t, detail
check t 0
quietly summarize c, detail
check c 1e-15
* frequency weights are the data expanded by them
quietly summarize c [fw=fw], detail
check f 1e-15
quietly summarize t [fw=fw], detail
check ft 0
quietly summarize c [fw=fw]
same mean f_mean 1e-14
same Var f_Var 1e-13
* analytic and importance weights
quietly summarize c [aw=aw]
same mean a_mean 1e-14
same Var a_Var 1e-13
same sum_w a_W 1e-15
quietly summarize c [aw=aw], detail
same mean a_mean 1e-14
same Var a_Var 1e-13
same skewness a_skew 1e-13
same kurtosis a_kurt 1e-13
quietly summarize c [iw=aw]
same mean a_mean 1e-14
same Var i_Var 1e-13
* far from zero: the continuous values shifted by 1e7, with every weight
* kind; the variances do not move
generate double cs = c + 1e7
foreach c in "s" "sf [fw=fw]" "sa [aw=aw]" "si [iw=aw]" {
  gettoken prefix wt : c
  quietly summarize cs `wt'
  same Var `prefix'_Var 1e-13
  if "`prefix'" != "si" {
    same mean `prefix'_mean 1e-15
    quietly summarize cs `wt', detail
    same Var `prefix'_Var 1e-13
    same mean `prefix'_mean 1e-15
  }
}
