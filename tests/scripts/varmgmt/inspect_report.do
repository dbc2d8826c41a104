* inspect: counts, the small histogram, the range, distinct values and the
* values a value label leaves undocumented, also in r() and _result().
program label
    _label `0'
end
set obs 3
generate x = _n
replace x = 2.5 in 3
label variable x "values one, two and two and a half"
inspect x
display r(N) " " r(N_neg) " " r(N_0) " " r(N_pos) " " r(N_negint) " " r(N_posint) " " r(N_unique) " " r(N_undoc)
display _result(2) " " _result(5) " " _result(7) " " _result(8) " " _result(9)
* one value: one full bar, no plural
generate one = 7
inspect one
* negative, zero and missing values
drop _all
set obs 8
generate v = _n - 4
replace v = . in 8
replace v = -0.5 in 1
inspect v
* 100 distinct values are more than 99
drop _all
set obs 100
generate h = _n
inspect h
display r(N_unique)
* a labelled variable with one observation whose value has no label
generate l = 1 + (_n > 50)
replace l = 3 in 100
label define ll 1 "a" 2 "b"
label values l ll
inspect l
display r(N_undoc)
label define full 1 "a" 2 "b" 3 "c"
label values l full
inspect l in 99/100
* observations excluded by if count nowhere; a string variable is missing
inspect h if h > 98
generate str3 s = "a"
inspect s in 1/5
* several variables leave the results of the last one
inspect h l in 1/10
display r(N)
* under by, one report per group
generate g = h > 98
bysort g: inspect h if h > 96
* refusals
inspect h, detail
inspect nothere
