* The GEE kernels read numbers: a string variable where they read or write
* one is refused with 109 and the data and results are left alone.
set obs 4
generate double id = ceil(_n / 2)
generate str8 sid = "a" + string(id)
generate double t = _n - 2 * (id - 1)
generate double x = _n
generate double y = mod(_n, 2) + 1
generate double one = 1
generate str8 s = "7"
generate double eta = 0.1
generate double r = _n / 4
matrix b = (0.1, 0.2)
matrix R = I(2)
global S_X_link log
global S_X_mvar poiss
global S_X_corr exchan
local o xx(XX) xy(XY) b1(b) R(R) n(2)
* _GEEBT: each variable it reads, and the one it writes
local c1 s, mui(eta) N(one) by(id) wvar(one) depv(y)
local c2 x, mui(s) N(one) by(id) wvar(one) depv(y)
local c3 x, mui(eta) N(one) by(sid) wvar(one) depv(y)
local c4 x, mui(eta) N(one) by(id) wvar(s) depv(y)
local c5 x, mui(eta) N(one) by(id) wvar(one) depv(s)
local c6 x, mui(eta) N(one) by(id) wvar(one) depv(y) t(s)
forvalues i = 1/6 {
  quietly replace eta = 0.1
  capture noisily _GEEBT `c`i'' `o'
  display _rc
}
matrix dir
list eta s
* N() is read by the binomial family only
global S_X_mvar binom
global S_X_link logit
quietly replace eta = 0.1
capture noisily _GEEBT x, mui(eta) N(s) by(id) wvar(one) depv(y) `o'
display _rc
list eta
global S_X_mvar poiss
global S_X_link log
quietly replace eta = 0.1
capture noisily _GEEBT x, mui(eta) N(s) by(id) wvar(one) depv(y) `o'
display _rc
* the score variable of the scale pass
replace eta = 0.1
scalar ph = 0
capture noisily _GEEBT x, mui(eta) N(one) by(id) wvar(one) depv(y) `o' phi(ph) score(s)
display _rc " " ph
list eta s
* _GEEUC: residual, weight, panels and time slots
local u1 s one, ty(exchan) by(id)
local u2 r s, ty(statm) by(id)
local u3 r one, ty(exchan) by(sid)
local u4 r one, ty(unstr) by(id) t(s)
forvalues i = 1/4 {
  capture noisily _GEEUC `u`i'' a(A) l(id) b(1) n(2)
  display _rc
}
* (structures it leaves alone read nothing)
_GEEUC s one, a(A) ty(indep) l(id) by(id) b(1) n(2)
matrix dir
scalar dir
