* The errors of _ologit and _oprobit, and the return code 430 of a fit that
* did not converge.
include ologit_fixture.inc
* No results yet, or those of the other model: 301.
capture noisily _ologit
display _rc
quietly _oprobit y x1 x2
capture noisily _ologit
display _rc
* or belongs to _ologit; fit options in a replay.
capture noisily _oprobit y x1 x2, or
display _rc
capture noisily _oprobit, robust
display _rc
capture noisily _oprobit, iterate(3)
display _rc
* A replay under by.
generate byte h = _n > 20
sort h
capture noisily by h: _oprobit
display _rc
* Scores under by: the first group makes the variables and each group
* fills its own observations with the scores of its own fit.
foreach cmd in _ologit _oprobit {
  quietly by h: `cmd' y x1 x2, score(bs*)
  local k = e(k_cat)
  quietly `cmd' y x1 x2 if h == 0, score(ga*)
  quietly `cmd' y x1 x2 if h == 1, score(gb*)
  local bad 0
  forvalues j = 1/`k' {
    quietly count if !(reldif(bs`j', cond(h, gb`j', ga`j')) < 1e-12)
    local bad = `bad' + r(N)
  }
  display "`cmd' `k' `bad'"
  drop bs* ga* gb*
}
* One value has no cut point: 148.
generate byte one = 7
capture noisily _ologit one x1 x2
display _rc
capture noisily _ologit y x1 x2 if y == 3
display _rc
* 50 values are accepted, a 51st is refused.
set obs 51
replace x1 = _n/10
generate byte v = _n
capture noisily _ologit v x1 if _n <= 50, iterate(0)
display _rc " " e(k_cat)
capture noisily _ologit v x1
display _rc
* The same with the values tabulated in pieces on four threads.
set debug on
set vx MIN_ORDPL 1
quietly set processors `=min(4, c(processors_max))'
capture noisily _ologit v x1 if _n <= 50, iterate(0)
display _rc " " e(k_cat)
capture noisily _ologit v x1
display _rc
quietly set processors 1
drop in 41/51
drop v
* The varlist and the values must fit in matsize (also in pieces).
set matsize 12
generate byte v11 = mod(_n, 11)
foreach p in 1 4 {
  quietly set processors `=min(`p', c(processors_max))'
  capture noisily _ologit v11 x1, iterate(0)
  display _rc
  capture noisily _ologit v11 x1 x2, iterate(0)
  display _rc
}
quietly set processors 1
set vx MIN_ORDPL 100
set debug off
set matsize 400
* iterate(1): the display with its note, then 430; also with nocoef and
* quietly.
_ologit y x1 x2, iterate(1) table
capture noisily _ologit y x1 x2, iterate(1) nocoef
display _rc
capture quietly _oprobit y x1 x2, iterate(1)
display _rc
* The replay of such results still reports 430.
capture noisily _oprobit, nocoef
display _rc
* Under by every group is fitted and shown; 430 comes after the last one.
capture noisily by h: _ologit y x1 x2, iterate(1) nolog
display _rc
capture noisily by h: _ologit y x1 x2, nolog
display _rc
* A last group that is skipped (a single observation) still reports the
* non-convergence of the groups before it.
generate byte hh = cond(_n == 40, 2, h)
sort hh
capture noisily by hh: _ologit y x1 x2, iterate(1) nolog
display _rc
