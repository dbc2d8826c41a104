* A fit stopped at its iteration limit is a result with the header's note
* "convergence not achieved" and e(converged) 0, and the same return code
* for every maximum-likelihood estimator of the maximiser: iterate(0)
* evaluates at the start values only, iterate(1) takes one step; the
* replay of such results gives the same code, that of a fit that converged.
clear
set obs 200
set seed 154
generate x = rnormal()
generate y = x + rnormal() > 0
generate v = 1 + (x + rnormal() > 0) + (x + rnormal() > .5)
foreach c in "_logit y x" "_probit y x" "_mlogit v x" "_ologit v x" "_oprobit v x" {
  gettoken cmd : c
  foreach n in 0 1 16000 {
    capture quietly `c', iterate(`n')
    local fit = _rc
    local conv = e(converged)
    capture quietly `cmd'
    display "`c' iterate(`n'): r(`fit') converged `conv', replay r(" _rc ")"
  }
}
