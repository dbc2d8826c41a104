* cox: the header and table, replay, the option checks and their messages,
* evaluation at the starting values, and the dataset after a failure.
set type double
input t d x1 x2 s g
5 1 0.5 1 1 1
8 1 -1.2 0 2 2
8 0 0.3 1 1 1
3 1 1.8 1 2 2
12 1 -0.4 0 1 3
8 1 0.9 0 2 1
5 0 0.1 1 1 2
15 1 -1.5 0 2 3
3 1 1.1 1 1 1
10 0 0.0 1 2 2
12 1 -0.7 0 2 3
7 1 0.6 1 1 1
5 1 1.4 0 2 2
9 1 -0.2 0 1 3
14 0 -1.0 1 2 1
8 1 0.8 1 1 2
11 1 0.2 0 2 3
6 1 1.3 1 1 1
12 1 -0.9 0 2 2
4 0 0.4 0 1 3
end
* Replay before any fit.
capture noisily cox
cox t x1 x2, dead(d) strata(s) hr nolog
cox, nohr
cox, noheader
cox, nocoef
* No failure time shared: "no ties".
cox t x1 if _n <= 3, dead(d) nolog
display "`e(ties)' `e(method)'"
* Errors.
capture noisily cox t x1, dead(d) breslow efron
capture noisily cox t x1, dead(d) breslow exactm
capture noisily cox t x1, dead(d) texp(ln(t))
capture noisily cox t x1, dead(d) theta(0) gampen(g)
capture noisily cox t x1 [fw=g], dead(d) efron
capture noisily cox t x1 [iw=g], dead(d) robust
capture noisily cox t x1, dead(d) t0(t)
generate id = 1
capture noisily cox t x1, dead(d) id(id)
capture noisily cox t x1, dead(d) esr(a b)
* One observation: "insufficient observations" and 2000, as for none.
capture noisily cox t x1 in 1
display _rc
capture noisily cox t x1 x2 in 1, dead(d)
display _rc
capture noisily cox t x1 if t > 100
display _rc
* The data in order of s (ties in data order), so that what follows does not
* depend on the random tie-break of the by prefix's sort.
sort s, stable
capture noisily bysort s: cox
capture noisily cox t x1, dead(d) theta(1) gampen(x1)
generate big = 3e9
capture noisily cox t x1, dead(d) theta(1) gampen(big)
capture noisily cox t x1, dead(d) strata(s s s s s s)
* A failed fit leaves the dataset as it was: no new variables.
local k = c(k)
capture noisily cox t x1, dead(d) t0(t) mgale(mg) esr(e1) basesurv(bs)
assert c(k) == `k'
capture confirm new variable mg e1 bs
assert _rc == 0
* Evaluation only: minus the log likelihood and its derivatives at the
* starting values, nothing shown, e() empty; they agree with differences.
cox t x1 x2, dead(d) lnf(f0) gradient(G) hessian(H)
ereturn list
matrix b1 = (1e-5, 0)
quietly cox t x1 x2, dead(d) lnf(f1) matfrom(b1)
matrix b1 = (-1e-5, 0)
quietly cox t x1 x2, dead(d) lnf(f2) matfrom(b1)
assert reldif((f1 - f2) / 2e-5, G[1,1]) < 1e-6
matrix b1 = (1e-5, 0)
quietly cox t x1 x2, dead(d) gradient(G1) matfrom(b1)
matrix b1 = (-1e-5, 0)
quietly cox t x1 x2, dead(d) gradient(G2) matfrom(b1)
assert reldif((G1[1,2] - G2[1,2]) / 2e-5, H[2,1]) < 1e-6
assert reldif((G1[1,1] - G2[1,1]) / 2e-5, H[1,1]) < 1e-6
* matfrom() of the wrong width is ignored.
matrix b3 = (1, 2, 3)
quietly cox t x1 x2, dead(d) lnf(f3) matfrom(b3)
assert f3 == f0
* After a factor-variable fit matfrom() takes one value per fitted
* parameter (base levels left out); e(b)'s full width is the wrong width.
generate g2 = g == 2
generate g3 = g == 3
matrix b4 = (.3, .2, -.1)
quietly cox t x1 g2 g3, dead(d) lnf(f4)
quietly cox t x1 g2 g3, dead(d) lnf(f4p) matfrom(b4)
quietly cox t x1 i.g, dead(d) lnf(f4f) matfrom(b4)
assert f4f == f4p & f4p != f4
matrix b5 = (.3, 0, .2, -.1)
quietly cox t x1 i.g, dead(d) lnf(f5) matfrom(b5)
assert f5 == f4
drop g2 g3
* refine moves the estimates by less than 1e-8.
quietly cox t x1 x2, dead(d)
matrix bA = e(b)
quietly cox t x1 x2, dead(d) refine
matrix bB = e(b)
assert mreldif(bA, bB) < 1e-8
* One stratum variable as numbers, str# and strL texts: one fit.
generate str3 ss = cond(s == 1, "b", "Ba")
generate strL sl = cond(s == 1, "b", "Ba")
quietly cox t x1 x2, dead(d) strata(s)
scalar ll_s = e(ll)
quietly cox t x1 x2, dead(d) strata(ss)
assert reldif(e(ll), ll_s) < 1e-13
quietly cox t x1 x2, dead(d) strata(sl)
assert reldif(e(ll), ll_s) < 1e-13
* A failure at time 0: strata(one) fits as no strata.
generate one = 1
replace t = 0 in 4
quietly cox t x1 x2, dead(d)
scalar ll_0s = e(ll)
quietly cox t x1 x2, dead(d) strata(one) mgale(m0)
assert reldif(e(ll), ll_0s) < 1e-12
summarize m0
replace t = 3 in 4
* The penalty counts the failures of the sample only.
quietly cox t x1, dead(d) theta(.5) gampen(g), if s == 2
scalar ll_p = e(ll)
preserve
keep if s == 2
quietly cox t x1, dead(d) theta(.5) gampen(g)
assert reldif(e(ll), ll_p) < 1e-12
restore
* Under by, each group fills its own observations of the new variables.
quietly bysort s: cox t x1, dead(d) mgale(mgb) basechazard(bcb) esr(eb*)
forvalues v = 1/2 {
  quietly cox t x1 if s == `v', dead(d) mgale(mg`v') basechazard(bc`v') esr(e`v'_)
  assert reldif(mgb, mg`v') < 1e-12 & reldif(bcb, bc`v') < 1e-12 & reldif(eb1, e`v'_) < 1e-12 if s == `v'
}
assert mgb < . & bcb < . & eb1 < .
* A factor covariate under by: with the same levels in every group each
* group fills its own columns; a group whose levels differ from those the
* variables were made for is an error.
quietly bysort s: cox t x1 i.g, dead(d) esr(fb*)
forvalues v = 1/2 {
  quietly cox t x1 i.g if s == `v', dead(d) esr(f`v'_*)
  forvalues j = 1/4 {
    assert reldif(fb`j', f`v'_`j') < 1e-12 if s == `v'
  }
}
generate gg = cond(s == 2 & g == 2, 1, g)
capture noisily bysort s: cox t x1 i.gg, dead(d) esr(fc*) nolog
assert _rc == 459
drop fb* f1_* f2_* fc* gg
* Predictions after a fit without and with time-varying covariates: the
* linear predictor and its standard error from e(b) and e(V).
quietly cox t x1 x2, dead(d)
_predict double xb5, xb
_predict double se5, stdp
matrix VV = e(V)
assert reldif(xb5, _b[x1] * x1 + _b[x2] * x2) < 1e-12
assert reldif(se5, sqrt(VV[1,1] * x1^2 + 2 * VV[1,2] * x1 * x2 + VV[2,2] * x2^2)) < 1e-10
quietly cox t x1 x2, dead(d) tvc(x2)
_predict double xb24, xb
matrix bb = e(b)
summarize xb24
assert reldif(xb24, bb[1,1] * x1 + bb[1,2] * x2) < 1e-12
* level() sets the confidence level of the table, on a fit and on replay.
quietly cox t x1, dead(d)
cox, level(90) noheader
* A covariate collinear with another is omitted with a note; the fit is
* the one without it.
generate x3 = 2 * x1
quietly cox t x1 x2, dead(d)
scalar ll_12 = e(ll)
cox t x1 x3 x2, dead(d) nolog
assert reldif(e(ll), ll_12) < 1e-12 & e(df_m) == 2
* The residual blocks follow the names typed: the omitted x1 keeps its
* variable (0 in the sample), the others hold the fit without it.
quietly cox t x3 x2, dead(d) esr(ka*) schoenfeld(la*) scaledsch(ma*)
quietly cox t x1 x3 x2, dead(d) esr(kb*) schoenfeld(lb*) scaledsch(mb*)
matrix bb = e(b)
assert colsof(bb) == 3 & bb[1,1] == 0
foreach r in k l m {
  assert reldif(`r'b2, `r'a1) < 1e-12 & reldif(`r'b3, `r'a2) < 1e-12
}
assert kb1 == 0
assert lb1 == 0 & mb1 == 0 if d
assert lb1 == . & mb1 == . if !d
drop ka* la* ma* kb* lb* mb*
* A robust variance with an omitted covariate and esr(): the variance of the
* fit without it, 0 in the omitted row.
quietly cox t x3 x2, dead(d) robust
matrix VA = e(V)
quietly cox t x1 x3 x2, dead(d) robust esr(kb*)
matrix VB = e(V)
matrix VS = VB[2..3,2..3]
assert mreldif(VS, VA) < 1e-12 & VB[1,1] == 0 & VB[2,1] == 0
drop kb*
* A factor variable: three names for three columns; the exit time may not be
* a factor variable; the table is not shown for factor-variable names.
capture noisily cox t x1 i.s, dead(d) esr(a b)
capture noisily cox i.t x1, dead(d)
cox t x1 i.s, dead(d) nolog
matrix bb = e(b)
display "`: colfullnames bb'"
* The header names the subject identifier under id().
generate idn = _n
cox t x1, dead(d) id(idn) nolog
display "`e(tvid)'"
* texp() is an expression over the variables, read whole and evaluated at
* the failures only: t / d is t there.
capture noisily cox t x1, dead(d) tvc(x2) texp(ln(t) x1)
capture noisily cox t x1, dead(d) tvc(x2) texp(ln(t - 3))
quietly cox t x1, dead(d) tvc(x2) texp(t / d)
matrix bt = e(b)
local tx "`e(texp)'"
quietly cox t x1, dead(d) tvc(x2)
matrix bu = e(b)
display "`tx' " (mreldif(bt, bu) < 1e-12)
* A negative weight stops the fit unless it is an iweight; a zero weight
* leaves its observation out.
generate w = cond(_n == 4, -1, 1)
foreach k in aw pw fw {
  capture noisily cox t x1 [`k'=w], dead(d)
  display "`k' " _rc
}
quietly cox t x1 [iw=w], dead(d)
display e(N)
quietly replace w = 0 in 4
quietly cox t x1 [aw=w], dead(d)
display e(N)
* The names of lnf(), gradient() and hessian() must be valid names: no
* scalar is made under any of them.
scalar drop _all
foreach o in lnf gradient hessian {
  foreach n in 1a a.b a-b abcdefghijabcdefghijabcdefghijabc {
    capture noisily cox t x1, dead(d) `o'(`n')
    display "`o' " _rc
  }
}
scalar list
* A string cluster variable: the clusters of its values, an empty value
* leaving its observation out.
generate str2 sg = "g" + string(g)
quietly cox t x1, dead(d) cluster(g)
local se = _se[x1]
quietly cox t x1, dead(d) cluster(sg)
display e(N) " " e(N_clust) " " (reldif(_se[x1], `se') < 1e-12) " `e(clustvar)'"
quietly replace sg = "" in 2
quietly cox t x1, dead(d) cluster(sg)
display e(N) " " e(N_clust)
* Under by, a group with one observation is skipped and the next fitted.
generate grp2 = cond(_n == 1, 0, 1)
quietly bysort grp2: cox t x1, dead(d)
display e(N)
* The entry-time check comes before the weight: an observation whose exit
* time is not above its entry time stops the fit whatever its weight (zero,
* missing or negative); with an entry time below the exit time a zero or
* missing weight leaves the observation out and a negative one stops the fit.
generate double e0 = 0
generate double w0 = 1
foreach entry in 20 0 {
  quietly replace e0 = `entry' in 4
  foreach wv in 0 . -1 {
    quietly replace w0 = `wv' in 4
    capture noisily quietly cox t x1 [aw=w0], dead(d) t0(e0)
    display "entry `entry', weight `wv': " _rc
  }
}
drop e0 w0
* Residual variable names: a stub "s*" or "s *" makes one per column; a
* word after the stub, or the wrong count of names, is malformed.
foreach r in "rsa*" "rsb *" "q* r" "q*r" "k1 k2 k3" {
  capture noisily quietly cox t x1 x2, dead(d) esr(`r')
  display `"`r': "' _rc
}
describe rsa1 rsa2 rsb1 rsb2
drop rsa1 rsa2 rsb1 rsb2
* Names for as many columns as the matrix size allows fit in the option,
* even when their text is longer than 4,096 bytes.
preserve
clear
set obs 200
generate double t = mod(_n * 7, 23) + 1
local names
forvalues i = 1/140 {
  generate double v`i' = sin(_n * `i')
  local names `names' abcdefghijklmnopqrstuvwxyzabc`i'
}
display strlen("`names'")
quietly cox t v*, lnf(f) esr(`names')
confirm variable abcdefghijklmnopqrstuvwxyzabc1 abcdefghijklmnopqrstuvwxyzabc140
restore
