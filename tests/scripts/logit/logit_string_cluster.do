* A cluster() variable that is a string: the observations whose text is
* empty leave the sample, as those of a numeric cluster variable that is
* missing do, and the fit is the one with the groups numbered. For each
* estimator: the numeric fit, then the str# and the strL forms, each
* compared with it (sample size, cluster count, e(b), e(V), e(sample)).
drop _all
set obs 60
set seed 4
generate double x = rnormal()
generate byte y = x + rnormal() > 0
generate byte y3 = 1 + (x + rnormal() > 0) + (x + rnormal() > 1)
generate c = mod(_n, 6)
replace c = . in 1/4
generate str3 s = cond(missing(c), "", "g" + string(c))
generate strL L = s
program define same
  args cmd depvar
  quietly `cmd' `depvar' x, cluster(c) nolog
  tempname b V
  tempvar es
  matrix `b' = e(b)
  matrix `V' = e(V)
  quietly generate byte `es' = e(sample)
  local n = e(N)
  local nc = e(N_clust)
  foreach v in s L {
    capture quietly `cmd' `depvar' x, cluster(`v') nolog
    if _rc {
      display "`cmd' `v': r(" _rc ")"
      continue
    }
    tempname b2 V2
    matrix `b2' = e(b)
    matrix `V2' = e(V)
    quietly count if e(sample) != `es'
    display "`cmd' `v': N " e(N) "/`n', clusters " e(N_clust) "/`nc', b " (mreldif(`b2', `b') < 1e-12) " V " (mreldif(`V2', `V') < 1e-12) ", other e(sample) " r(N) ", `e(clustvar)'"
  }
end
same _logit y
same _probit y
same _mlogit y3
