* Time-series operators in the varlists of the random-effects commands are
* applied, to the outcome, the interval limits and the covariates: each
* command gives with an operated column what it gives with a variable
* holding the same values.
set obs 40
generate long id = ceil(_n/5)
generate int t = _n
generate double x1 = mod(_n*7, 11)/5 - 1
generate double x2 = mod(_n*5, 13)/6 - 1
generate byte y = mod(_n*3 + id, 4) < 2
generate byte c = mod(_n*5 + id, 4)
generate double lo = x1 + mod(_n*3, 7)/5 - .6
generate double hi = lo + .5 + mod(_n, 3)/4
generate byte cv = 1 + mod(_n, 4)
generate double w = 1
generate double xb = .5*x1 - .3*x2 + .2
generate double sh = .
generate double hh = .
generate double sh0 = .
generate double hh0 = .
generate double ll = .
tsset t
generate double lx = L.x1
generate double fx = F.x1
generate double dx = D.x1
generate double l2x = L2.x1
generate byte lc = L.c
generate double llo = L.lo
generate double fhi = F.hi
matrix b = (.5, -.3, .2, -.4)
matrix bf = (0, .1, -.2, .3, .5, -.3, .2, -.4)
matrix bi = (.5, -.3, .2, .8, .7)
* Each row: the varlist with plain variables | the same with operators |
* b() | family. Shown: the observations where _GetAdap's modes or scales
* differ, and whether _XTLLCalc's g() and negH(), _GetRho's rho (not for
* interval data) and _XTRENORM's e(b) are the same.
local rows `""y lx x2|y L.x1 x2|b|logit" "y fx x2|y F.x1 x2|b|probit" "y dx x2|y D.x1 x2|b|cloglog""'
local rows `"`rows' "c l2x x2|c L2.x1 x2|b|poisson" "lc x1 x2|L.c x1 x2|b|poisson" "y i.cv lx x2|y i.cv L.x1 x2|bf|logit""'
local rows `"`rows' "llo fhi x1 x2|L.lo F.hi x1 x2|bi|intreg""'
foreach row of local rows {
  tokenize "`row'", parse("|")
  local plain `1'
  local ops `3'
  local bb `5'
  local fam `7'
  local more = cond("`fam'" == "intreg", "cvar(cv)", "")
  quietly _GetAdap `plain' in 3/38, shat(sh0) hh(hh0) ivar(id) b(`bb') `fam' `more'
  quietly _GetAdap `ops' in 3/38, shat(sh) hh(hh) ivar(id) b(`bb') `fam' `more'
  quietly count if sh != sh0 | hh != hh0
  local adap = r(N)
  local common xbeta(xb) b(`bb') w(w) lnf(ll) ivar(id) `fam' `more'
  quietly _XTLLCalc `plain' in 3/38, `common' g(G0) negH(H0) shat(sh0) hh(hh0)
  quietly _XTLLCalc `ops' in 3/38, `common' g(G) negH(H) shat(sh) hh(hh)
  local llc = mreldif(G, G0) == 0 & mreldif(H, H0) == 0
  local rho .
  if "`fam'" != "intreg" {
    matrix b1 = `bb'
    quietly _GetRho `plain' in 3/38, w(w) b(b1) rho(r0) ivar(id) `fam' quad(30)
    matrix b1 = `bb'
    quietly _GetRho `ops' in 3/38, w(w) b(b1) rho(r1) ivar(id) `fam' quad(30)
    local rho = scalar(r0) == scalar(r1)
  }
  quietly _XTRENORM `plain' in 3/38, i(id) w(w) b(`bb') `fam' `more' nolog
  matrix e0 = e(b)
  quietly _XTRENORM `ops' in 3/38, i(id) w(w) b(`bb') `fam' `more' nolog
  matrix e1 = e(b)
  display "`ops' (`fam'): adap `adap' lnf `llc' rho `rho' re " (mreldif(e1, e0) < 1e-12)
}
* The grid search's likelihoods with the lag as a variable and as an operator.
matrix b1 = b
_GetRho c lx x2 in 3/38, w(w) b(b1) rho(r0) ivar(id) poisson quad(30)
matrix b1 = b
_GetRho c L.x1 x2 in 3/38, w(w) b(b1) rho(r1) ivar(id) poisson quad(30)
* An operated outcome is named by its variable in e(depvar).
quietly _XTRENORM L.c x1 x2 in 3/38, i(id) w(w) b(b) poisson nolog
display "`e(depvar)'"
* The temporaries are gone.
display c(k)
