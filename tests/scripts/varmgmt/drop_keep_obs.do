* drop and keep of observations with if and in, their counts and r(N_drop)
set obs 10
generate x = _n
replace x = . in 4
replace x = .b in 7
drop if x > 8
display r(N_drop) " " _N
list x
drop if x == 99
display r(N_drop) " " _N
drop if x == 1 in 2/5
display r(N_drop) " " _N
drop in 2
display r(N_drop) " " _N
keep if x > 2
display r(N_drop) " " _N
list x
keep in 2
display r(N_drop) " " _N
list x
version 15: drop in 1
display r(N_drop) " " _N
* every observation, by the range and by the condition
set obs 6
replace x = _n
drop in 1/l
display r(N_drop) " " _N
set obs 6
replace x = _n
drop if 1
display r(N_drop) " " _N
set obs 4
replace x = _n
drop in f/2
list x
quietly drop in 1
display r(N_drop) " " _N
drop in 5
drop if
keep if x =
