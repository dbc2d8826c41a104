* _GEEBT: its settings, option checks, panels, the guards of the panel
* pass (diverging means, unusable variances, time slots) and the kernel
* matrices it leaves behind (none).
set obs 6
generate id = ceil(_n / 3)
generate double t = _n - 3 * (id - 1)
generate double x = _n / 4
generate double y = mod(_n, 3)
generate double one = 1
generate double eta = 0.1 + 0.2 * x
matrix b = (0.2, 0.1)
matrix R = I(3)
global S_X_link log
global S_X_mvar poiss
global S_X_corr exchan
local o N(one) by(id) wvar(one) depv(y) xx(XX) xy(XY) b1(b) R(R) n(3)
* required options, one variable each, non-empty names
_GEEBT x, N(one) by(id) wvar(one) depv(y) xx(XX) xy(XY) b1(b) R(R) n(3)
_GEEBT x, mui(eta x) `o'
_GEEBT x, mui(eta) N(one) by(id) wvar(one) depv(y) xx(XX) xy() b1(b) R(R) n(3)
_GEEBT x, mui(eta) `o' bogus
* option words are typed in full
_GEEBT x, mu(eta) `o'
* n() from 1 to matsize
_GEEBT x, mui(eta) N(one) by(id) wvar(one) depv(y) xx(XX) xy(XY) b1(b) R(R) n(401)
_GEEBT x, mui(eta) N(one) by(id) wvar(one) depv(y) xx(XX) xy(XY) b1(b) R(R) n(0)
_GEEBT x, mui(eta) N(one) by(id) wvar(one) depv(y) xx(XX) xy(XY) b1(b) R(R) n(2.5)
* the family word is compared in full
global S_X_mvar poisson
_GEEBT x, mui(eta) `o'
global S_X_mvar poiss
* no covariates and no constant
global S_X_con 0
_GEEBT, mui(eta) N(one) by(id) wvar(one) depv(y) xx(XX) xy(XY) b1(b) R(R) n(3)
global S_X_con
* the matrices named: absent, or not 1 x p and n x n
_GEEBT x, mui(eta) N(one) by(id) wvar(one) depv(y) xx(XX) xy(XY) b1(nob) R(R) n(3)
* (the sums named start at 0)
matrix list XX
matrix b3 = (1, 2, 3)
_GEEBT x, mui(eta) N(one) by(id) wvar(one) depv(y) xx(XX) xy(XY) b1(b3) R(R) n(3)
matrix R2 = I(2)
_GEEBT x, mui(eta) N(one) by(id) wvar(one) depv(y) xx(XX) xy(XY) b1(b) R(R2) n(3)
* the phi() scalar: absent, a string
_GEEBT x, mui(eta) `o' phi(nosuch)
scalar sph = "text"
_GEEBT x, mui(eta) `o' phi(sph)
* a panel longer than n()
matrix R2 = I(2)
_GEEBT x, mui(eta) N(one) by(id) wvar(one) depv(y) xx(XX) xy(XY) b1(b) R(R2) n(2)
* xx() and xy() under one name; names that are not matrix names
_GEEBT x, mui(eta) N(one) by(id) wvar(one) depv(y) xx(XX) xy(XX) b1(b) R(R) n(3)
_GEEBT x, mui(eta) N(one) by(id) wvar(one) depv(y) xx(12rinv) xy(XY) b1(b) R(R) n(3)
_GEEBT x, mui(eta) N(one) by(id) wvar(one) depv(y) xx(XX) xy(a-b) b1(b) R(R) n(3)
* a pass leaves no kernel matrix behind
_GEEBT x, mui(eta) `o'
matrix dir
* twice without phi(): the second pass's sums only
matrix XX1 = XX
replace eta = 0.1 + 0.2 * x
_GEEBT x, mui(eta) `o'
display mreldif(XX, XX1)
* twice with phi(): the scale sums add up
scalar ph = 0
replace eta = 0.1 + 0.2 * x
_GEEBT x, mui(eta) `o' phi(ph)
scalar ph1 = ph
replace eta = 0.1 + 0.2 * x
_GEEBT x, mui(eta) `o' phi(ph)
display reldif(ph, 2 * ph1)
* S_X_link unset: the identity link, mui() is not rewritten
global S_X_link
global S_X_mvar gauss
replace eta = 0.1 + 0.2 * x
_GEEBT x, mui(eta) `o'
display reldif(eta[6], 0.1 + 0.2 * 1.5)
* gauss with the identity link and R = I is least squares: xx = X'X
matrix accum XA = x
display mreldif(XX, XA)
* alternating by() values: one-observation panels, as with distinct ids
global S_X_link log
global S_X_mvar poiss
generate alt = mod(_n, 2)
generate k = _n
replace eta = 0.1 + 0.2 * x
_GEEBT x, mui(eta) N(one) by(alt) wvar(one) depv(y) xx(XA) xy(YA) b1(b) R(R) n(3)
replace eta = 0.1 + 0.2 * x
_GEEBT x, mui(eta) N(one) by(k) wvar(one) depv(y) xx(XK) xy(YK) b1(b) R(R) n(3)
display mreldif(XA, XK) + mreldif(YA, YK)
* a mean that overflows: estimates diverging; the observations of the
* panel before it keep their means, the sums hold the earlier panel's
replace eta = 0.1 + 0.2 * x
replace eta = 710 in 5
_GEEBT x, mui(eta) `o'
list eta
matrix list XX
* a mean of 0 under the log link: usable with gauss, but a Poisson
* variance of 0 has no 1/sqrt(V): estimates diverging, no infinities
replace eta = 0.1 + 0.2 * x
replace eta = -710 in 2
global S_X_mvar gauss
_GEEBT x, mui(eta) `o'
display XX[1,1] < .
global S_X_mvar poiss
replace eta = 0.1 + 0.2 * x
replace eta = -710 in 5
_GEEBT x, mui(eta) `o'
matrix list XX
* time slots outside 1..n(), or one slot twice in a panel: no inverse to
* read; nothing of the panel is written
replace eta = 0.1 + 0.2 * x
replace t = 4 in 2
_GEEBT x, mui(eta) `o' t(t)
replace t = 0 in 2
_GEEBT x, mui(eta) `o' t(t)
replace t = 1 in 2
_GEEBT x, mui(eta) `o' t(t)
list eta t
matrix list XX
replace t = 2 in 2
* the score factor is checked when score() is given, also without phi()
* (cloglog: q = e N / mu is 0 / 0 at a mean of 0)
global S_X_link cloglog
global S_X_mvar gauss
replace eta = 0.1 + 0.2 * x
replace eta = -800 in 4
generate double sc = .
_GEEBT x, mui(eta) `o' score(sc)
replace eta = 0.1 + 0.2 * x
replace eta = -800 in 4
_GEEBT x, mui(eta) `o'
list eta sc in 4
* the binomial variance floor: p(1 - p) below 1e-24 counts as 1e-24
global S_X_link logit
global S_X_mvar binom
drop in 2/6
replace eta = -60
_GEEBT x, mui(eta) N(one) by(k) wvar(one) depv(y) xx(XF) xy(YF) b1(b) R(R) n(3)
scalar e = exp(-60)
scalar ds = (e / (1 + e)) * (1 - e / (1 + e)) / sqrt(1e-24)
display reldif(XF[1,1], ds^2 * 0.25^2)
