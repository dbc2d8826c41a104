* cox after the fit: the martingale residuals with a covariate far from
* zero, the baseline hazard sums of an Efron fit past a survivor that has
* gone missing (tests/ref/cox_post_ref.py), and the score residuals of a
* weighted evaluation.
quietly run cox_post.values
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
* The martingale residuals depend on the covariates only through ratios
* of risks: a shift of x1 by 1e4 or 1e7 leaves every residual where it
* was, under each ties method, with strata, entry times and weights.
program define chkshift
  args w opts
  quietly cox t x1 x2 `w', dead(d) `opts' mgale(m0)
  foreach c in 1e4 1e7 {
    quietly gen double xs = x1 + `c'
    quietly cox t xs x2 `w', dead(d) `opts' mgale(m1)
    assert !missing(m1) & reldif(m1, m0) < 1e-7
    drop xs m1
  }
  drop m0
end
chkshift "" "breslow"
chkshift "" "efron"
chkshift "" "exactp"
chkshift "" "exactm"
chkshift "" "efron strata(s) t0(t0)"
chkshift "" "exactp strata(s)"
chkshift "[fw=w]" "breslow strata(s) t0(t0)"
chkshift "[fw=w]" "exactm t0(t0)"
* So do the score and the Schoenfeld residuals, raw and scaled, with a
* time-varying covariate among them too.
program define chkres
  args w opts
  local res esr(ea*) schoenfeld(ra*) scaledsch(ca*)
  local vl ea* ra* ca*
  if strpos("`opts'", "exact") {
    local res esr(ea*)
    local vl ea*
  }
  quietly cox t x1 x2 `w', dead(d) `opts' `res'
  local res2 : subinstr local res "a*" "b*", all
  foreach c in 1e4 1e7 {
    quietly gen double xs = x1 + `c'
    quietly cox t xs x2 `w', dead(d) `opts' `res2'
    foreach v of varlist `vl' {
      local u = subinstr("`v'", "a", "b", 1)
      assert missing(`v') == missing(`u') & (missing(`v') | reldif(`u', `v') < 1e-7)
    }
    drop xs `: subinstr local vl "a*" "b*", all'
  }
  drop `vl'
end
chkres "" "breslow"
chkres "" "efron"
chkres "" "exactm"
chkres "" "exactp strata(s)"
chkres "" "efron strata(s) t0(t0)"
chkres "" "breslow strata(s) t0(t0) tvc(x1)"
chkres "" "efron t0(t0) tvc(x1) texp(ln(t))"
chkres "[fw=w]" "breslow strata(s) t0(t0)"
chkres "[pw=w]" "breslow t0(t0) tvc(x2)"
* With weights the score and martingale residuals of an evaluation at b
* (lnf()) are per observation, as those of a fit that stops at b.
matrix bb = (0.3, -0.2)
foreach m in breslow exactm {
  quietly cox t x1 x2 [fw=w], dead(d) `m' lnf(f) matfrom(bb) esr(ea*) mgale(ma)
  quietly cox t x1 x2 [fw=w], dead(d) `m' iterate(0) matfrom(bb) esr(eb*) mgale(mb)
  assert reldif(ea1, eb1) < 1e-12 & reldif(ea2, eb2) < 1e-12 & reldif(ma, mb) < 1e-12
  drop ea* eb* ma mb
}
* Efron ties at b = 0.5: the first failure time takes the whole risk set,
* two failures of unequal risk, so the survivor factor of the second stage
* has a negative base and the baseline survivor is missing from then on;
* the cumulative hazard and the hazard contributions of the later failure
* times (observations entering at 6 and 7) go on from their own sums.
clear
input t d x t0
5 1 0 0
5 1 2 0
8 1 1 6
9 0 0 6
10 1 -1 6
12 0 0.5 7
end
matrix bb = (0.5)
quietly cox t x, dead(d) t0(t0) efron lnf(f) matfrom(bb) basesurv(sv) basechazard(ch) basehc(hc)
forvalues i = 1/6 {
  assert missing(sv[`i']) & reldif(ch[`i'], ref_ch[1,`i']) < 1e-12
  assert missing(hc[`i']) == (ref_hc[1,`i'] < 0)
  assert ref_hc[1,`i'] < 0 | reldif(hc[`i'], ref_hc[1,`i']) < 1e-12
}
