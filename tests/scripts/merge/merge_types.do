* Storage types of common variables: promotion so that the master holds
* the using values, string/numeric mismatches with and without force; the
* attributes the using data bring along (formats, value labels, variable
* labels, characteristics and notes); keep().
set obs 2
gen long id = _n
gen float f = _n + 0.5
gen long lg = 100000 * _n
gen float lf = 1.25 * _n
gen str20 s = "twenty characters :)"
gen strL t = "a strL"
gen double n = _n
gen str2 m = "ab"
format f %6.2f
_label define yn 0 "no" 1 "yes"
_label values n yn
_label variable lg "a long"
char _dta[source] "using file"
char _dta[note0] "1"
char _dta[note1] "from the using data"
char lg[unit] "km"
sort id
save u, replace
_label drop yn
drop _all
quietly set obs 2
gen long id = _n
gen byte f = 1
gen int lg = 2
gen long lf = 3
gen str5 s = "five"
gen str20 t = "twenty"
gen n = .
gen m = 7
_label define yn 0 "nein" 1 "ja"
char _dta[note0] "1"
char _dta[note1] "from the master"
sort id
capture noisily _merge id using u
display _rc " " c(k)
_merge id using u, force update
list
_label list yn
char list
display "`: type f' `: type lg' `: type lf' `: type s' `: type t' `: format f' `: value label n'"
display "`: variable label lg'"
* keep() brings only the variables it lists (the keys always come).
drop _all
quietly set obs 2
gen long id = _n
sort id
_merge id using u, keep(f s*) nolabel nonotes
list
char list
drop _merge
sort id
capture noisily _merge id using u, keep(nosuch)
* Under a version below 11 force is implied.
drop _all
quietly set obs 1
gen long id = 1
gen m = 1
sort id
version 10: _merge id using u
display m[1] " " _merge[1]
