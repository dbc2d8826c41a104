* factor_cmd8's errors, zero-variance and collinear variables, and the by
* prefix.
set obs 40
generate double n = _n
generate double f1 = mod(n * 7, 11) - 5
generate double f2 = mod(n * 5, 13) - 6
generate double x1 = f1 + (mod(n * 3, 7) - 3) / 2
generate double x2 = f1 + f2 / 4 + (mod(n * 11, 5) - 2)
generate double x3 = f1 / 2 + (mod(n * 13, 9) - 4) / 2
generate double x4 = f2 + (mod(n * 17, 7) - 3)
generate double x5 = f2 + f1 / 4 + (mod(n * 19, 11) - 5) / 2
generate double x6 = f2 / 2 + (mod(n * 23, 5) - 2)
program define try
  capture noisily `0'
  display "rc " _rc
end
try factor_cmd8 x1
try factor_cmd8 x1 x2, ml
try factor_cmd8 x1-x6, ipf citerate(-2)
try factor_cmd8 x1-x6, factors(7)
try factor_cmd8 x1-x6, protect(2)
try factor_cmd8 x1-x6, pf ml
try factor_cmd8 x1-x6, nosuch
try factor_cmd8 x1-x6 if n > 40
ereturn clear
try factor_cmd8
quietly factor_cmd8 x1-x6, pc
try factor_cmd8, pc
* a constant variable is dropped with a note
generate double c = 3
factor_cmd8 x1 x2 c x3, factors(2)
scalar l1 = r(lambda1)
quietly factor_cmd8 x1 x2 x3, factors(2)
display (r(lambda1) == l1) " " r(N) " " r(k_f)
generate double c2 = 0
try factor_cmd8 c c2
display r(N)
* a refusal before the set-up (the matrices do not fit) leaves r(N) and
* r(k_f) unset
local ms = c(matsize)
set matsize 10
capture factor_cmd8 n f1 f2 x1-x6 c c2, factors(2)
display _rc " " r(N) " " r(k_f)
set matsize `ms'
* a variable that the others determine
generate double s = x1 + x2
try factor_cmd8 x1 x2 s, ml
factor_cmd8 x1 x2 s x4, factors(2)
* by groups
generate double g = n > 20
sort g
try by g: factor_cmd8
by g: factor_cmd8 x1-x3, pc factors(1)
by g: factor_cmd8 x1-x3 if n < 10
display r(N)
