* _test reads factor-level and time-series coefficient names in an
* equation as coefficients, as their _b[] forms: each pair gives one F.
set obs 30
generate g = mod(_n, 3) + 1
generate x = sin(_n)
generate y = x + g*0.5 + cos(_n*7)
generate t = _n
capture quietly _regress y i.g
display e(N)
_test _b[2.g] = _b[3.g]
display r(F)
_test 2.g = 3.g
display r(F)
_test 2.g-3.g = 0
display r(F)
_test 2*2.g = 3.g + 1
display r(F)
_test 2*_b[2.g] = _b[3.g] + 1
display r(F)
_test 1b.g = 0
capture noisily _test 5.g = 0
capture quietly _regress y i.g##c.x
_test 2.g#c.x = 3.g#c.x
display r(F)
_test _b[2.g#c.x] = _b[3.g#c.x]
display r(F)
char _dta[_TStvar] t
sort t
capture quietly _regress y L.x x
_test L.x = x
display r(F)
_test _b[L.x] = _b[x]
display r(F)
* equation names
matrix b = (1, 2, 3)
matrix V = (1, .5, 0 \ .5, 2, 0 \ 0, 0, 4)
matrix colnames b = a:2.g a:3.g b:x
matrix colnames V = a:2.g a:3.g b:x
matrix rownames V = a:2.g a:3.g b:x
ereturn post b V, clear
_test [a]2.g = [a]3.g
display r(chi2)
_test _b[a:2.g] = _b[a:3.g]
display r(chi2)
capture noisily _test [b]2.g = 0
