set debug on
set update_oride on
* settings that would refuse a start leave the store running untouched
_dsasys Kmax 2047
set segmentsize 2m
_dsasys restart
_dsasys restart 4194304
_dsasys query data
* the store still holds data and the variables keep their names
set obs 2
gen x = _n
gen str3 s = "abc"
list
_dsasys Kmax 5000
set obs 3
list
_dsasys query data
