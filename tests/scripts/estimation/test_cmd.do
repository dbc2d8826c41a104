* _test: the hypothesis forms, accumulated rows, dropped constraints, the
* F and chi-squared reports and the refusals.
capture noisily _test x
set obs 3
matrix b = (1, 2)
matrix colnames b = x _cons
ereturn post b
capture noisily _test x
matrix b = (1, 2)
matrix colnames b = x _cons
matrix V = (4, 1 \ 1, 9)
matrix colnames V = x _cons
matrix rownames V = x _cons
ereturn post b V, dof(10)
capture noisily _test
_test x
return list
_test x = 1
_test x = _cons
_test 2*x + 3 = 5
_test -x = 0
_test (x + _cons)/2 = 1
_test 3*(x + _cons) = 0
capture noisily _test x*_cons = 0
capture noisily _test x/_cons = 0
capture noisily _test x/0 = 1
capture noisily _test nope = 0
capture noisily _test nope
_test x, accumulate
_test
_test x x
return list
_test x, notest
return list
capture noisily _test x, bogus
capture noisily _test x, matvlc(1bad)
* two equations, no residual degrees of freedom: chi-squared
matrix b = (1, 2, 3, 4)
matrix colnames b = eq1:x eq1:_cons eq2:x eq2:_cons
matrix V = (4,1,0,0 \ 1,9,0,0 \ 0,0,2,1 \ 0,0,1,3)
matrix colnames V = eq1:x eq1:_cons eq2:x eq2:_cons
matrix rownames V = eq1:x eq1:_cons eq2:x eq2:_cons
ereturn post b V, clear
_test x
return list
_test [eq1]x
_test [eq2]
_test [eq1=eq2]
_test [eq1=eq2], constant
_test [eq1=eq2]: x
_test [eq1]x = [eq2]x
_test _b[eq1:x] = 2*_b[eq2:x]
capture noisily _test [eq3]x
capture noisily _test [eq1
_test x, matvlc(vv)
version 10: matrix list vv
