* Lags stay within the panels of the declaration; the data must be sorted
* by panel and then time.
set obs 6
generate p = 1
replace p = 2 in 4/6
generate t = _n
replace t = _n - 3 in 4/6
generate x = _n
sort t
char _dta[_TStvar] t
char _dta[_TSpanel] p
tsrevar L.x
sort p t
tsrevar L.x F.x D.x
list
* markout sets the marker to 0 where an operated variable is missing.
generate byte touse = 1
markout touse L.x
list p t touse
