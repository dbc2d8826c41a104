* _huber: group() sums over runs of equal values, a dropped column, the
* redisplay, eform() and depname(), and the
* failures (301, 950, 2000, 908, option errors) with the results unchanged.
set obs 12
generate double n = _n
generate double x1 = mod(n * 7, 11) + n / 8
generate double x2 = mod(n * 5, 13) / 4
generate double x3 = 2 * x1
generate double y = 2 + 0.5 * x1 - 0.25 * x2 + (sqrt(n * 3) - floor(sqrt(n * 3)) - 0.5) * 4
generate double s = mod(n * 3, 5) - 2
generate double h = 1 + n / 10
generate g = floor((n - 1) / 3)
generate one = 1
* Without results of a linear fit.
_huber s h
quietly _regress y x1 x2
* A redisplay after a plain fit.
_huber
_huber s h
matrix V0 = e(V)
ereturn list
_huber, level(90)
* B and M by hand: B = sum h x x', M = sum s^2 x x'.
matrix accum B = x1 x2 [iweight = h]
generate double s2 = s * s
matrix accum M = x1 x2 [iweight = s2]
matrix Vh = inv(B) * M * inv(B)
display mreldif(V0, Vh) < 1e-12
* Groups of three: M is the sum of the groups' outer products.
quietly _regress y x1 x2
_huber s h, group(g)
matrix VG = e(V)
generate double u1 = .
generate double u2 = .
generate double u0 = .
forvalues k = 0/3 {
  quietly summarize s if g == `k', meanonly
  quietly replace u0 = r(sum) if g == `k' & mod(n, 3) == 1
  generate double sx1 = s * x1
  generate double sx2 = s * x2
  quietly summarize sx1 if g == `k', meanonly
  quietly replace u1 = r(sum) if g == `k' & mod(n, 3) == 1
  quietly summarize sx2 if g == `k', meanonly
  quietly replace u2 = r(sum) if g == `k' & mod(n, 3) == 1
  drop sx1 sx2
}
matrix accum MG = u1 u2 u0 if u0 < ., noconstant
matrix VGh = inv(B) * MG * inv(B)
display mreldif(VG, VGh) < 1e-12
* A missing group value inside a group splits it in two.
replace g = . in 5
quietly _regress y x1 x2
quietly _huber s h, group(g)
matrix VS = e(V)
display mreldif(VS, VG) > 1e-6
replace g = floor((n - 1) / 3)
* A column dropped by the fit has x = 0: its row and column stay 0 and the
* others are those of the fit without it.
quietly _regress y x1 x2 x3
_huber s h
matrix VD = e(V)
matrix list VD
quietly _regress y x2 x3
quietly _huber s h
matrix V3 = e(V)
matrix VK = VD[2..4, 2..4]
display mreldif(VK, V3) < 1e-12
* eform() heads the column; depname() renames the dependent variable.
quietly _regress y x1 x2
generate double z = y
_huber s h, eform(ratio) depname(z)
display "`e(depvar)'"
_huber, eform(ratio)
* Failures.
quietly _regress y x1 x2
_huber s h, eform(abcdefghij)
_huber, depname(z)
_huber s
_huber s h one
_huber s h, group(nosuch)
_huber s h, bogus
_huber s h, depname(nosuch)
_huber s h if n > 100
matrix list e(V)
* More coefficients than matsize.
quietly _regress y x1 x2 x3 n s h g u1 u2 z
matrix Vb = e(V)
quietly set matsize 10
_huber s h
quietly set matsize 400
matrix Va = e(V)
display mreldif(Va, Vb)
ereturn clear
_huber s h
_huber
