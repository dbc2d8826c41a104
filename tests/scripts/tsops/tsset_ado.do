* tsset records the declaration that lags, leads, differences, fft and the
* estimators read, sorts the data, and reports the time range and gaps.
set obs 6
generate t = 7 - _n
generate x = _n * _n
tsset t
char list
display "`: sortedby'"
return list
tsrevar L.x D.x F.x
list
fft x, generate(re im)
replace im = round(im, 1e-9)
list t re im
drop re im __*
* A gap, a time step, a unit and a format.
replace t = t + 1 in 4/6
tsset t
tsset t, delta(2)
char list _dta[]
list t x L.x
tsset t, yearly
display "`: format t'"
tsset t, format(%tq)
tsset t, daily delta(7)
tsset
tsset t, generic
* Panels: strongly balanced, weakly balanced, unbalanced, and lags that
* stay inside each panel.
clear
set obs 9
generate id = 1 + (_n > 3) + (_n > 6)
generate t = mod(_n - 1, 3) + 1
generate x = _n
generate y = 2 * x + mod(_n, 2)
tsset id t
char list
display "`: sortedby'"
return list
generate lx = L.x
generate dx = D.x
list id t x lx dx
replace t = t + 1 if id == 2
tsset id t
drop in 9
tsset id t
replace t = 5 in 2
tsset id t
list id t x L.x
* The within (fixed-effects) regression of y on L.x and D.x gives what it
* gives on lags built by hand within each panel.
clear
set obs 40
generate id = 1 + floor((_n - 1) / 8)
generate t = mod(_n - 1, 8) + 1
drop if id == 3 & t == 5
generate x = mod(_n * 7, 11) + t / 3
generate y = 1 + 0.5 * x + mod(_n * 5, 7) / 4
tsset id t
_regress y L.x D.x, absorb(id)
matrix b1 = e(b)
sort id t
generate hl = x[_n-1] if id == id[_n-1] & t == t[_n-1] + 1
generate hd = x - hl
_regress y hl hd, absorb(id)
matrix b2 = e(b)
display mreldif(b1, b2)
* Repeated times are refused (451) and leave the data and declaration as
* they were; so are string and non-integer times.
clear
set obs 4
generate id = 1 + (_n > 2)
generate t = 1
replace t = 2 in 2
generate o = -_n
sort o
tsset id t
display "`: sortedby'"
tsset t
list
char list
generate str2 st = "a"
tsset st
generate double h = _n / 2
tsset h
tsset id h
* Other forms and options.
tsset id t o
tsset t, daily weekly
tsset t, daily format(%td)
tsset t, delta(0)
tsset t, delta(x)
tsset t, format(%9s)
tsset t, bogus
tsset t t
tsset t, clear
tsset, delta(2)
* tsset, clear takes the declaration away.
replace t = _n
tsset id t
tsset, clear
char list
tsset
generate lt = L.t
fft t, generate(a b)
