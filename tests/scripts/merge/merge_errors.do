* Failures of _merge stop before the data change: each shows its message
* and code, and the variables and observations stay as they were.
set obs 3
gen long id = _n
gen str3 s = "s" + string(_n)
gen strL t = "t"
gen x = _n
sort id
save u, replace
_rename x y
program define tryit
    capture noisily _merge `0'
    display "rc " _rc ": K " c(k) ", N " _N
end
tryit id using nosuch
tryit id using u, bogus
tryit id using u, _merge(a b)
tryit id using u, tabulate(toolongname_toolongname_toolong1)
* Sort orders.
sort y
tryit id using u
sort id
gen z = 1
gen w = 1
sort z w
tryit z w using u
* Key types: strL keys, keys of different generic types.
sort t
quietly save ut, replace
tryit t using ut
tryit t using ut, uniqmaster
drop _all
quietly set obs 3
gen str3 t = "t"
sort t
tryit t using ut
drop _all
quietly set obs 3
gen str3 id = string(_n)
sort id
tryit id using u
drop _all
quietly set obs 3
gen long id = _n
sort id
* The keys must be unique where asked; no match variable is left behind.
replace id = 1 in 2
sort id
tryit id using u, uniqmaster
tryit id using u, unique
* A using variable named like the match variable.
drop _all
quietly set obs 1
gen long id = 1
gen _merge = 9
sort id
quietly save u2, replace
drop _merge
gen keepme = 1
tryit id using u2
list
* No data: nothing to merge into.
drop _all
tryit id using u
tryit using u
