* _XTLLCalc as a random-effects estimator calls it, checked against
* tests/ref/xtre_ref.py (xtllcalc.inc): three panels of 1, 3 and 4
* observations, panel 2 weighted 2; observations 9-12 lie outside the sample.
quietly include xtllcalc.inc
set obs 12
generate byte id = cond(_n == 1, 1, cond(_n <= 4, 2, cond(_n <= 8, 3, 4)))
generate double x1 = mod(_n*7, 11)/8 - .5
generate double x2 = mod(_n*5, 13)/10 - .6
generate byte yb = mod(_n*3 + id, 4) < 2
generate byte yc = mod(_n*5 + id, 4)
generate double y1 = x1 + mod(_n*3, 7)/5 - .6
generate double y2 = y1 + .5 + mod(_n, 3)/4
generate byte cv = 1 + mod(_n, 4)
generate byte w = cond(id == 2, 2, 1)
generate double xbb = .4*x1 - .3*x2 + .2
generate double xbi = .5*x1 - .4*x2 + .1
generate double ll = 7
generate double sh = .
generate double hh = .
matrix b = (.4, -.3, .2, -.2)
matrix colnames b = x1 x2 _cons lnsig2u
matrix bi = (.5, -.4, .1, .8, .7)
matrix colnames bi = x1 x2 _cons sigma_u sigma_e
* Checks lnf() against the running totals in `ref' (at `tol' relative), and
* that it holds 0 inside the panels and is untouched outside the sample.
program define endchk
  args ref tol
  local ok = abs(ll[1] - `ref'[1,1]) <= `tol'*abs(`ref'[1,1]) & abs(ll[4] - `ref'[1,2]) <= `tol'*abs(`ref'[1,2]) & abs(ll[8] - `ref'[1,3]) <= `tol'*abs(`ref'[1,3])
  quietly count if ll != 0 & inlist(_n, 2, 3, 5, 6, 7)
  local zero = r(N) == 0
  quietly count if ll != 7 & _n > 8
  display "lnf `ok' zeros `zero' outside `=r(N) == 0'"
