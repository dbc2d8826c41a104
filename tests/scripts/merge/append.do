* _append adds every using observation after the master observations;
* variables only one side has are missing on the other.
set obs 2
gen id = _n
gen str3 s = "u" + string(_n)
gen strL t = "shared"
gen x = 10 * _n
_label variable x "from the using data"
format x %5.1f
save u, replace
drop _all
quietly set obs 3
gen id = 100 + _n
gen y = -_n
gen str1 s = "m"
_append using u
list
display "`: type s' `: format x' `: variable label x'"
_s57 strL linkcnt t 5
display
* keep() picks the using variables; the others stay behind.
drop _all
quietly set obs 1
gen id = 0
_append using u, keep(x)
list
* An empty master takes all of the using data, except under version 10.
drop _all
_append using u
display c(k) " " _N
drop _all
capture noisily version 10: _append using u
display _rc
* Numeric against string: refused, or with force the using values count
* as missing.
drop _all
quietly set obs 1
gen s = 5
capture noisily _append using u
display _rc " " c(k) " " _N
_append using u, force
list s id
* A using file without observations adds its variables only.
drop _all
quietly set obs 1
gen id = 1
quietly save e, replace
drop in 1
quietly save e, replace
drop _all
quietly set obs 2
gen z = _n
_append using e
list
* Syntax.
capture noisily _append
display _rc
capture noisily _append z using u
display _rc
capture noisily _append using u, update
display _rc
