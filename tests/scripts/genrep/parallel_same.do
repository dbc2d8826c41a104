* generate and replace give the same cells with one and eight processors.
set obs 20000
generate double x = sin(_n) * 1000 + _n / 7
generate byte g = _n - 5 * int(_n / 5)
quietly set processors 1
generate double a1 = x * 2 + g / 3
generate float f1 = x / 3 if g != 2 & x > -500
generate long l1 = x * 11 in 100/19000
generate double r1 = x
replace r1 = r1 + 1 if g > 1
generate float q1 = x
replace q1 = q1 / 7
quietly set processors `=min(8, c(processors_max))'
generate double a8 = x * 2 + g / 3
generate float f8 = x / 3 if g != 2 & x > -500
generate long l8 = x * 11 in 100/19000
generate double r8 = x
replace r8 = r8 + 1 if g > 1
generate float q8 = x
replace q8 = q8 / 7
quietly set processors 1
generate long diff = sum((a1 != a8) + (f1 != f8) + (l1 != l8) + (r1 != r8) + (q1 != q8))
display diff[_N]
generate double chk = sum(a8 + f8 + l8 + r8 + q8)
display %20.6f chk[_N]
