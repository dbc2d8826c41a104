* Moving the covariates by a constant moves the constant (or the cut
* points) of a likelihood fit and nothing else. The binary, ordered and
* multinomial fits under every weight kind and variance they take (as in
* ml_weights_ref.do), on three random datasets of
* tests/ref/ml_shift_ref.py, with both covariates moved by 0, 1e4 and 1e7:
*   - across the shifts the slopes, their standard errors and the log
*     likelihood agree within 1e-10 (each shift's fit takes the same steps;
*     what differs is the rounding of the sums);
*   - at every shift they agree with the reference fits (checked there
*     against R's glm, polr, multinom, svyglm and svyolr and statsmodels):
*     the estimates within 1e-8, the standard errors within 1e-4 (the
*     variance is the one at the last point the maximiser evaluates, a step
*     short of the estimates), the log likelihood within 1e-8 (also the
*     one at that point); at the shift 0 the constants and cut points as
*     well.
* The censored-normal, conditional-logit and Cox fits have no reference
* here: their slopes, errors and log likelihood agree across the shifts.
quietly run ml_shift_ref.values
quietly run ml_shift_ref.inc
* The entries of e(b) that are slopes, by model.
local slopes_lg 1 2
local slopes_pb 1 2
local slopes_olg 1 2
local slopes_opb 1 2
local slopes_mlg 1 2 4 5
program define pick
  args out from cols
  local first 1
  foreach j of local cols {
    if `first' matrix `out' = `from'[1, `j']
    else matrix `out' = `out', `from'[1, `j']
    local first 0
  }
end
program define fitvals
  tempname V
  matrix fb = e(b)
  matrix `V' = vecdiag(e(V))
  matrix fse = `V'
  forvalues j = 1/`=colsof(`V')' {
    matrix fse[1, `j'] = sqrt(`V'[1, `j'])
  }
  scalar fll = e(ll)
end
* One model at one shift: 1 for each agreement with the shift 0 fit (b0,
* se0, ll0) and, with a reference ref, with it.
program define compare
  args cols ref shift
  fitvals
  pick sb fb "`cols'"
  pick sse fse "`cols'"
  if `shift' == 0 {
    matrix b0 = sb
    matrix se0 = sse
    scalar ll0 = fll
  }
  local same = mreldif(sb, b0) < 1e-10 & mreldif(sse, se0) < 1e-10 & reldif(fll, ll0) < 1e-10
  if "`ref'" == "" {
    display "    `shift': same `same'"
    exit
  }
  pick rb `ref'_b "`cols'"
  pick rse `ref'_se "`cols'"
  local ok_b = mreldif(sb, rb) < 1e-8
  if `shift' == 0 local ok_b = `ok_b' & mreldif(fb, `ref'_b) < 1e-8
  local ok_se = mreldif(sse, rse) < 1e-4
  local ok_ll = reldif(fll, `ref'_ll) < 1e-8
  display "    `shift': same `same', ref b `ok_b' se `ok_se' ll `ok_ll'"
end
forvalues d = 1/3 {
  foreach e in lg pb olg opb mlg {
    local c = cond("`e'" == "lg", "_logit yb", cond("`e'" == "pb", "_probit yb", cond("`e'" == "olg", "_ologit yo", cond("`e'" == "opb", "_oprobit yo", "_mlogit ym"))))
    foreach wt in none fw aw pw iw {
      if inlist("`e'", "lg", "pb") & "`wt'" == "aw" continue
      local wc = cond("`wt'" == "none", "", "[`wt'=w]")
      foreach v in mod rob cl {
        if "`wt'" == "pw" & "`v'" == "mod" continue
        if "`wt'" == "iw" & "`v'" != "mod" continue
        local vo = cond("`v'" == "mod", "", cond("`v'" == "rob", "robust", "cluster(cl)"))
        display "`d' `e' `wt' `v'"
        foreach s in 0 1e4 1e7 {
          capture drop z1
          capture drop z2
          generate double z1 = x1 + `s'
          generate double z2 = x2 + `s'
          capture quietly `c' z1 z2 `wc' if ds == `d', `vo'
          if _rc {
            display "    `s': r(" _rc ")"
            continue
          }
          compare "`slopes_`e''" ref`d'_`e'_`wt'_`v' `s'
        }
      }
    }
  }
  * The multinomial fit under a linear constraint across its equations
  * (the constraint binds the raw slopes, which the shift leaves alone).
  constraint 1 [1]z1 = [3]z2
  foreach wt in none fw aw pw iw {
    local wc = cond("`wt'" == "none", "", "[`wt'=w]")
    foreach v in mod rob cl {
      if "`wt'" == "pw" & "`v'" == "mod" continue
      if "`wt'" == "iw" & "`v'" != "mod" continue
      local vo = cond("`v'" == "mod", "", cond("`v'" == "rob", "robust", "cluster(cl)"))
      display "`d' mlg `wt' `v', constraints(1)"
      foreach s in 0 1e4 1e7 {
        capture drop z1
        capture drop z2
        generate double z1 = x1 + `s'
        generate double z2 = x2 + `s'
        capture quietly _mlogit ym z1 z2 `wc' if ds == `d', `vo' constraints(1)
        if _rc {
          display "    `s': r(" _rc ")"
          continue
        }
        compare "`slopes_mlg'" "" `s'
      }
    }
  }
  foreach c in "_tobit yo" "_cnreg yo" "_clogit yb" {
    foreach wt in none fw aw iw {
      if "`c'" == "_clogit yb" & "`wt'" != "none" continue
      local wc = cond("`wt'" == "none", "", "[`wt'=w]")
      local o = cond("`c'" == "_tobit yo", "ll(1)", cond("`c'" == "_cnreg yo", "censored(cens)", "group(cl)"))
      local cols = cond("`c'" == "_clogit yb", "1 2", "1 2 4")
      display "`d' `c' `wt'"
      foreach s in 0 1e4 1e7 {
        capture drop z1
        capture drop z2
        capture drop cens
        generate double z1 = x1 + `s'
        generate double z2 = x2 + `s'
        generate byte cens = -(yo == 1)
        capture quietly `c' z1 z2 `wc' if ds == `d', `o'
        if _rc {
          display "    `s': r(" _rc ")"
          continue
        }
        compare "`cols'" "" `s'
      }
    }
  }
}
* Cox regression (no constant: the partial likelihood itself does not
* depend on where the covariates lie) across the shifts, under every
* weight and variance it takes.
capture drop t
generate double t = 1 + mod(_n*7, 13) + x2
forvalues d = 1/3 {
  foreach wt in none fw pw iw {
    local wc = cond("`wt'" == "none", "", "[`wt'=w]")
    foreach v in mod rob cl {
      if "`wt'" == "iw" & "`v'" != "mod" continue
      local vo = cond("`v'" == "mod", "", cond("`v'" == "rob", "robust", "cluster(cl)"))
      display "`d' cox `wt' `v'"
      foreach s in 0 1e4 1e7 {
        capture drop z1
        capture drop z2
        generate double z1 = x1 + `s'
        generate double z2 = x2 + `s'
        capture quietly cox t z1 z2 `wc' if ds == `d', dead(yb) `vo'
        if _rc {
          display "    `s': r(" _rc ")"
          continue
        }
        compare "1 2" "" `s'
      }
    }
  }
}
* The parallel evaluators and score loops read the centred regressors as
* the serial ones do (on as many as four processors; on one the same
* serial fits again).
quietly set processors `=min(4, c(processors_max))'
set vx MIN_PROBIT 1
set vx MIN_ORDPL 1
set vx MIN_MLOGIT 1
foreach e in lg pb olg mlg {
  local c = cond("`e'" == "lg", "_logit yb", cond("`e'" == "pb", "_probit yb", cond("`e'" == "olg", "_ologit yo", "_mlogit ym")))
  foreach v in mod rob cl {
    local vo = cond("`v'" == "mod", "", cond("`v'" == "rob", "robust", "cluster(cl)"))
    display "1 `e' none `v', processors"
    foreach s in 0 1e7 {
      capture drop z1
      capture drop z2
      generate double z1 = x1 + `s'
      generate double z2 = x2 + `s'
      capture quietly `c' z1 z2 if ds == 1, `vo'
      if _rc {
        display "    `s': r(" _rc ")"
        continue
      }
      compare "`slopes_`e''" ref1_`e'_none_`v' `s'
    }
  }
}
quietly set processors 1
* _rmcoll keeps a covariate far from zero and drops only what is collinear
* with the others and the constant, at every shift and weight.
foreach s in 0 1e4 1e7 {
  foreach wt in none fw aw pw iw {
    local wc = cond("`wt'" == "none", "", "[`wt'=w]")
    capture drop z1
    capture drop z3
    generate double z1 = x1 + `s'
    generate double z3 = 2*x1 + `s'
    quietly _rmcoll z1 x2 `wc'
    local keep1 "`r(varlist)'"
    quietly _rmcoll z1 z3 x2 `wc'
    display "`s' `wt': `keep1' | `r(varlist)' (`r(k_omitted)' omitted)"
  }
}
