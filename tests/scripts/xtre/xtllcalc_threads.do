* _XTLLCalc on one and on four processors, every family with the plain,
* the adaptive (a panel of scale 1 and mode 0 among them) and the
* moment-adapted rule: lnf() is the same at every observation, g() and
* negH() agree to rounding, and the plain and adaptive results are those of
* tests/ref/xtllcalc_threads_ref.py (xtllcalc_threads.inc); scale 1 with
* mode -0 gives the plain rule's results exactly.
quietly include xtllcalc_threads.inc
set obs 90
generate long id = 1 + floor((sqrt(8*_n) - 1)/2)
generate double x1 = mod(_n*7, 11)/8 - .5
generate double x2 = mod(_n*5, 13)/10 - .6
generate byte yb = mod(_n*3 + id, 4) < 2
generate byte yc = mod(_n*5 + id, 4)
generate double y1 = x1 + mod(_n*3, 7)/5 - .6
generate double y2 = y1 + .5 + mod(_n, 3)/4
generate byte cv = 1 + mod(_n, 4)
generate byte w = 1 + mod(id, 3)
generate double lf = mod(id, 5)/3
generate double xbb = .4*x1 - .3*x2 + .2
generate double xbi = .5*x1 - .4*x2 + .1
generate double sh = .
generate double hh = .
generate double sh1 = 1
generate double hh1 = -0
generate double ll = 7
generate double l1 = .
matrix b = (.4, -.3, .2, -.2)
matrix colnames b = x1 x2 _cons lnsig2u
matrix bi = (.5, -.4, .1, .8, .7)
matrix colnames bi = x1 x2 _cons sigma_u sigma_e
local np = min(4, c(processors_max))
foreach fam in probit logit cloglog poisson intreg {
  if "`fam'" == "intreg" local call y1 y2 x1 x2, xbeta(xbi) b(bi) cvar(cv)
  else local call = cond("`fam'" == "poisson", "yc", "yb") + " x1 x2, xbeta(xbb) b(b)"
  foreach rule in plain adapt madapt scale1 {
    local o = cond("`rule'" == "plain", "noadapt", cond("`rule'" == "scale1", "shat(sh1) hh(hh1)", "shat(sh) hh(hh)"))
    if "`rule'" == "madapt" local o `o' madapt
    foreach p in 1 `np' {
      quietly replace sh = .8 + mod(id, 3)/10
      quietly replace hh = .1 - mod(id, 4)/10
      quietly set processors `p'
      quietly _XTLLCalc `call' w(w) lnf(ll) g(G`p') negH(H`p') ivar(id) logF(lf) `o' `fam'
      if `p' == 1 quietly replace l1 = ll
    }
    quietly count if ll != l1
    local same = r(N) == 0 & mreldif(G1, G`np') < 1e-13 & mreldif(H1, H`np') < 1e-13
    if inlist("`rule'", "plain", "adapt") {
      matrix Ht = H1'
      local ref = reldif(ll[_N], r_`fam'_`rule'_ll[1,1]) < 1e-12 & mreldif(G1, r_`fam'_`rule'_g) < 1e-6 & mreldif(Ht, r_`fam'_`rule'_nh) < 1e-5
      display "`fam' `rule': threads same `same' reference `ref'"
    }
    else display "`fam' `rule': threads same `same'"
    if "`rule'" == "plain" {
      matrix P = G1
      matrix PH = H1
      scalar pl = ll[_N]
    }
    if "`rule'" == "scale1" display "  as the plain rule " (reldif(ll[_N], pl) == 0 & mreldif(G1, P) == 0 & mreldif(H1, PH) == 0)
  }
}
