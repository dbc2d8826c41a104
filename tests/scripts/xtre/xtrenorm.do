* _XTRENORM on a 100-observation, 20-panel fixture against the fits of
* tests/ref/xtrenorm_ref.py (xtrenorm.inc): 8-point Gauss-Hermite
* likelihoods maximised by scipy, the linear model in closed form and by
* statsmodels' MixedLM.
quietly include xtrenorm.inc
set obs 100
generate long id = ceil(_n/5)
generate double x1 = mod(_n*7, 11)/5 - 1
generate double x2 = mod(_n*5, 13)/6 - 1
generate double u = (mod(id*7, 9) - 4)/3
generate double e = (mod(_n*13, 17) - 8.3)/5
generate byte y = 0.5*x1 - 0.8*x2 + u + e > 0
generate double yc = floor(exp(0.3*x1 + 0.5*u + e/3) * (1 + mod(_n, 3)/2))
generate double yr = 1 + 0.5*x1 - x2 + u + e
generate double lo = floor(yr*2)/2
generate double hi = lo + .5
generate byte cv = cond(mod(_n, 10) == 0, 2, cond(mod(_n, 10) == 1, 3, cond(mod(_n, 7) == 0, 1, 4)))
quietly replace hi = . if cv == 3
quietly replace lo = . if cv == 2
quietly replace hi = lo if cv == 1
generate double w = cond(id == 3, 2, 1)
matrix b0 = (0, 0, 0, 0)
matrix b1 = (0, 0, 1, 1, 1)
* Estimates within 1e-5, standard errors within 1e-4 and the log likelihood
* within 1e-6 of the reference (relative); the two standard deviations of
* the linear and interval models enter as signed numbers, so their sizes
* are compared.
program define refchk
  args fam
  matrix bb = e(b)
  local k = colsof(bb)
  if inlist("`fam'", "regress", "intreg") {
    matrix bb[1, `k'-1] = abs(bb[1, `k'-1])
    matrix bb[1, `k'] = abs(bb[1, `k'])
  }
  matrix se = vecdiag(e(V))
  forvalues j = 1/`k' {
    matrix se[1, `j'] = sqrt(se[1, `j'])
  }
  display "`fam': b " mreldif(bb, ref_`fam'_b) < 1e-5 " se " mreldif(se, ref_`fam'_se) < 1e-4 " ll " reldif(e(ll), ref_`fam'_ll[1,1]) < 1e-6
  display "  " e(cmd) " " e(depvar) " N " e(N) " df_m " e(df_m) " " e(chi2type) " converged " e(converged) " | `: colnames e(b)'"
