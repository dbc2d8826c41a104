* _GetRho up to its rho search: the messages and codes, the rule it needs,
* and b() kept when it stops.
set obs 30
generate byte id = ceil(_n/5)
generate double x = mod(_n*7, 5)/4 - .5
generate byte y = mod(_n*3, 4) < 2
generate byte one = 1
matrix b = (.5, .1, -.2)
capture noisily _GetRho y x, b(b) rho(r) ivar(id) logit
display _rc
capture noisily _GetRho y x, w(one) rho(r) ivar(id) logit
display _rc
capture noisily _GetRho y x, w(one) b(b) ivar(id) logit
display _rc
capture noisily _GetRho y x, w(one) b(b) rho(r) logit
display _rc
capture noisily _GetRho y x, w(one) b(b) rho(r) ivar(id x) logit
display _rc
matrix b2 = (.5, .1, -.2 \ 1, 2, 3)
capture noisily _GetRho y x, w(one) b(b2) rho(r) ivar(id) logit
display _rc
capture noisily _GetRho y x, w(one) b(b) rho(r) ivar(id) logit probit
display _rc
capture noisily _GetRho y x, w(one) b(b) rho(r) ivar(id)
display _rc
capture noisily _GetRho y x, w(one) b(b) rho(r) ivar(id) logit bogus
display _rc
capture noisily _GetRho y x, w(one) b(b) rho(r) ivar(id) logit quad(2.5)
display _rc
capture noisily _GetRho y x if x > 0, w(one) b(b) rho(r) ivar(id) logit
display _rc
capture noisily _GetRho, w(one) b(b) rho(r) ivar(id) logit
display _rc
matrix bs = (.5, .1)
capture noisily _GetRho y x, w(one) b(bs) rho(r) ivar(id) logit
display _rc
capture noisily _GetRho y x, w(one) b(b) rho(r) ivar(id) logit quad(31)
display _rc
* The search: one line per grid point; rho() gets ln(r/(1-r)) of the point
* before the likelihood stopped rising, and b() that value last with the
* default names. A search that fails (no quadrature points: every panel's
* sum is 0) leaves b() and its names as they were.
matrix colnames b = x _cons lnsig2u
capture noisily _GetRho y x, w(one) b(b) rho(r) ivar(id) poisson quad(0)
display _rc
matrix list b
_GetRho y x, w(one) b(b) rho(r) ivar(id) poisson quad(30)
display %21x scalar(r) " " %21x ln(.4/(1 - .4))
matrix list b
_GetRho y x, w(one) b(b) rho(r) ivar(id) probit nolog
display scalar(r)
display c(k)

* A b() whose name is the one the new vector is built under keeps its
* values and gets the new last element like any other name.
matrix __xtre_b_new = (.5, .1, -.2)
_GetRho y x, w(one) b(__xtre_b_new) rho(r) ivar(id) poisson quad(30) nolog
display %21x scalar(r) " " %21x __xtre_b_new[1,3]
matrix list __xtre_b_new

* A variable option naming no variable is refused as one left out.
capture noisily _GetRho y x, w(nosuch) b(__xtre_b_new) rho(r) ivar(id) poisson
display _rc
capture noisily _GetRho y x, w(one) b(__xtre_b_new) rho(r) ivar(nosuch) poisson
display _rc
