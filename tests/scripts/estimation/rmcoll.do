* _rmcoll: collinear terms, the start values of logit and probit, the
* checks of its options, touse() and the older form.
set obs 30
generate x1 = mod(_n * 7, 11)
generate x2 = mod(_n * 5, 13) / 4
generate x3 = x1 + x2
generate y = mod(_n * 3, 7) > 3
generate double off = _n / 100
_rmcoll x1 x2 x3
display r(k_omitted) " [`r(varlist)']"
_rmcoll x1 x2
display r(k_omitted) " [`r(varlist)']"
* no varlist: only r(k_omitted)
_rmcoll
return list
* logit: ln(n1/n0); probit: invnormal(n1/n), lowered by the mean offset
_rmcoll y x1 x2, logit
display r(n0) " " r(n1) " " (abs(r(b0) - ln(13/17)) < 1e-14) " [`r(varlist)'] " rowsof(r(rules)) " `: colnames r(mns)'"
_rmcoll y x1 x2, probit offset(off)
display (abs(r(b0) - (invnormal(13/30) - .155)) < 1e-14)
_rmcoll y x1 x2, probit asis
display (abs(r(b0) - invnormal(13/30)) < 1e-14)
* the checks
_rmcoll x1 x2, forcedrop expand
_rmcoll y x1, logit probit
_rmcoll y x1, logit forcedrop
_rmcoll x1, baseoutcome(1)
generate t = 1
_rmcoll x1, touse(t)
_rmcoll y, logit nosuch
_rmcoll, logit
_rmcoll x1 if x1 > 20
* touse(): observations outside the sample are set to 0
generate byte tb = 1
_rmcoll x1 if x1 > 3, touse(tb)
count if tb
* ordered and multinomial outcomes
_rmcoll y x1, ologit
display r(k_omitted) " [`r(varlist)']"
_rmcoll y x1, mlogit baseoutcome(1)
display r(k_omitted) " [`r(varlist)']"
* the older form fills S_1
version 10: _rmcoll x1 x2 x3
display "$S_1 | `r(varlist)'"
version 10: _rmcoll x1 x2, noconstant
display "$S_1"