end
* The probit fit with its grid and iteration log.
_XTRENORM y x1 x2 in 1/100 [iweight = w], i(id) w(w) b(b0) probit
refchk probit
ereturn list
foreach fam in logit cloglog {
  _XTRENORM y x1 x2, i(id) w(w) b(b0) `fam' nolog
  refchk `fam'
}
_XTRENORM yc x1 x2, i(id) w(w) b(b0) poisson nolog
refchk poisson
_XTRENORM yr x1 x2, i(id) w(w) b(b1) regress nolog
refchk regress
matrix bb = e(b)
matrix fe = bb[1, 1..3]
matrix sd = (abs(bb[1,4]), abs(bb[1,5]))
matrix mfe = ref_regress_mixedlm[1, 2..4]
matrix msd = ref_regress_mixedlm[1, 5..6]
* MixedLM's own optimiser stops at about 1e-5 in the standard deviations.
display "MixedLM: ll " reldif(e(ll), ref_regress_mixedlm[1,1]) < 1e-8 " b " mreldif(fe, mfe) < 1e-5 " sigmas " mreldif(sd, msd) < 1e-4
_XTRENORM lo hi x1 x2, i(id) w(w) b(b1) intreg cvar(cv) nolog
refchk intreg
* A covariate far from zero: x1 + 1e4 and x1 + 1e7 give the slopes, their
* errors and the likelihood of x1, and the constant takes up the level.
generate double xs = .
foreach c in 1e4 1e7 {
  quietly replace xs = x1 + `c'
  foreach fam in probit logit cloglog poisson regress intreg {
    local dv = cond("`fam'" == "poisson", "yc", cond("`fam'" == "regress", "yr", cond("`fam'" == "intreg", "lo hi", "y")))
    local bs = cond(inlist("`fam'", "regress", "intreg"), "b1", "b0")
    local cv = cond("`fam'" == "intreg", "cvar(cv)", "")
    quietly _XTRENORM `dv' xs x2, i(id) w(w) b(`bs') `fam' `cv' nolog
    local b = reldif(_b[xs], ref_`fam'_b[1,1]) < 1e-5 & reldif(_b[x2], ref_`fam'_b[1,2]) < 1e-5
    local se = reldif(_se[xs], ref_`fam'_se[1,1]) < 1e-4 & reldif(_se[x2], ref_`fam'_se[1,2]) < 1e-4
    local cons = reldif(_b[_cons] + `c'*_b[xs], ref_`fam'_b[1,3]) < 1e-5
    display "`fam' `c': b `b' se `se' cons `cons' ll " reldif(e(ll), ref_`fam'_ll[1,1]) < 1e-6
  }
}
drop xs
* The grid's results: iterate(0) posts the start, ln(r/(1-r)) of the point
* before the likelihood stopped rising (r accumulated in steps of 0.1, so
* the point after 0.2 is 0.30000000000000004).
_XTRENORM y x1 x2, i(id) w(w) b(b0) probit iterate(0)
display %21x _b[_atanrho] " " %21x ln(.30000000000000004/(1 - .30000000000000004)) " converged " e(converged)
generate byte ya = u > 0
_XTRENORM ya x1 x2, i(id) w(w) b(b0) logit iterate(0)
display %21x _b[_atanrho] " " %21x ln(.7/(1 - .7))
_XTRENORM y x1 x2, i(id) w(w) b(b0) logit iterate(0)
display %21x _b[_atanrho] " " %21x ln(.5/(1 - .5))
_XTRENORM yc x1 x2, i(id) w(w) b(b0) poisson iterate(0)
display %21x _b[_atanrho] " " %21x ln(.20000000000000004/(1 - .20000000000000004)) " " %21x ln(.2/(1 - .2))
* A likelihood at 0.1 that is not above the one at 0 stops the search there.
generate byte yt = mod(_n, 2)
matrix bt = (0)
_XTRENORM yt in 1/40, i(id) w(w) b(bt) probit iterate(0) noconstant
display %21x _b[_atanrho] " " %21x ln(.1/(1 - .1))
* norefine keeps b()'s value; nolog prints no grid and no iterations.
matrix bs = (.1, -.2, .3, .4)
_XTRENORM y x1 x2, i(id) w(w) b(bs) probit iterate(0) norefine nolog
matrix eb = e(b)
display mreldif(eb, bs) == 0
* No quadrature points: the search fails; without it every panel's sum is
* floored and counted in e(N_cd), which a normal fit does not post.
capture noisily _XTRENORM y x1 x2, i(id) w(w) b(b0) probit quad(0) nolog
display _rc
_XTRENORM y x1 x2, i(id) w(w) b(b0) probit quad(0) norefine iterate(0) nolog
display e(N_cd) " " %12.6f e(ll)/21
* ll_0() gives the likelihood-ratio test.
_XTRENORM y x1 x2, i(id) w(w) b(b0) logit ll_0(-72.5) nolog
display e(chi2type) " " reldif(e(chi2), 2*(e(ll) + 72.5)) < 1e-12 " " e(ll_0) " " reldif(e(r2_p), 1 - e(ll)/-72.5) < 1e-12
* A covariate without variance drops out of the Wald test.
generate byte z0 = 0
matrix bz = (0, 0, 0, 0, 0)
_XTRENORM y x1 z0 x2, i(id) w(w) b(bz) probit nolog
display e(df_m) " " e(chi2) " " _se[z0]
* A weight without its kind is taken as importance weights; the likelihood
* weights the panels by w() alone.
_XTRENORM y x1 x2 [w = w], i(id) w(w) b(b0) probit nolog
display e(wtype) " " e(wexp) " " reldif(e(ll), ref_probit_ll[1,1]) < 1e-6
* Factor variables among the covariates.
generate byte g3 = mod(id, 3)
matrix bf = (0, 0, 0, 0, 0, 0)
_XTRENORM y x1 i.g3, i(id) w(w) b(bf) probit nolog
display "`: colnames e(b)'"
* An interval with its bounds reversed has probability 0: its panel is
* floored and counted.
preserve
quietly replace hi = lo - .5 in 12
_XTRENORM lo hi x1 x2, i(id) w(w) b(b1) intreg cvar(cv) norefine iterate(0) nolog
display e(N_cd)
restore
* sigma_e = 0: a missing likelihood, a failed fit.
matrix be = (0, 0, 1, 1, 0)
capture noisily _XTRENORM yr x1 x2, i(id) w(w) b(be) regress nolog
display _rc
* e(sample) is the in range, whatever an earlier fit left there.
_XTRENORM y x1 x2 in 11/90, i(id) w(w) b(b0) probit nolog
quietly count if e(sample)
local n = r(N)
quietly count if e(sample) & inrange(_n, 11, 90)
display `n' " " r(N) " " e(N)
* The refusals: codes and messages; e() and the data as they were. A
* panel, weight or censoring variable that does not exist is reported by
* its option and refused with 101, as a missing one is.
quietly _XTRENORM y x1 x2, i(id) w(w) b(b0) probit nolog
matrix bk = e(b)
quietly summarize x1
local s1 = r(sum)
matrix b3 = (0, 0, 0)
matrix b5 = (0, 0, 0, 0, 0)
matrix b22 = b0 \ b0
foreach c in "y x1 x2, i(id) w(w) b(b0)" "y x1 x2, i(id) w(w) b(b0) probit logit" "y x1 x2, w(w) b(b0) probit" "y x1 x2, i(id) b(b0) probit" "lo hi x1 x2, i(id) w(w) b(b1) intreg" "y x1 x2, i(id) w(w) probit" "y x1 x2, i(id) w(w) b(b3) probit" "y x1 x2, i(id) w(w) b(b5) probit" "y x1 x2, i(id) w(w) b(b22) probit" "y x1 x2, i(id) w(w) b(nosuch) probit" "y x1 x2, i(id) w(w) b(b0) probit quad(3.5)" "y x1 x2, i(id x1) w(w) b(b0) probit" "y x1 x2, i(nosuch) w(w) b(b0) probit" "y x1 x2, i(id) w(nosuch) b(b0) probit" "lo hi x1 x2, i(id) w(w) b(b1) intreg cvar(nosuch)" "y x1 x2 if x1 > 0, i(id) w(w) b(b0) probit" "i.y x1 x2, i(id) w(w) b(b0) probit" "y x1 x2, i(id) w(w) b(b0) probit bogus" {
  capture noisily _XTRENORM `c'
  display "rc " _rc " cmd " e(cmd)
}
* Too few observations, too many points: e() is cleared.
foreach c in "y x1 x2 in 1/2, i(id) w(w) b(b0) probit" "y x1 x2, i(id) w(w) b(b0) probit quad(101)" {
  quietly _XTRENORM y x1 x2, i(id) w(w) b(b0) probit nolog
  capture noisily _XTRENORM `c'
  display "rc " _rc " cmd " e(cmd)
}
quietly set obs 200
capture noisily _XTRENORM y x1 x2 in 1/100, i(id) w(w) b(b0) probit quad(196)
display "rc " _rc
quietly keep in 1/100
quietly summarize x1
display "data " r(sum) == `s1' " " c(k) " " _N
