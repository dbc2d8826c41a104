* Every maximum-likelihood command at its iteration limit: the results are
* posted with e(converged) 0 and the header's note "convergence not
* achieved"; the return code is each command's own: 430 after the display
* for _ologit, _oprobit, _tobit and _cnreg (also under quietly, under by
* after the last group, and on a replay), 0 for the others. iterate(0)
* evaluates at the start values only; _tobit and _cnreg fit their
* constant-only model first under the same limit (1400 when that one
* stops short), so they are given limits that it meets and the full model
* does not.
clear
set obs 200
set seed 154
generate x = rnormal()
generate x2 = rnormal()
generate y = x + rnormal() > 0
generate v = 1 + (x + rnormal() > 0) + (x + rnormal() > .5)
generate g = ceil(_n/4)
generate yc = x + x2 + rnormal()
generate cens = cond(yc > 1, 1, 0)
generate t = exp(-x + rnormal())
generate d = runiform() < .8
generate long id = ceil(_n/5)
generate double w = 1
forvalues j = 1/6 {
  generate z`j' = x + rnormal()
}
generate byte h = _n > 100
matrix b0 = (0, 0, 0)
local fits `""_logit y x" "_probit y x" "_mlogit v x" "_ologit v x" "_oprobit v x" "_clogit y x, group(g)""'
local fits `"`fits' "_tobit yc x x2, ll(0)" "_cnreg yc x x2, censored(cens)" "cox t x, dead(d)""'
local fits `"`fits' "factor_cmd8 z1-z6, ml factors(1)" "_XTRENORM y x, i(id) w(w) b(b0) probit""'
foreach c of local fits {
  gettoken cmd : c
  local limits = cond("`cmd'" == "_tobit", "6 16000", cond("`cmd'" == "_cnreg", "4 16000", "0 1 16000"))
  foreach n of local limits {
    local opt = cond(strpos("`c'", ","), "", ",") + " iterate(`n')"
    capture quietly `c' `opt'
    local fit = _rc
    local conv = e(converged)
    capture quietly `cmd'
    local replay = _rc
    sort h
    capture quietly by h: `c' `opt'
    display "`c' iterate(`n'): r(`fit') converged `conv', replay r(`replay'), by r(" _rc ")"
  }
}
