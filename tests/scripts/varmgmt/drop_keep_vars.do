* drop and keep of variables, of all variables, and their refusals
drop _all
display r(k_drop)
keep _all
display r(k_drop)
set obs 2
generate a = 1
generate b = 2
generate c = 3
generate d = 4
sort b c
drop c
display r(k_drop)
display "`: sortedby'"
keep d a
display r(k_drop)
display "`: sortedby'"
quietly _describe, varlist
display r(varlist)
keep a d
display r(k_drop)
drop
drop a if d == 4
drop a in 1
drop nosuch
drop a, clear
sort a
by a: drop d
by a: drop _all
drop _all a
display r(k_drop)
display _N
generate x = 1
generate y = 2
version 15: drop x
display r(k_drop)
drop y
display r(k_drop)
