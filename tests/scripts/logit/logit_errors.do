* _logit and _probit: the errors of the command.
* The 30 observations of the logit tests (as tests/ref/logit_ref.py builds them).
drop _all
set obs 30
generate double x1 = _n/10
generate x2 = mod(_n*7, 11)
generate byte y = (_n - 2*x2 + 2*mod(_n*2, 13) > 23)
generate byte d = (_n == 4 | _n == 13)
generate byte w = 1 + mod(_n, 3)
generate byte g = ceil(_n/3)
generate double off = mod(_n, 4)/4
capture noisily _probit y x1, or
display _rc
capture noisily _probit y x1, alttitle
display _rc
capture noisily _logit y, noconstant
display _rc
capture noisily _logit y x1, bogus
display _rc
capture noisily _logit y x1, iterate(16001)
display _rc
capture noisily _logit y x1 [iw=w], robust
display _rc
capture noisily _logit y x1 [aw=w]
display _rc
capture noisily _probit y x1 [pw=w], norobust
display _rc
capture noisily _logit
display _rc
quietly _probit y x1
* A replay of the other model, a fit option in a replay, a replay under by.
capture noisily _logit
display _rc
capture noisily _probit, robust
display _rc
capture noisily by g, sort: _probit
display _rc
* A failed fit leaves no results.
capture noisily _logit y, noconstant
capture noisily _probit
display _rc
* A confidence level out of range, on a fit and on a replay.
capture noisily _probit y x1, level(100)
display _rc
quietly _probit y x1
capture noisily _probit, level(5)
display _rc
* Frequency weights that are not integers.
generate double wf = w + .5
capture noisily _logit y x1 [fw=wf]
display _rc