end
* Plain rule: lnf(), g() and negH() of each family.
foreach fam in probit logit cloglog poisson intreg {
  if "`fam'" == "intreg" {
    local call y1 y2 x1 x2 in 1/8, xbeta(xbi) b(bi) cvar(cv)
  }
  else {
    local call = cond("`fam'" == "poisson", "yc", "yb") + " x1 x2 in 1/8, xbeta(xbb) b(b)"
  }
  _XTLLCalc `call' w(w) lnf(ll) g(G) negH(NH) ivar(id) noadapt `fam'
  display "`fam'"
  matrix NHt = NH'
  endchk ref_`fam'_ll 1e-10
  display "g " mreldif(G, ref_`fam'_g) < 1e-6 " negH " mreldif(NH, ref_`fam'_nh) < 1e-6 " symmetric " mreldif(NH, NHt) == 0
  display "`: rownames G' | `: colnames G' | `: rownames NH' | `: colnames NH'"
}
* madapt: the posterior moments centre the rule; lnf() is near the integral.
foreach fam in probit logit cloglog poisson intreg {
  if "`fam'" == "intreg" {
    local call y1 y2 x1 x2 in 1/8, xbeta(xbi) b(bi) cvar(cv)
  }
  else {
    local call = cond("`fam'" == "poisson", "yc", "yb") + " x1 x2 in 1/8, xbeta(xbb) b(b)"
  }
  quietly replace sh = 1
  quietly replace hh = 0
  _XTLLCalc `call' w(w) lnf(ll) g(G) negH(NH) ivar(id) shat(sh) hh(hh) madapt `fam'
  display "`fam' madapt"
  * The one-observation complementary log-log panel's skewed integrand
  * leaves 4e-6 at 12 points.
  endchk ref_`fam'_int `=cond("`fam'" == "cloglog", 5e-6, 1e-6)'
  quietly count if (sh != sh[_n-1] | hh != hh[_n-1]) & id == id[_n-1] & _n <= 8
  display "constant within panels " r(N) == 0
}
* todo(0): the log likelihood alone, zero g() and negH() with b's names.
_XTLLCalc yb x1 x2 in 1/8, xbeta(xbb) b(b) w(w) lnf(ll) g(G) negH(NH) ivar(id) noadapt logit todo(0)
endchk ref_logit_ll 1e-10
matrix list G
matrix list NH
* The messages and codes; a refusal leaves lnf(), g() and negH() as they were.
* A variable option naming no variable is refused as one left out: xbeta(),
* w(), lnf() and cvar() with 101, ivar(), shat() and hh() with their
* message and 100, and the others as incorrectly specified (198).
quietly _XTLLCalc yb x1 x2 in 1/8, xbeta(xbb) b(b) w(w) lnf(ll) g(G) negH(NH) ivar(id) noadapt logit
matrix G0 = G
matrix NH0 = NH
local all xbeta(xbb) w(w) lnf(ll) b(b) g(G) negH(NH) ivar(id)
matrix bs = (.4, -.3, .2)
matrix b2 = b \ b
foreach c in "yb x1 x2 in 1/8, `all' noadapt logit quad(13)" "yb x1 x2 in 1/8, `all' noadapt logit quad(196)" "yb x1 x2 in 1/8, xbeta(xbb) w(w) lnf(ll) b(bs) g(G) negH(NH) ivar(id) noadapt logit" "yb x1 in 1/8, `all' noadapt logit" "yb x1 x2 in 1/8, `all' noadapt logit noconstant" "y1 y2 x1 x2 in 1/8, xbeta(xbi) w(w) lnf(ll) b(b) g(G) negH(NH) ivar(id) noadapt intreg cvar(cv)" ", `all' noadapt logit" "yb x1 x2 in 1/8, w(w) lnf(ll) b(b) g(G) negH(NH) ivar(id) noadapt logit" "yb x1 x2 in 1/8, xbeta(xbb) lnf(ll) b(b) g(G) negH(NH) ivar(id) noadapt logit" "yb x1 x2 in 1/8, xbeta(xbb) w(w) b(b) g(G) negH(NH) ivar(id) noadapt logit" "y1 y2 x1 x2 in 1/8, xbeta(xbi) w(w) lnf(ll) b(bi) g(G) negH(NH) ivar(id) noadapt intreg" "yb x1 x2 in 1/8, `all' logit" "yb x1 x2 in 1/8, `all' shat(sh) logit" "yb x1 x2 in 1/8, xbeta(xbb) w(w) lnf(ll) g(G) negH(NH) ivar(id) noadapt logit" "yb x1 x2 in 1/8, xbeta(xbb) w(w) lnf(ll) b(b) negH(NH) ivar(id) noadapt logit" "yb x1 x2 in 1/8, xbeta(xbb) w(w) lnf(ll) b(b) g(G) ivar(id) noadapt logit" "yb x1 x2 in 1/8, xbeta(xbb) w(w) lnf(ll) b(b) g(G) negH(NH) noadapt logit" "yb x1 x2 in 1/8, `all' shat(sh) noadapt logit" "yb x1 x2 in 1/8, xbeta(xbb) w(w) lnf(ll) b(b2) g(G) negH(NH) ivar(id) noadapt logit" "yb x1 x2 in 1/8, xbeta(xbb) w(w) lnf(ll) b(nosuch) g(G) negH(NH) ivar(id) noadapt logit" "yb x1 x2 in 1/8, `all' noadapt logit probit" "yb x1 x2 in 1/8, `all' noadapt" "yb x1 x2 if x1 > 0, `all' noadapt logit" "yb x1 x2 in 1/8, xbeta(xbb) w(w) lnf(ll) b(b) g(G) negH(NH) ivar(id x1) noadapt logit" "yb x1 x2 in 1/8, xbeta(xbb) w(w) lnf(ll) b(b) g(G) negH(NH) ivar(nosuch) noadapt logit" "yb x1 x2 in 1/8, xbeta(xbb) w(w) lnf(ll) b(b) g(G) negH(NH) ivar(id) logF(nosuch) noadapt logit" "yb x1 x2 in 1/8, xbeta(nosuch) w(w) lnf(ll) b(b) g(G) negH(NH) ivar(id) noadapt logit" "yb x1 x2 in 1/8, xbeta(xbb) w(nosuch) lnf(ll) b(b) g(G) negH(NH) ivar(id) noadapt logit" "yb x1 x2 in 1/8, xbeta(xbb) w(w) lnf(nosuch) b(b) g(G) negH(NH) ivar(id) noadapt logit" "yb x1 x2 in 1/8, `all' shat(nosuch) hh(hh) logit" "yb x1 x2 in 1/8, `all' shat(sh) hh(nosuch) logit" "yb x1 x2 in 1/8, `all' offset(nosuch) noadapt logit" "yb x1 x2 in 1/8, `all' avar(nosuch) noadapt logit" "yb x1 x2 in 1/8, `all' wvar(nosuch) noadapt logit" "y1 y2 x1 x2 in 1/8, xbeta(xbi) w(w) lnf(ll) b(bi) g(G) negH(NH) ivar(id) noadapt intreg cvar(nosuch)" {
  capture noisily _XTLLCalc `c'
  display "rc " _rc
}
endchk ref_logit_ll 1e-10
display "g " mreldif(G, G0) == 0 " negH " mreldif(NH, NH0) == 0
* The family switches, madapt and noadapt are on/off options: the "no" form
* (at least two characters beyond the shortest name) turns one off.
foreach o in "noadapt nologit probit" "noadapt nologi nocloglog nopoisson nointreg probit" "noadapt nomad probit" "nonoad shat(sh) hh(hh) probit" "noadapt nologit nocloglog" "noadapt nolog probit" "noadapt noma probit" {
  quietly replace sh = 1
  quietly replace hh = 0
  capture noisily _XTLLCalc yb x1 x2 in 1/8, xbeta(xbb) w(w) lnf(ll) b(b) g(G) negH(NH) ivar(id) `o'
  display "[`o'] rc " _rc
  if _rc == 0 endchk ref_probit_ll 1e-10
}
* g() or negH() may name b() itself: the result replaces b() and still gets
* b's column names.
matrix bg = b
_XTLLCalc yb x1 x2 in 1/8, xbeta(xbb) w(w) lnf(ll) b(bg) g(bg) negH(NH) ivar(id) noadapt logit
display "g(b) " mreldif(bg, ref_logit_g) < 1e-6 " `: colnames bg' | `: rownames bg'"
matrix bh = b
_XTLLCalc yb x1 x2 in 1/8, xbeta(xbb) w(w) lnf(ll) b(bh) g(G) negH(bh) ivar(id) noadapt logit
display "negH(b) " mreldif(bh, ref_logit_nh) < 1e-6 " `: colnames bh' | `: rownames bh'"
* More points than 195 with enough observations.
quietly set obs 200
capture noisily _XTLLCalc yb x1 x2 in 1/8, `all' noadapt logit quad(196)
display "rc " _rc
* A count of points below 1 is no point: every family, plain and adaptive,
* serially and on the parallel path (ten panels on two processors), leaves
* lnf() missing and returns 0.
clear
quietly set obs 40
generate byte id = ceil(_n/4)
generate double x1 = mod(_n*7, 11)/8 - .5
generate double x2 = mod(_n*5, 13)/10 - .6
generate byte yb = mod(_n*3 + id, 4) < 2
generate byte yc = mod(_n*5 + id, 4)
generate double y1 = x1 + mod(_n*3, 7)/5 - .6
generate double y2 = y1 + .5
generate byte cv = 1 + mod(_n, 4)
generate byte w = 1
generate double xbb = .4*x1 - .3*x2 + .2
generate double ll = 7
generate double sh = .8
generate double hh = .1
foreach p in 1 2 {
  quietly set processors `=min(`p', c(processors_max))'
  foreach q in 0 -5 -2147483647 {
    foreach fam in probit logit cloglog poisson intreg {
      if "`fam'" == "intreg" local call y1 y2 x1 x2, xbeta(xbb) b(bi) cvar(cv)
      else local call = cond("`fam'" == "poisson", "yc", "yb") + " x1 x2, xbeta(xbb) b(b)"
      quietly _XTLLCalc `call' w(w) lnf(ll) g(G) negH(NH) ivar(id) noadapt `fam' quad(`q')
      local plain = ll[_N] >= .
      quietly _XTLLCalc `call' w(w) lnf(ll) g(G) negH(NH) ivar(id) shat(sh) hh(hh) `fam' quad(`q')
      display "p`p' quad(`q') `fam': plain missing `plain' adaptive missing " (ll[_N] >= .)
    }
  }
}
