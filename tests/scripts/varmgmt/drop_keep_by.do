* drop and keep of observations under by: each group marks its own, one
* removal and one count after the last group
set obs 9
generate g = 1 + (_n > 3) + (_n > 7)
generate x = _n
sort g
by g: drop if x == 2 | x == 5 | x == 9
display r(N_drop) " " _N
list g x, noobs
by g: keep if x != 4
display r(N_drop) " " _N
list g x, noobs
by g: drop if invokememoryerror() > 2
display _N
quietly _describe, varlist
display r(varlist)
by g: drop x
by g: keep in 1
