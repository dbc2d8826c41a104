* tsrevar makes an operated copy of each operated variable: lags, leads,
* differences and seasonal differences found by time value, "." where a
* period or a value is missing (D. of .a is ".", L. keeps .a).
set obs 6
generate t = _n
generate x = _n*_n
replace x = .a in 4
generate int k = _n
sort t
char _dta[_TStvar] t
tsrevar L.x F.x D.x D2.x S2.x L2.x LLD.x x
list t x __000000 __000001 __000002 __000003
list t x __000004 __000005 __000006
* A difference of an int is a float, a lag stays int.
tsrevar D.k L.k
display "`: type __000007' `: type __000008'"
* A copy already made is reused: no variable is added.
display c(k)
tsrevar L.x D.k
display c(k)
tsrevar x k
display c(k)
