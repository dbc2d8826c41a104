* A weight typed without its kind, for each discrete-choice kernel estimator
* under the versions around its threshold: _logit and _probit take it as
* an aweight below version 5, _ologit and _oprobit below version 6, and
* _mlogit and _clogit always as an fweight. The weights are whole numbers
* and the same within each group, so that either kind fits.
drop _all
set obs 40
generate double x = mod(_n*7, 11)/4
generate byte y = mod(_n*5, 7) > 3
generate byte yo = 1 + mod(_n*3, 4)
generate byte g = ceil(_n/4)
generate byte w = 1 + mod(g, 3)
foreach v in 4 5 5.1 6 {
  foreach cmd in "_logit y x" "_probit y x" "_ologit yo x" "_oprobit yo x" "_mlogit yo x" "_clogit y x" {
    local opt = cond("`cmd'" == "_clogit y x", "group(g)", "")
    capture quietly version `v': `cmd' [w=w], `opt'
    display "`v' `cmd': rc " _rc " `e(wtype)' N " e(N)
  }
}
* The note names the kind taken.
version 5: _ologit yo x [w=w], nolog
