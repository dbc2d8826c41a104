* a condition whose evaluation fails ends drop and keep with its code and
* removes nothing; a missing result still counts as true
set obs 10
generate x = _n
drop if invokememoryerror() > 2
display _N
list x in 1/3
keep if invokememoryerror() > 2 in 3/10
display _N
drop if 0 * (1 / (x - 3))
display r(N_drop) " " _N
list x in 2/4
