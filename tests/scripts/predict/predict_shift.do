* What _predict forms from a fit's variance does not move when the
* covariates move: x1 and x2 both shifted by 0, 1e4, 1e7 and 1e9 (the data
* are multiples of 1/64, so that every shifted value is exact), after
* _regress with each variance (mod, robust, hc2, hc3, cluster), also with
* the user's constant column one in the list (hascons), after the
* two-stage _regress with z1 the instrument of x1 (iv: mod, robust,
* cluster; z1 shifted with x1), and after _logit
* and _probit (mod, robust, cluster) and, after _mlogit (base outcome 1;
* mod, robust, cluster), stdp of the equations #1 and #2 (stdp1, stdp2) and
* stddp between them, stdp after _tobit censored at 0, and stdp after
* _huber yt w on the least-squares fit (mod: single observations; cl:
* group(cl)), unweighted and with frequency weights, against
* tests/ref/predict_shift_ref.py (checked there against R's lm, sandwich
* and glm). Each line is one estimator, weight, variance and statistic,
* with a flag per shift: every observation within 1e-9 of the reference
* (the likelihood fits, which stop at their convergence tolerance, within
* 1e-6, the tobit 1e-5) and within 1e-9 of the same prediction at shift 0.
* The last flag, p8, is 1 when the fits and predictions on eight
* processors (the fits' and the predictions' thresholds lowered) give
* values within 1e-12 of those on one, at every shift.
quietly run predict_shift.values
quietly set obs `=colsof(data_y)'
foreach v in x1 x2 y yb w cl ym yt z1 {
  quietly generate double `v' = el(data_`v', 1, _n)
}
quietly generate double one = 1
program define fitcell
  args est wt vce s
  local wc = cond("`wt'" == "none", "", "[fw=w]")
  local vo = cond("`vce'" == "mod", "", cond("`vce'" == "rob", "robust", cond("`vce'" == "cl", "cluster(cl)", "`vce'")))
  if "`est'" == "reg" quietly _regress y x1s x2s `wc', `vo'
  if "`est'" == "hasc" quietly _regress y x1s x2s one `wc', `vo' hascons
  if "`est'" == "iv" quietly _regress y x1s x2s (z1s x2s) `wc', `vo'
  if "`est'" == "logit" quietly _logit yb x1s x2s `wc', `vo'
  if "`est'" == "probit" quietly _probit yb x1s x2s `wc', `vo'
  if "`est'" == "mlogit" quietly _mlogit ym x1s x2s `wc', `vo' baseoutcome(1)
  if "`est'" == "tobit" quietly _tobit yt x1s x2s `wc', ll(0)
  if "`est'" == "huber" {
    quietly _regress y x1s x2s `wc'
    quietly _huber yt w `wc', `=cond("`vce'" == "cl", "group(cl)", "")'
  }
end
program define runall
  args tag
  foreach s in 0 1e4 1e7 1e9 {
    capture drop x1s x2s z1s
    quietly generate double x1s = x1 + `s'
    quietly generate double x2s = x2 + `s'
    quietly generate double z1s = z1 + `s'
    foreach est in reg hasc iv logit probit mlogit tobit huber {
      local vces = cond(inlist("`est'", "iv", "logit", "probit", "mlogit"), "mod rob cl", cond("`est'" == "tobit", "mod", cond("`est'" == "huber", "mod cl", "mod rob hc2 hc3 cl")))
      foreach wt in none fw {
        foreach vce of local vces {
          fitcell `est' `wt' `vce' `s'
          local stats = cond("`vce'" == "mod" & !inlist("`est'", "iv", "logit", "probit", "mlogit", "tobit", "huber"), "stdp stdf stdr hat cooksd rstandard rstudent", "stdp")
          if "`est'" == "mlogit" local stats stdp1 stdp2 stddp
          foreach st of local stats {
            local v `tag'_`est'_`wt'_`vce'_`st'_`s'
            local po `st'
            if "`st'" == "stdp1" local po stdp equation(#1)
            if "`st'" == "stdp2" local po stdp equation(#2)
            if "`st'" == "stddp" local po stddp equation(#1, #2)
            quietly _predict double `v', `po'
          }
        }
      }
    }
  }
