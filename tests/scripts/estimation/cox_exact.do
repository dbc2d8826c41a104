* cox with the exact partial (exactp) and exact marginal (exactm)
* likelihoods for tied failures, against tests/ref/cox_exact_ref.py (R's
* coxph ties = "exact"; the marginal likelihood's 15-point rule evaluated
* and maximised in Python): estimates, standard errors, log likelihoods,
* strata and frequency weights; the titles, e(), the option checks, and the
* variables the fits fill.
quietly run cox_exact.values
set type double
input t d x1 x2 s w t0 id
5 1 0.5 1 1 1 0 1
8 1 -1.2 0 2 2 2 2
8 0 0.3 1 1 1 1 3
3 1 1.8 1 2 3 0 4
12 1 -0.4 0 1 1 4 5
8 1 0.9 0 2 1 3 6
5 0 0.1 1 1 2 0 7
15 1 -1.5 0 2 1 5 8
3 1 1.1 1 1 1 0 9
10 0 0.0 1 2 2 2 10
12 1 -0.7 0 2 1 6 11
7 1 0.6 1 1 1 1 12
5 1 1.4 0 2 3 0 13
9 1 -0.2 0 1 1 3 14
14 0 -1.0 1 2 1 2 15
8 1 0.8 1 1 2 4 16
11 1 0.2 0 2 1 0 17
6 1 1.3 1 1 1 1 18
12 1 -0.9 0 2 1 5 19
4 0 0.4 0 1 2 0 20
end
program define chkfit
  args ref
  matrix bb = e(b)
  matrix VV = e(V)
  forvalues j = 1/2 {
    assert reldif(bb[1,`j'], `ref'_b[1,`j']) < 1e-6
    assert reldif(sqrt(VV[`j',`j']), `ref'_se[1,`j']) < 1e-6
  }
  assert reldif(e(ll), `ref'_ll) < 1e-7 & reldif(e(ll_0), `ref'_ll0) < 1e-7
end
* The titles and e(ties), e(method).
cox t x1 x2, dead(d) exactp refine
chkfit exactp
assert "`e(ties)'" == "partial" & "`e(method)'" == "partial" & e(N) == 20
scalar llp0 = e(ll_0)
cox t x1 x2, dead(d) exactm strata(s) nolog
assert "`e(ties)'" == "marginal" & "`e(method)'" == "marginal"
quietly cox t x1 x2, dead(d) exactp strata(s) refine
chkfit exactp_s
* Exact marginal: unweighted, and with frequency weights (a weighted single
* failure is a set of its own).
quietly cox t x1 x2, dead(d) exactm refine
chkfit exactm
* At b = 0 the two exact likelihoods are the same.
assert abs(e(ll_0) - llp0) < 1e-8
quietly cox t x1 x2 [fw=w], dead(d) exactm refine
chkfit exactm_fw
assert e(N) == 29
* No failure time shared: the exact methods are Breslow's, e(ties) none.
quietly cox t x1 if _n <= 3, dead(d) exactp
assert "`e(ties)'" == "none" & "`e(method)'" == "partial"
scalar ll_1 = e(ll)
quietly cox t x1 if _n <= 3, dead(d)
assert reldif(e(ll), ll_1) < 1e-13
* The score residuals with exactp are the Breslow form's at the exactp
* estimates; martingale residuals sum to 0.
quietly cox t x1 x2, dead(d) exactp esr(ep*) mgale(mp) basechazard(hp)
matrix bx = e(b)
quietly cox t x1 x2, dead(d) lnf(fx) matfrom(bx) esr(eb*) mgale(mb) basechazard(hb)
assert reldif(ep1, eb1) < 1e-12 & reldif(ep2, eb2) < 1e-12
assert reldif(mp, mb) < 1e-12 & reldif(hp, hb) < 1e-12
quietly summarize mp
assert abs(r(sum)) < 1e-12
drop ep* eb* mp mb hp hb
* Errors.
capture noisily cox t x1, dead(d) efron exactp
assert _rc == 198
capture noisily cox t x1, dead(d) exactp exactm
assert _rc == 198
capture noisily cox t x1 [fw=w], dead(d) exactp
assert _rc == 101
capture noisily cox t x1, dead(d) exactm robust
assert _rc == 101
capture noisily cox t x1 [pw=w], dead(d) exactm
assert _rc == 101
* Frequency weights with robust blame robust, not sampling weights.
capture noisily cox t x1 [fw=w], dead(d) exactm robust
assert _rc == 101
capture noisily cox t x1, dead(d) exactp tvc(x2)
assert _rc == 101
capture noisily cox t x1, dead(d) exactm tvc(x2)
assert _rc == 101
capture noisily cox t x1, dead(d) exactp schoenfeld(sc)
assert _rc == 101
capture noisily cox t x1, dead(d) exactm scaledsch(sc)
assert _rc == 101
capture confirm new variable sc
assert _rc == 0
