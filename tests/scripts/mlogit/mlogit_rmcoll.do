* _rmcoll's mlogit option: the outcome table, the base outcome and the
* constant-only fit in closed form.
set obs 10
generate y = cond(_n <= 2, 1, cond(_n <= 7, 2, 3))
generate x = mod(_n * 3, 7)
_rmcoll y x, mlogit
return list
matrix list r(b0)
matrix list r(out)
display reldif(r(ll_0), 2*ln(.2) + 5*ln(.5) + 3*ln(.3)) < 1e-15, reldif(el(r(b0), 1, 1), ln(.4)) < 1e-15, reldif(el(r(b0), 1, 2), ln(.6)) < 1e-15
* Without a constant the constants are 0 and so is ll_0.
_rmcoll y x, mlogit noconstant
display r(ll_0), el(r(b0), 1, 1), el(r(b0), 1, 2)
* Weights count, and equal largest counts (10 and 10 here) take the smaller
* value; a given base.
_rmcoll y x [fw = cond(y == 1, 5, cond(y == 2, 2, 1))], mlogit
display r(baseout), r(ibaseout), r(k_out)
_rmcoll y x, mlogit baseoutcome(3)
display r(baseout), r(ibaseout)
matrix list r(b0)
capture noisily _rmcoll y x, mlogit baseoutcome(7)
display _rc
* One observation fails before the number of outcomes is looked at; one
* outcome value is too few.
capture noisily _rmcoll y x in 1, mlogit
display _rc
capture noisily _rmcoll y x if y == 2, mlogit
display _rc
* More outcomes than _mlogit takes are tabulated: 120 values.
drop _all
set obs 240
generate y = mod(_n, 120)
_rmcoll y, mlogit
display r(k_out), r(baseout), reldif(r(ll_0), 240*ln(1/120)) < 1e-13
* A continuous outcome stops once the outcomes outgrow matsize.
drop _all
set obs 200000
generate y = _n
timer clear 1
timer on 1
capture _rmcoll y, mlogit
timer off 1
display _rc
quietly timer list 1
display r(t1) < 1
