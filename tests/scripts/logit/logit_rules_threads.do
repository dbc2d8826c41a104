* The perfect-predictor scan and the list of sample observations on several
* threads: the same rules, notes and estimates as on one.
drop _all
set obs 3000
generate double x1 = mod(_n * 37, 101) / 10
generate double x2 = mod(_n * 7, 11)
generate byte y = (mod(_n * 13, 17) + x1 - x2 > 9)
* d = 1 only among failures; f above 2 only among successes, f == 2 in both
generate byte d = (mod(_n, 97) == 0 & y == 0)
generate double f = cond(y == 1, 2 + mod(_n, 3), 1 + mod(_n, 2))
set debug on
set vx MIN_MARK 1
program define fit
  args procs
  quietly set processors `=min(`procs', c(processors_max))'
  _logit y x1 x2 d f if _n > 5, nolog
  matrix b`procs' = e(b)
  matrix r`procs' = e(rules)
  scalar N`procs' = e(N)
end
fit 1
fit 4
display (mreldif(r1, r4) == 0) (N1 == N4) (mreldif(b1, b4) < 1e-12)
* A separating regressor is found on every thread count.
generate byte sep = x1 > 5
quietly set processors `=min(4, c(processors_max))'
capture noisily _logit sep x1
display _rc
quietly set processors 1
capture noisily _logit sep x1
display _rc
* Without if or in the whole range is the sample until the rule for d sets
* its observations aside: the observation count, the model test and the
* regressors' means follow the rule on every thread count.
program define fitall
  args procs
  quietly set processors `=min(`procs', c(processors_max))'
  quietly _logit y x1 x2 d f
  scalar A`procs' = e(N)
  scalar L`procs' = e(ll_0)
  matrix bb`procs' = e(b)
  matrix mm`procs' = e(mns)
end
fitall 1
fitall 4
display A1 " " A4 " " (reldif(L1, L4) < 1e-12) (mreldif(bb1, bb4) < 1e-12) (mreldif(mm1, mm4) < 1e-12)
quietly set processors 1
