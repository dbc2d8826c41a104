* The first look for perfect predictors reads what the marking of the
* sample gathered on its threads: the notes, the rules, the estimates and
* the sample are the same on one processor and on four, with gaps in the
* sample, an if and an in range, covariates of several storage types, a
* predictor of failure, a predictor of success and one "except for" rule.
drop _all
set obs 4000
generate double x1 = mod(_n * 37, 101) / 10
generate float x2 = mod(_n * 7, 11) / 4
generate byte y = (mod(_n * 13, 17) + x1 - 4 * x2 > 6)
* d = 1 only among failures, s = 1 only among successes, f above 2 only
* among successes and at 2 in both
generate byte d = (mod(_n, 97) == 0 & y == 0)
generate int s = (mod(_n, 89) == 0 & y == 1)
generate double f = cond(y == 1, 2 + mod(_n, 3), 1 + mod(_n, 2))
replace x1 = . if mod(_n, 101) == 3
replace x2 = . if mod(_n, 211) == 5
set debug on
set vx MIN_MARK 1
set vx MIN_SETFA 1
program define fit
  args procs
  quietly set processors `=min(`procs', c(processors_max))'
  _logit y x1 x2 d s f if _n > 7 in 3/3990, nolog
  matrix b`procs' = e(b)
  matrix r`procs' = e(rules)
  scalar N`procs' = e(N)
  matrix list e(rules), format(%21x)
end
fit 1
fit 4
display (mreldif(r1, r4) == 0) (N1 == N4) (mreldif(b1, b4) < 1e-12)
* The same over the whole range, where the marking finds every
* observation of it in the sample but for the gaps.
program define fitall
  args procs
  quietly set processors `=min(`procs', c(processors_max))'
  _probit y x1 x2 d s f, nolog
  matrix bb`procs' = e(b)
  matrix rr`procs' = e(rules)
  scalar A`procs' = e(N)
end
fitall 1
fitall 4
display (mreldif(rr1, rr4) == 0) (A1 == A4) (mreldif(bb1, bb4) < 1e-12)
* Covariates that are doubles side by side in the records, four read at a
* time: a predictor of failure among them, and one whose failures lie at
* or below 2 as floats (2 + 1e-12 among them) and whose successes at or
* above it.
generate double a1 = mod(_n * 29, 53) / 7
generate double a2 = mod(_n * 11, 23) / 3
generate double a3 = (mod(_n, 83) == 0 & y == 0)
generate double a4 = cond(y == 1, 2 + mod(_n, 4), 2 - mod(_n, 3) + 1e-12 * (mod(_n, 5) == 0))
generate double a5 = mod(_n * 3, 19) / 5
* The estimates are shown to the bit on one processor; on more (four, or as
* many as the machine has) they are those of one processor up to the
* rounding of sums split among the threads.
foreach p in 1 4 {
  quietly set processors `=min(`p', c(processors_max))'
  _logit y a1 a2 a3 a4 a5 if _n > 2, nolog
  matrix list e(rules), format(%21x)
  if `p' == 1 {
    matrix list e(b), format(%21x)
    matrix ab1 = e(b)
  }
  else {
    matrix ab`p' = e(b)
    display mreldif(ab`p', ab1) < 1e-12
  }
}
* A regressor that separates the outcomes, an outcome that does not vary
* and an empty sample stop the fit with their messages on every count.
generate byte sep = x1 > 5 if x1 < .
generate byte one = 1
foreach p in 1 4 {
  quietly set processors `=min(`p', c(processors_max))'
  capture noisily _logit sep x1 x2
  display _rc
  capture noisily _logit one x1 x2
  display _rc
  capture noisily _logit y x1 x2 if x1 > 100
  display _rc
}
quietly set processors 1
