* _clogit's failures and their return codes.
include clogit_fixture.inc
capture noisily _clogit y x1 x2
display _rc
capture noisily _clogit y x1 x2, group(g) strata(g)
display _rc
capture noisily _clogit y x1 x2 in 1, group(g)
display _rc
capture noisily _clogit y x1 x2 if g > 20, group(g)
display _rc
capture noisily _clogit y x1 x2 if g == 13, group(g)
display _rc
capture noisily _clogit y x1 x2 if g >= 4 & m != 1 + mod(g*3, 4), group(g)
display _rc
* A weight that varies within a group, also within the all-negative one.
generate byte wv = w
replace wv = 3 in 2
capture noisily _clogit y x1 x2 [fw=wv], group(g)
display _rc
replace wv = w
replace wv = 3 in 52
capture noisily _clogit y x1 x2 [fw=wv], group(g)
display _rc
* Replays: without results of this model, and under by.
ereturn clear
capture noisily _clogit
display _rc
quietly _logit y x1 x2
capture noisily _clogit
display _rc
quietly _clogit y x1 x2, group(g)
generate byte h = g > 6
sort h
capture noisily by h: _clogit
display _rc
capture noisily _clogit, level(90) group(g)
display _rc
* Under by, a by-group without a group of varying outcome is skipped.
replace h = g == 13
sort h
capture noisily by h: _clogit y x1 x2, group(g) nolog nodisplay
display _rc " " e(N)
* A group of 1,100 with 550 positives: C(1100, 550) overflows the
* subset recursions, the fit stops with the message and leaves no results.
drop _all
set obs 1100
generate byte g = 1
generate byte y = _n > 550
generate double x = mod(_n, 7)
capture noisily _clogit y x, group(g)
display _rc " [" e(cmd) "]"
