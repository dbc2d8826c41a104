* _qreg with its three parallel loops at every observation count: the same
* coefficients and iteration path for 1, 2 and 8 processors, the objective
* equal to rounding, and two runs at one count identical to the last bit.
set debug on
set vx MIN_QUANT1b 1
set obs 300
generate double x1 = sin(_n * 1.3) * 4 + mod(_n, 7)
generate double x2 = cos(_n * 0.7) * 3
generate double x3 = mod(_n * 11, 17) / 5
generate double y = 1 + x1 - 0.5 * x2 + 0.25 * x3 + (sqrt(_n * 5) - floor(sqrt(_n * 5)) - 0.5) * 6
program define fit
  args tag
  quietly _qreg y x1 x2 x3, quantile(.4)
  matrix b`tag' = e(b)
  scalar adev`tag' = r(sum_adev)
  scalar ic`tag' = r(ic)
  global basis`tag' "`r(basis)'"
end
quietly set processors 1
fit 1
quietly set processors `=min(2, c(processors_max))'
fit 2
quietly set processors `=min(8, c(processors_max))'
fit 8
display mreldif(b1, b2) == 0 " " mreldif(b1, b8) == 0
display ic1 == ic2 & ic1 == ic8 " " ("$basis1" == "$basis2" & "$basis1" == "$basis8")
display reldif(adev1, adev2) < 1e-13 " " reldif(adev1, adev8) < 1e-13
* Two runs at 4 processors: the same log and the same r().
quietly set processors `=min(4, c(processors_max))'
_qreg y x1 x2 x3, quantile(.4)
scalar adev4 = r(sum_adev)
matrix b4 = e(b)
_qreg y x1 x2 x3, quantile(.4)
matrix b5 = e(b)
display r(sum_adev) == adev4 " " mreldif(b4, b5) == 0
quietly set processors 1
