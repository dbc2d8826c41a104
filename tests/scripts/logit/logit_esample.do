* e(sample) of a first fit on a dataset, where the marking writes the new
* sample variable whole: outside an in range, at gaps, under an if or a
* weight, on several threads, and after a fit that ends before its
* marking.
program define build
  drop _all
  quietly set obs 3000
  generate double x1 = mod(_n * 37, 101) / 10
  generate double x2 = mod(_n * 7, 11)
  generate byte y = (mod(_n * 13, 17) + x1 - x2 > 9)
  quietly replace x1 = . if mod(_n, 89) == 4
  generate byte w = 1 + mod(_n, 4)
end
program define tally
  quietly count if e(sample)
  local n = r(N)
  quietly count if e(sample) & _n > 2900
  display "`n' " r(N) " " e(N)
end
set debug on
set vx MIN_SETFA 1
foreach p in 1 4 {
  quietly set processors `=min(`p', c(processors_max))'
  build
  quietly _logit y x1 x2 in 11/2950
  tally
  build
  quietly _probit y x1 x2 if mod(_n, 3) != 0
  tally
  build
  quietly _logit y x1 x2 [fweight = w]
  tally
  build
  capture _logit y x1 x2, nosuchoption
  display _rc
  quietly count if e(sample)
  display r(N)
  quietly _logit y x1 x2
  tally
  build
  quietly _ologit x2 x1 in 1/2999
  tally
}
quietly set processors 1
