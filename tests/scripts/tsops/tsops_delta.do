* A time step of 2 with times 1, 3 and 7: L.x at time 7 looks for time 5,
* which is missing; L2.x there is the value at time 3.
set obs 3
generate t = 1
replace t = 3 in 2
replace t = 7 in 3
generate x = 10*_n
sort t
char _dta[_TStvar] t
char _dta[_TSdelta] 2
tsrevar L.x L2.x F.x D.x
list