end
quietly set processors 1
runall p1
quietly set debug on
quietly set processors `=min(8, c(processors_max))'
foreach t in PREDICT REG2 REG2IV ML PROBIT MLOGIT TOBIT COL MARK {
  set vx MIN_`t' 1
}
runall p8
foreach t in PREDICT REG2 REG2IV ML PROBIT MLOGIT TOBIT COL MARK {
  set vx MIN_`t'
}
quietly set processors 1
quietly set debug off
foreach est in reg hasc iv logit probit mlogit tobit huber {
  local vces = cond(inlist("`est'", "iv", "logit", "probit", "mlogit"), "mod rob cl", cond("`est'" == "tobit", "mod", cond("`est'" == "huber", "mod cl", "mod rob hc2 hc3 cl")))
  local rest = cond("`est'" == "hasc", "reg", "`est'")
  foreach wt in none fw {
    foreach vce of local vces {
      local stats = cond("`vce'" == "mod" & !inlist("`est'", "iv", "logit", "probit", "mlogit", "tobit", "huber"), "stdp stdf stdr hat cooksd rstandard rstudent", "stdp")
      if "`est'" == "mlogit" local stats stdp1 stdp2 stddp
      foreach st of local stats {
        local line
        local same 1
        foreach s in 0 1e4 1e7 1e9 {
          local v `est'_`wt'_`vce'_`st'_`s'
          capture drop ref dif
          quietly generate double ref = el(ref_`rest'_`wt'_`vce'_`st', 1, _n)
          quietly generate double dif = reldif(p1_`v', ref)
          quietly summarize dif
          local tol = cond("`est'" == "tobit", 1e-5, cond(inlist("`est'", "logit", "probit", "mlogit"), 1e-6, 1e-9))
          local ok = r(N) == _N & r(max) < `tol'
          quietly replace dif = reldif(p1_`v', p1_`est'_`wt'_`vce'_`st'_0)
          quietly summarize dif
          local line "`line' `s':`=`ok' & r(N) == _N & r(max) < 1e-9'"
          quietly replace dif = reldif(p8_`v', p1_`v')
          quietly summarize dif
          local same = `same' & r(N) == _N & r(max) < 1e-12
        }
        display "`est' `wt' `vce' `st':`line' p8:`same'"
      }
    }
  }
}
* Beside the table: the version-10 anova of y on the factor a and the
* continuous x1 shifted the same way, its partial sums of squares of a and
* of x1, e(rss) and e(mss) within 1e-9 of the reference (drop1 of R's lm),
* then the same on eight processors with the anova's thresholds lowered.
program define anovacell, rclass
  args s
  capture drop xs
  quietly generate double xs = x1 + `s'
  version 10: quietly _anova10 y a xs, continuous(xs)
  tempname m
  matrix `m' = (e(ss_1), e(ss_2), e(rss), e(mss))
  return scalar ok = mreldif(`m', ref_anova10) < 1e-9
end
quietly generate double a = el(data_a, 1, _n)
foreach p in 1 8 {
  if `p' == 8 {
    quietly set debug on
    quietly set processors `=min(8, c(processors_max))'
    foreach t in ANOVA ANOHYPO ANOTAB {
      set vx MIN_`t' 1
    }
  }
  local line
  foreach s in 0 1e4 1e7 1e9 {
    anovacell `s'
    local line "`line' `s':`r(ok)'"
  }
  display "anova10 p`p':`line'"
}
foreach t in ANOVA ANOHYPO ANOTAB {
  set vx MIN_`t'
}
quietly set processors 1
quietly set debug off
* And the manova of (y, yt) on the same terms, in its version-10 form and
* as _manova: Wilks' lambda of the model test within 1e-12 of the
* reference (det(E) / det(T) of R's lm) with x1 shifted by 0, 1e4, 1e7 and
* 1e9.
foreach c in manova10 manova {
  local line
  foreach s in 0 1e4 1e7 1e9 {
    capture drop xs
    quietly generate double xs = x1 + `s'
    if "`c'" == "manova10" version 10: quietly _manova10 y yt = a xs, continuous(xs)
    else quietly _manova y yt = i.a c.xs
    local line "`line' `s':`=reldif(el(e(stat_m), 1, 1), ref_manova10[1, 1]) < 1e-12'"
  }
  display "`c':`line'"
}
* _manova centres its cross products whatever the level: a covariate
* f x1 + s whose level s is below a hundred times its spread (the raw sums
* were kept for those) gives the same Wilks' lambda within 1e-14 (x1 times
* f rounds; the test is invariant to it but for that rounding).
local line
foreach c in 150.3/1e4 1503.7/1e5 15037.1/1e6 {
  gettoken f s : c, parse("/")
  local s = substr("`s'", 2, .)
  capture drop xs
  quietly generate double xs = x1 * `f' + `s'
  quietly _manova y yt = i.a c.xs
  local line "`line' `c':`=reldif(el(e(stat_m), 1, 1), ref_manova10[1, 1]) < 1e-14'"
}
display "manova spread:`line'"
