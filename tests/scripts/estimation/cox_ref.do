* cox against R's survival::coxph (tests/ref/cox_cmd_ref.py): estimates,
* standard errors and the likelihood statistics under Breslow and Efron
* ties, strata with entry times and frequency weights, robust and cluster
* variances, a time-varying covariate, and the residual and baseline
* variables observation by observation.
quietly run cox_ref.values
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
program define chkb
  args ref tol
  matrix bb = e(b)
  matrix VV = e(V)
  local k = colsof(bb)
  forvalues j = 1/`k' {
    assert reldif(bb[1,`j'], `ref'_b[1,`j']) < `tol'
    assert reldif(sqrt(VV[`j',`j']), `ref'_se[1,`j']) < `tol'
  }
end
program define chkv
  args var ref tol
  generate double ref_ = `ref'[1,_n]
  assert abs(`var' - ref_) < `tol' * (1 + abs(ref_)) | (`var' == . & ref_ == .)
  drop ref_
end
foreach m in breslow efron {
  quietly cox t x1 x2, dead(d) `m' mgale(mg) esr(e*) basechazard(bc)
  chkb `m' 1e-6
  assert reldif(e(ll), `m'_ll) < 1e-9
  assert reldif(e(ll_0), `m'_ll0) < 1e-9
  assert reldif(e(chi2), `m'_chi2) < 1e-7
  assert e(N) == 20 & e(df_m) == 2 & "`e(ties)'" == "`m'" & "`e(method)'" == "`m'"
  chkv mg `m'_mg 1e-6
  chkv e1 `m'_esr1 1e-6
  chkv e2 `m'_esr2 1e-6
  chkv bc `m'_bc 1e-6
  drop mg e1 e2 bc
}
* The survivor function: the closed form for single failures, bisection for
* tied ones.
quietly cox t x1 x2, dead(d) basesurv(bs) basehc(bh)
chkv bs breslow_bs 1e-7
assert bh == . if d == 0
assert bh < . if d == 1
drop bs bh
* Strata, entry times and frequency weights: e(N) is the weight total.
* (refine: the variance at the estimates to the digits compared.)
quietly cox t x1 x2 [fw=w], dead(d) strata(s) t0(t0) refine
chkb sfw 1e-6
assert reldif(e(ll), sfw_ll) < 1e-9
assert e(N) == 29 & "`e(strata)'" == "s" & "`e(t0)'" == "t0"
* Robust and cluster variances; the model-based one is kept.
quietly cox t x1 x2, dead(d) robust
matrix VV = e(V)
matrix VM = e(V_modelbased)
assert reldif(sqrt(VV[1,1]), robust_se[1,1]) < 1e-6 & reldif(sqrt(VV[2,2]), robust_se[1,2]) < 1e-6
assert reldif(sqrt(VM[1,1]), robust_vmb[1,1]) < 1e-6 & reldif(sqrt(VM[2,2]), robust_vmb[1,2]) < 1e-6
assert reldif(e(chi2), robust_chi2) < 1e-5 & "`e(chi2type)'" == "Wald" & "`e(vcetype)'" == "Robust"
quietly cox t x1 x2, dead(d) cluster(s) refine
matrix VV = e(V)
assert reldif(sqrt(VV[1,1]), cluster_se[1,1]) < 1e-6 & reldif(sqrt(VV[2,2]), cluster_se[1,2]) < 1e-6
* Two clusters leave the variance of rank 1: the Wald test has 1 degree of
* freedom and no statistic.
assert e(N_clust) == 2 & e(df_m) == 1 & e(chi2) == . & "`e(chi2type)'" == "Wald"
* adjust applies the finite-sample factor: N / (N - 1) to the robust
* variance (N the frequency-weighted count), G / (G - 1) to the cluster one.
foreach c in "robust|20" "robust [fw=w]|29" "cluster(s)|2" "cluster(w) [fw=w]|3" {
  gettoken o n : c, parse("|")
  gettoken vce wgt : o, parse("[")
  local n = substr("`n'", 2, .)
  quietly cox t x1 x2 `wgt', dead(d) `vce'
  matrix V0 = e(V)
  quietly cox t x1 x2 `wgt', dead(d) `vce' adjust
  matrix V1 = e(V)
  display "`c': " %9.6f V1[1,1] / V0[1,1] " " %9.6f V1[2,1] / V0[2,1] " " %9.6f `n' / (`n' - 1)
}
* A robust variance with the gamma frailty: the covariates' rows are the
* sandwich over their score residuals, the frailty rows stay model-based.
quietly cox t x1 x2, dead(d) theta(.5) gampen(w) robust refine
matrix bb = e(b)
matrix VV = e(V)
forvalues j = 1/5 {
  assert reldif(bb[1,`j'], frail_b[1,`j']) < 1e-6
  if `j' > 2 assert reldif(sqrt(VV[`j',`j']), frail_se[1,`j']) < 1e-6
  else assert reldif(sqrt(VV[`j',`j']), frail_rob_se[1,`j']) < 1e-6
}
* A factor covariate: its base level in e(b) with b = 0 and V = 0, the other
* levels as R's factor(); the residual blocks have one variable per column.
quietly cox t x1 i.w, dead(d) efron esr(f*) refine
matrix bb = e(b)
matrix VV = e(V)
display "`: colfullnames bb'"
assert colsof(bb) == 4 & bb[1,2] == 0 & VV[2,2] == 0 & e(df_m) == 3
assert reldif(e(ll), fv_ll) < 1e-9
foreach j in 1 3 4 {
  local r = cond(`j' == 1, 1, `j' - 1)
  assert reldif(bb[1,`j'], fv_b[1,`r']) < 1e-6 & reldif(sqrt(VV[`j',`j']), fv_se[1,`r']) < 1e-6
  chkv f`j' fv_esr`r' 1e-6
}
assert f2 == 0
drop f*
* The levels named by hand: a base of 3 gives the same fit.
quietly cox t x1 ib3.w, dead(d) efron
assert reldif(e(ll), fv_ll) < 1e-9 & _b[3b.w] == 0
* The global macros of the stratified fit with entry times.
quietly cox t x1 x2, dead(d) strata(s) t0(t0)
assert "$S_E_svn" == "s" & "$S_E_t0" == "t0"
quietly cox t x1 x2, dead(d) id(id)
assert "$S_E_tvid" == "id"
* A time-varying covariate: the equations main and tvc.
quietly cox t x1 x2, dead(d) efron tvc(x1) refine
chkb tvc 1e-6
assert reldif(e(ll), tvc_ll) < 1e-9
assert "`e(texp)'" == "t"
* A time-varying covariate far from zero: the same fit, since its product
* with the time shifts alike for every member of a risk set.
foreach s in 1e4 1e7 {
  generate double x1s = x1 + `s'
  quietly cox t x1 x2, dead(d) efron tvc(x1s) refine
  chkb tvc 1e-6
  assert reldif(e(ll), tvc_ll) < 1e-9
  drop x1s
}
* The same with the function of time given by texp().
quietly cox t x1 x2, dead(d) tvc(x1) texp(ln(t)) refine
chkb texp 1e-6
assert reldif(e(ll), texp_ll) < 1e-9 & "`e(texp)'" == "ln(t)"
matrix bb = e(b)
display "`: colfullnames bb'"
* One record per subject under id() is the plain fit.
quietly cox t x1 x2, dead(d) id(id)
chkb breslow 1e-6
assert "`e(tvid)'" == "id"
* A robust variance with sampling weights, and with frequency weights
* (each copy of an observation counts).
foreach k in pw fw {
  quietly cox t x1 x2 [`k'=w], dead(d) robust
  matrix VV = e(V)
  assert reldif(sqrt(VV[1,1]), robust_`k'_se[1,1]) < 1e-6 & reldif(sqrt(VV[2,2]), robust_`k'_se[1,2]) < 1e-6
}
* Sampling and analytic weights enter as given: the log likelihood, the
* model-based variance and the likelihood-ratio test are those of R's case
* weights, whatever the weights' scale.
quietly cox t x1 x2 [pw=w], dead(d) ltolerance(1e-13)
matrix VM = e(V_modelbased)
assert reldif(e(ll), robust_pw_ll) < 1e-9 & reldif(e(ll_0), robust_pw_ll0) < 1e-9
assert reldif(sqrt(VM[1,1]), robust_pw_vmb[1,1]) < 1e-6 & reldif(sqrt(VM[2,2]), robust_pw_vmb[1,2]) < 1e-6
quietly cox t x1 x2 [aw=w], dead(d) ltolerance(1e-13)
matrix VV = e(V)
assert reldif(e(ll), aw_ll) < 1e-9 & reldif(e(chi2), aw_chi2) < 1e-8
assert reldif(sqrt(VV[1,1]), aw_se[1,1]) < 1e-6 & reldif(sqrt(VV[2,2]), aw_se[1,2]) < 1e-6
* Scaled Schoenfeld residuals are b + d V r for the failures, "." elsewhere.
quietly cox t x1 x2, dead(d) schoenfeld(r*) scaledsch(q*)
matrix VV = e(V)
quietly count if d
local nd = r(N)
assert reldif(q1, _b[x1] + `nd' * (VV[1,1] * r1 + VV[1,2] * r2)) < 1e-12 if d
assert reldif(q2, _b[x2] + `nd' * (VV[2,1] * r1 + VV[2,2] * r2)) < 1e-12 if d
assert q1 == . & q2 == . & r1 == . if !d
* Scaled Schoenfeld residuals against R's, both forms ("." where R has no
* row: the observations that did not fail).
foreach m in breslow efron {
  quietly cox t x1 x2, dead(d) `m' scaledsch(z*) refine
  chkv z1 `m'_ssch1 1e-7
  chkv z2 `m'_ssch2 1e-7
  drop z1 z2
}
* The score and Schoenfeld residuals with a time-varying covariate, strata
* and entry times, Efron ties with texp(ln(t)) and Breslow ties with
* frequency weights: against R's on the data split at the failure times.
quietly cox t x1 x2, dead(d) efron strata(s) t0(t0) tvc(x1) texp(ln(t)) esr(te*) schoenfeld(tr*) refine
forvalues j = 1/3 {
  chkv te`j' tvres_efron_esr`j' 1e-8
  chkv tr`j' tvres_efron_sch`j' 1e-8
}
drop te? tr?
quietly cox t x1 x2 [fw=w], dead(d) strata(s) t0(t0) tvc(x1) esr(te*) schoenfeld(tr*) refine
forvalues j = 1/3 {
  chkv te`j' tvres_fw_esr`j' 1e-8
  chkv tr`j' tvres_fw_sch`j' 1e-8
}
