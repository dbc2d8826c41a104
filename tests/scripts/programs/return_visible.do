* The r() results that class inspect, serset create and log query leave are
* shown by a plain return list, as every other command's are (they were
* stored in a category of their own, listed only by return list, all).
.a = 5
class inspect a
return list
clear
set obs 3
generate x = _n
generate y = 2 * _n
serset create x y
return list
quietly log using one.log, text
log query _all
return list
quietly log close
