* Shifting a covariate by a constant moves no slope, standard error or fit
* statistic of _regress: the least-squares (ols), two-stage (iv) and
* absorbed (ab, absorb(cl)) fits under every weight kind and variance, on
* three random datasets, with x1 (and its instrument z1) shifted by 0, 1e4
* and 1e7, against the fits of tests/ref/regress_shift_ref.py (checked
* there against R's lm and ivreg with the sandwich package's variances).
* Each line is one estimator, weight and variance, with its return code,
* then per shift four flags:
*   1. e(b) within 1e-10 of the reference;
*   2. the standard errors within 1e-10 of the reference;
*   3. e(N) and e(df_r) equal to the reference's, e(F) within 1e-10;
*   4. the slopes and their standard errors within 1e-10 (ten digits) of
*      the fit at shift 0.
* A cell the command refuses shows its return code: hc2 and hc3 are not
* taken with instruments or absorb().
quietly run regress_shift.values
program define shiftcell, rclass
  args ref s tol ftol
  if "`tol'" == "" local tol 1e-10
  if "`ftol'" == "" local ftol `tol'
  tempname b se m
  matrix `b' = e(b)
  matrix `se' = vecdiag(e(V))
  matrix `b' = `b'[1, 1..3]
  matrix `se' = `se'[1, 1..3]
  forvalues j = 1/3 {
    matrix `se'[1, `j'] = sqrt(`se'[1, `j'])
  }
  local ok_b = mreldif(`b', `ref'_`s'_b) < `tol'
  local ok_se = mreldif(`se', `ref'_`s'_se) < `tol'
  local ok_s = e(N) == `ref'_s[1, 1] & e(df_r) == `ref'_s[1, 2]
  if "`ftol'" != "none" local ok_s = `ok_s' & reldif(e(F), `ref'_s[1, 3]) < `ftol'
  matrix `m' = (`b'[1, 1..2], `se'[1, 1..2])
  if "`s'" == "0" matrix shift0 = `m'
  local ok_m = mreldif(`m', shift0) < `tol'
  return local f "`ok_b'`ok_se'`ok_s'`ok_m'"
end
forvalues d = 1/3 {
  drop _all
  quietly set obs `=colsof(data`d'_y)'
  foreach v in x1 x2 z1 y w cl {
    quietly generate double `v' = el(data`d'_`v', 1, _n)
  }
  * ix: importance weights whose sum is not a whole number.
  quietly generate double wx = 1.1 * w
  foreach e in ols iv ab {
    local vces = cond("`e'" == "ols", "mod rob hc2 hc3 cl", "mod rob hc2 cl")
    foreach wt in none fw aw pw iw ix {
      local wc = cond("`wt'" == "none", "", cond("`wt'" == "ix", "[iw=wx]", "[`wt'=w]"))
      foreach v of local vces {
        if "`wt'" == "pw" & "`v'" == "mod" continue
        local vo = cond("`v'" == "mod", "", cond("`v'" == "rob", "robust", cond("`v'" == "cl", "cluster(cl)", "`v'")))
        local line
        local rc 0
        foreach s in 0 1e4 1e7 {
          capture drop x1s z1s
          quietly generate double x1s = x1 + `s'
          quietly generate double z1s = z1 + `s'
          local model = cond("`e'" == "iv", "y x1s x2 (z1s x2)", "y x1s x2")
          local ab = cond("`e'" == "ab", "absorb(cl)", "")
          capture quietly _regress `model' `wc', `vo' `ab'
          local rc = _rc
          if `rc' continue, break
          shiftcell ref_`d'_`e'_`wt'_`v' `s'
          local line "`line' `s':`r(f)'"
        }
        display "`d' `e' `wt' `v': r(`rc')`line'"
      }
    }
  }
}
* hascons: the least-squares and two-stage fits with the user's constant
* column one in the list (and among the instruments) in the place of
* _cons give the reference fits above, one's coefficient and error being
* those of the constant; each shift's flags as above and a fifth, 1 when
* the appended _cons is the one omitted (its coefficient and variance 0).
forvalues d = 1/3 {
  drop _all
  quietly set obs `=colsof(data`d'_y)'
  foreach v in x1 x2 z1 y w cl {
    quietly generate double `v' = el(data`d'_`v', 1, _n)
  }
  quietly generate double wx = 1.1 * w
  quietly generate byte one = 1
  foreach e in ols iv {
    local vces = cond("`e'" == "ols", "mod rob hc2 hc3 cl", "mod rob cl")
    foreach wt in none fw aw pw iw ix {
      local wc = cond("`wt'" == "none", "", cond("`wt'" == "ix", "[iw=wx]", "[`wt'=w]"))
      foreach v of local vces {
        if "`wt'" == "pw" & "`v'" == "mod" continue
        local vo = cond("`v'" == "mod", "", cond("`v'" == "rob", "robust", cond("`v'" == "cl", "cluster(cl)", "`v'")))
        local line
        local rc 0
        foreach s in 0 1e4 1e7 {
          capture drop x1s z1s
          quietly generate double x1s = x1 + `s'
          quietly generate double z1s = z1 + `s'
          local model = cond("`e'" == "iv", "y x1s x2 one (z1s x2 one)", "y x1s x2 one")
          capture quietly _regress `model' `wc', hascons `vo'
          local rc = _rc
          if `rc' continue, break
          local ok_c = _b[_cons] == 0 & _se[_cons] == 0
          shiftcell ref_`d'_`e'_`wt'_`v' `s'
          local line "`line' `s':`r(f)'`ok_c'"
        }
        display "hascons `d' `e' `wt' `v': r(`rc')`line'"
      }
    }
  }
}
* hascons with two indicators that make up the constant (h1 + h2 = 1) in
* the place of one: the least-squares and two-stage fits give the plain
* fits with h1 and _cons at every shift. Per shift, 1 when the slopes and
* standard errors of x1s and x2 are within 1e-10 of the plain fit's, when
* _b[h2] and _b[h1] are those of _cons and _cons + h1 (and _se[h2] that of
* _cons) within 1e-10, and when the appended _cons is the one omitted. The
* two-stage fit ive has h1 and h2 endogenous, cl their instrument (the
* order check off).
forvalues d = 1/3 {
  drop _all
  quietly set obs `=colsof(data`d'_y)'
  foreach v in x1 x2 z1 y w cl {
    quietly generate double `v' = el(data`d'_`v', 1, _n)
  }
  quietly generate byte h1 = w == 1
  quietly generate byte h2 = w != 1
  foreach e in ols iv ive {
    local vces = cond("`e'" == "ols", "mod rob hc2 hc3 cl", "mod rob cl")
    foreach wt in none fw aw pw iw {
      local wc = cond("`wt'" == "none", "", "[`wt'=w]")
      foreach v of local vces {
        if "`wt'" == "pw" & "`v'" == "mod" continue
        local vo = cond("`v'" == "mod", "", cond("`v'" == "rob", "robust", cond("`v'" == "cl", "cluster(cl)", "`v'")))
        local line
        foreach s in 0 1e4 1e7 {
          capture drop x1s z1s
          quietly generate double x1s = x1 + `s'
          quietly generate double z1s = z1 + `s'
          local plain = cond("`e'" == "iv", "y x1s x2 h1 (z1s x2 h1)", cond("`e'" == "ive", "y x1s x2 h1 (z1s x2 cl)", "y x1s x2 h1"))
          local both = cond("`e'" == "iv", "y x1s x2 h1 h2 (z1s x2 h1 h2)", cond("`e'" == "ive", "y x1s x2 h1 h2 (z1s x2 cl)", "y x1s x2 h1 h2"))
          quietly _regress `plain' `wc', `vo'
          matrix ps = (_b[x1s], _b[x2], _se[x1s], _se[x2])
          matrix pc = (_b[_cons], _b[_cons] + _b[h1], _se[_cons])
          quietly _regress `both' `wc', hascons nocheckorder `vo'
          matrix hs = (_b[x1s], _b[x2], _se[x1s], _se[x2])
          matrix hc = (_b[h2], _b[h1], _se[h2])
          local ok = mreldif(ps, hs) < 1e-10
          local okc = mreldif(pc, hc) < 1e-10 & _b[_cons] == 0 & _se[_cons] == 0
          local line "`line' `s':`ok'`okc'"
        }
        display "hascons h1 h2 `d' `e' `wt' `v':`line'"
      }
    }
  }
}
* hascons on two-stage fits whose exogenous regressors do not make up the
* constant: without a constant column (c0), with one only among the
* instruments (ci), both giving the reference fits with _cons, and with one
* as an endogenous regressor (ce, the order check off), which gives them
* with one's coefficient and error those of the constant and _cons
* omitted. Each shift's flags as above and, for ce, a fifth, 1 when the
* appended _cons is the one omitted.
forvalues d = 1/3 {
  drop _all
  quietly set obs `=colsof(data`d'_y)'
  foreach v in x1 x2 z1 y w cl {
    quietly generate double `v' = el(data`d'_`v', 1, _n)
  }
  quietly generate byte one = 1
  foreach c in c0 ci ce {
    foreach wt in none fw aw pw iw {
      local wc = cond("`wt'" == "none", "", "[`wt'=w]")
      foreach v in mod rob cl {
        if "`wt'" == "pw" & "`v'" == "mod" continue
        local vo = cond("`v'" == "mod", "", cond("`v'" == "rob", "robust", "cluster(cl)"))
        local line
        local rc 0
        foreach s in 0 1e4 1e7 {
          capture drop x1s z1s
          quietly generate double x1s = x1 + `s'
          quietly generate double z1s = z1 + `s'
          local model = cond("`c'" == "c0", "y x1s x2 (z1s x2)", cond("`c'" == "ci", "y x1s x2 (z1s x2 one)", "y x1s x2 one (z1s x2)"))
          capture quietly _regress `model' `wc', hascons nocheckorder `vo'
          local rc = _rc
          if `rc' continue, break
          if "`c'" == "ce" {
            * one stands second, after the endogenous x1s: the flags of
            * shiftcell on (x1s, x2, one).
            matrix cb = (_b[x1s], _b[x2], _b[one])
            matrix cse = (_se[x1s], _se[x2], _se[one])
            local f = string(mreldif(cb, ref_`d'_iv_`wt'_`v'_`s'_b) < 1e-10)
            local f = "`f'" + string(mreldif(cse, ref_`d'_iv_`wt'_`v'_`s'_se) < 1e-10)
            local ok_s = e(N) == ref_`d'_iv_`wt'_`v'_s[1, 1] & e(df_r) == ref_`d'_iv_`wt'_`v'_s[1, 2]
            local f = "`f'" + string(`ok_s' & reldif(e(F), ref_`d'_iv_`wt'_`v'_s[1, 3]) < 1e-10)
            matrix cm = (cb[1, 1..2], cse[1, 1..2])
            if "`s'" == "0" matrix shiftce0 = cm
            local f = "`f'" + string(mreldif(cm, shiftce0) < 1e-10)
            local f = "`f'" + string(_b[_cons] == 0 & _se[_cons] == 0)
            local line "`line' `s':`f'"
          }
          else {
            shiftcell ref_`d'_iv_`wt'_`v' `s'
            local line "`line' `s':`r(f)'"
          }
        }
        display "hascons `c' `d' iv `wt' `v': r(`rc')`line'"
      }
    }
  }
}
* Predictions after the least-squares fit: the standard errors, the
* leverage and the statistics made from them do not move with the shift:
* within 1e-9 of the shift-0 values at every observation, and 1e-8 for the
* standardized and studentized residuals, whose residuals y - xb carry the
* rounding of xb's terms of 1e7 (aweights take stdp and hat only).
forvalues d = 1/3 {
  drop _all
  quietly set obs `=colsof(data`d'_y)'
  foreach v in x1 x2 y w {
    quietly generate double `v' = el(data`d'_`v', 1, _n)
  }
  foreach wt in none fw aw {
    local wc = cond("`wt'" == "none", "", "[`wt'=w]")
    local stats = cond("`wt'" == "aw", "stdp hat", "stdp stdf stdr hat cooksd rstandard rstudent")
    local line
    foreach s in 0 1e4 1e7 {
      capture drop x1s
      quietly generate double x1s = x1 + `s'
      quietly _regress y x1s x2 `wc'
      local ok 1
      foreach st of local stats {
        capture drop p_`st'
        quietly _predict double p_`st', `st'
        if "`s'" == "0" {
          capture drop p0_`st'
          quietly generate double p0_`st' = p_`st'
        }
        capture drop dif
        quietly generate double dif = reldif(p_`st', p0_`st')
        quietly summarize dif
        local tol = cond(inlist("`st'", "rstandard", "rstudent"), 1e-8, 1e-9)
        local ok = `ok' & r(max) < `tol'
      }
      local line "`line' `s':`ok'"
    }
    display "predict `d' `wt':`line'"
  }
}
* A near-collinear fit (x2 within 1e-4 of x1) with sampling weights and
* clusters: the flags as above within 1e-6 (its conditioning costs eight
* digits; its F, a quadratic form in the inverse of the slopes' nearly
* singular variance, keeps none and is not compared), and v 1 when no
* variance in e(V) is negative.
drop _all
quietly set obs `=colsof(data4_y)'
foreach v in x1 x2 y w cl {
  quietly generate double `v' = el(data4_`v', 1, _n)
}
local line
foreach s in 0 1e4 1e7 {
  capture drop x1s
  quietly generate double x1s = x1 + `s'
  quietly _regress y x1s x2 [pw=w], cluster(cl)
  shiftcell ref_4_ols_pw_cl `s' 1e-6 none
  tempname V
  matrix `V' = vecdiag(e(V))
  local ok_v = `V'[1, 1] >= 0 & `V'[1, 2] >= 0 & `V'[1, 3] >= 0
  local line "`line' `s':`r(f)' v `ok_v'"
}
display "4 ols pw cl:`line'"
* Factor-variable design columns (i.w, an indicator per weight value) give
* the fit with hand-made indicators at every shift: slopes and standard
* errors of x1s and x2 within 1e-12 (unweighted, and with cl as frequency
* weights).
drop _all
quietly set obs `=colsof(data1_y)'
foreach v in x1 x2 y w cl {
  quietly generate double `v' = el(data1_`v', 1, _n)
}
quietly generate byte w2 = w == 2
quietly generate byte w3 = w == 3
foreach wt in none fw {
  local wc = cond("`wt'" == "none", "", "[fw=cl]")
  foreach v in mod rob cl {
    local vo = cond("`v'" == "mod", "", cond("`v'" == "rob", "robust", "cluster(cl)"))
    local line
    foreach s in 0 1e4 1e7 {
      capture drop x1s
      quietly generate double x1s = x1 + `s'
      quietly _regress y x1s x2 i.w `wc', `vo'
      matrix f = (_b[x1s], _b[x2], _se[x1s], _se[x2])
      quietly _regress y x1s x2 w2 w3 `wc', `vo'
      matrix h = (_b[x1s], _b[x2], _se[x1s], _se[x2])
      local ok = mreldif(f, h) < 1e-12
      local line "`line' `s':`ok'"
    }
    display "fv `wt' `v':`line'"
  }
}
* The same with absorb(cl), for the model and cluster variances (the
* robust one of an absorbed factor-variable fit keeps eleven digits).
foreach v in mod cl {
  local vo = cond("`v'" == "mod", "", "cluster(cl)")
  local line
  foreach s in 0 1e4 1e7 {
    capture drop x1s
    quietly generate double x1s = x1 + `s'
    quietly _regress y x1s x2 i.w, absorb(cl) `vo'
    matrix f = (_b[x1s], _b[x2], _se[x1s], _se[x2])
    quietly _regress y x1s x2 w2 w3, absorb(cl) `vo'
    matrix h = (_b[x1s], _b[x2], _se[x1s], _se[x2])
    local ok = mreldif(f, h) < 1e-12
    local line "`line' `s':`ok'"
  }
  display "fv absorb `v':`line'"
}
