* _clogit against R's survival::clogit (exact) and statsmodels'
* ConditionalLogit: tests/ref/clogit_ref.py. Coefficients within 1e-7,
* standard errors within 1e-4, likelihoods within 1e-8.
quietly run clogit_fixture.values
include clogit_fixture.inc
program define close
  args ref
  tempname b se
  matrix `b' = e(b)
  matrix `se' = vecdiag(e(V))
  forvalues j = 1/`=colsof(`se')' {
    matrix `se'[1, `j'] = sqrt(`se'[1, `j'])
  }
  local ok_b = mreldif(`b', `ref'_b) < 1e-7
  local ok_se = mreldif(`se', `ref'_se) < 1e-4
  display "`ref' b `ok_b' se `ok_se' ll " (reldif(e(ll), `ref'_ll) < 1e-8) " N " e(N)
end
* Two positives in three groups, one all-negative group, z constant
* within groups.
_clogit y x1 x2 z, group(g)
close ref
display "ll_0 " (reldif(e(ll_0), ref_ll0) < 1e-12) " chi2 " (reldif(e(chi2), ref_chi2) < 1e-7)
display "`e(chi2type)' `e(group)' `e(cmd)' `e(depvar)' `e(predict)' `e(properties)'"
matrix b = e(b)
display colsof(b) " `: colnames b'"
count if e(sample)
count if e(sample) & g == 13
* Replay, odds ratios, and the switches.
_clogit, or
quietly _clogit y x1 x2 z, group(g) nodisplay
_clogit y x1 x2 z, group(g) nowarn nodisplay
close ref
_clogit y x1 x2, strata(g) nolog nodisplay
close ref
* One positive outcome per group.
quietly _clogit y x1 x2 if g >= 4, group(g)
close ref_g4
* Frequency weights constant within groups are replicated groups; the
* note counts weighted observations. Importance weights give the same
* estimates and count the observations.
_clogit y x1 x2 [fw=w], group(g) nolog nodisplay
close ref_fw
quietly _clogit y x1 x2 [iw=w], group(g)
matrix b = e(b)
display "iw b " (mreldif(b, ref_fw_b) < 1e-7) " N " e(N) " `e(wtype)'"
* An offset varying within groups: ll_0 at b = 0 with it. One constant
* within groups is omitted.
quietly _clogit y x1 x2, group(g) offset(o)
close ref_off
display "off ll_0 " (reldif(e(ll_0), ref_off_ll0) < 1e-10) " `e(offset)'"
_clogit y x1 x2, group(g) offset(oc) nolog nodisplay
close ref
display "oc ll_0 " (reldif(e(ll_0), ref_ll0) < 1e-12) " [`e(offset)']"
* String and strL group variables delimit the same groups.
quietly _clogit y x1 x2, group(g)
matrix b0 = e(b)
generate str3 gs = "g" + string(g)
generate strL gl = "group " + string(g)
foreach v in gs gl {
  quietly _clogit y x1 x2, group(`v')
  matrix b = e(b)
  display "`v' " (mreldif(b, b0) < 1e-12) " " e(N) " `e(group)'"
}
* Linear predictions and their standard errors after the fit.
quietly _clogit y x1 x2, group(g)
_predict double xb, xb
_predict double se, stdp
generate double rxb = reldif(xb, el(ref_xb, 1, _n))
generate double rse = reldif(se, el(ref_stdp, 1, _n))
summarize rxb, meanonly
display "xb " (r(max) < 1e-7)
summarize rse, meanonly
display "stdp " (r(max) < 1e-4)
* Preliminary coefficients worse than zero: the fit starts from zero
* (iteration 0 is at the closed-form ll_0, -4 ln 3 - 2 ln 3).
drop _all
input byte g double x byte y
1 10 1
1 10 1
1 10.5 0
2 10 1
2 10 1
2 10.5 0
3 10 0
3 10.5 1
3 10.5 1
4 0 1
4 .5 0
4 .5 0
5 0 1
5 .5 0
5 .5 0
6 0 0
6 0 0
6 .5 1
end
quietly _regress y x
display "least squares " (_b[x] > 0)
_clogit y x, group(g) nodisplay
display %9.6f e(ll_0) " " %9.6f -6*ln(3) " " (_b[x] < 0)
* The group walk in pieces on several threads: the same notes, omitted
* covariate, sample and estimates as in one pass.
quietly run clogit_fixture.values
include clogit_fixture.inc
set debug on
set vx MIN_MARK 1
quietly set processors 1
_clogit y x1 x2 z, group(g) nodisplay
matrix b1 = e(b)
matrix V1 = e(V)
scalar ll1 = e(ll)
quietly count if e(sample)
scalar n1 = r(N)
quietly set processors `=min(4, c(processors_max))'
_clogit y x1 x2 z, group(g) nodisplay
matrix b4 = e(b)
matrix V4 = e(V)
quietly count if e(sample)
display "threads " (mreldif(b1, b4) < 1e-12) (mreldif(V1, V4) < 1e-10) (reldif(ll1, e(ll)) < 1e-13) (n1 == r(N)) " " e(N) " " r(N)
quietly set processors 1
