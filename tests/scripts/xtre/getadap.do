* _GetAdap: each panel's mode and scale, and its messages and codes.
set obs 12
generate byte id = cond(_n <= 4, 1, cond(_n <= 7, 2, 1))
generate double x = mod(_n*7, 5)/4 - .5
generate byte y = mod(_n*3, 4) < 2
generate double lo = x + mod(_n, 3)/2
generate double hi = lo + .75
generate byte cv = 1 + mod(_n, 4)
generate double hh = .
generate double sh = .
matrix b = (.5, .1, -.2)
* One identifier in two separated runs gives two panels.
_GetAdap y x, shat(sh) hh(hh) ivar(id) b(b) logit
list id hh sh, sep(0)
* Interval regression: sigma_u and sigma_e are the last two elements as they are.
matrix bi = (.5, .1, .8, .7)
_GetAdap lo hi x in 1/7, shat(sh) hh(hh) i(id) b(bi) intreg cvar(cv)
list id hh sh in 1/7, sep(0)
* Factor variables expand into design columns.
* The base level keeps its column (and its coefficient).
matrix bf = (.5, 0, .2, -.1, .1, .3, -.2)
_GetAdap y x i.cv in 1/4, shat(sh) hh(hh) ivar(id) b(bf) probit
list hh sh in 1, noobs
* The messages and codes.
capture noisily _GetAdap, shat(sh) hh(hh) ivar(id) b(b) logit
display _rc
capture noisily _GetAdap y x if x > 0, shat(sh) hh(hh) ivar(id) b(b) logit
display _rc
capture noisily _GetAdap y x, hh(hh) ivar(id) b(b) logit
display _rc
capture noisily _GetAdap y x, shat(sh) ivar(id) b(b) logit
display _rc
capture noisily _GetAdap y x, shat(sh) hh(hh) b(b) logit
display _rc
capture noisily _GetAdap y x, shat(sh hh) hh(hh) ivar(id) b(b) logit
display _rc
capture noisily _GetAdap y x, shat(nosuch) hh(hh) ivar(id) b(b) logit
display _rc
capture noisily _GetAdap lo hi x, shat(sh) hh(hh) ivar(id) b(bi) intreg
display _rc
capture noisily _GetAdap y x, shat(sh) hh(hh) ivar(id) logit
display _rc
capture noisily _GetAdap y x, shat(sh) hh(hh) ivar(id) b(nosuch) logit
display _rc
matrix b2 = (.5, .1, -.2 \ 1, 2, 3)
capture noisily _GetAdap y x, shat(sh) hh(hh) ivar(id) b(b2)
display _rc
capture noisily _GetAdap y x, shat(sh) hh(hh) ivar(id) b(b) logit probit
display _rc
capture noisily _GetAdap y x, shat(sh) hh(hh) ivar(id) b(b)
display _rc
* b() must hold one coefficient per covariate column, the constant and the
* variance parameters.
matrix bs = (.5, .1)
capture noisily _GetAdap y x, shat(sh) hh(hh) ivar(id) b(bs) logit
display _rc
capture noisily _GetAdap y x, shat(sh) hh(hh) ivar(id) b(b) logit noconstant
display _rc
matrix b1 = (.8)
capture noisily _GetAdap lo hi x, shat(sh) hh(hh) ivar(id) b(b1) intreg cvar(cv)
display _rc
matrix bl = J(1, 11, 0)
set matsize 10
capture noisily _GetAdap y x, shat(sh) hh(hh) ivar(id) b(bl) logit
display _rc
* The scratch variables are gone.
display c(k)
