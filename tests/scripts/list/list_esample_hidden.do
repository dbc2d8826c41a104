* The hidden estimation-sample variable that an estimation leaves is never
* a column of a listing: list and flist with no varlist, with _all and with
* a wildcard, also with a variable made after it, and _describe's count
* and its list of variables.
clear
set obs 3
generate y = _n
generate x = _n^2
_regress y x
list
flist
list _all
list *, noobs
generate z = 10*_n
list
_describe, short
_describe
