* Date formats survive a dataset file of the current release and of
* release 115; a format that is no valid format comes back as the type's
* default.
set obs 2
generate double d = 14610 + _n
format d %tdDD/NN/CCYY
generate float q = 160 + _n
format q %tq
generate double c = 1000 * _n
format c %-tcHH:MM:SS.sss
generate long b = _n
format b %tbnosuchcal
save dates115, dtaformat(115)
use dates115, clear
format d q c b
list
save dates, replace
use dates, clear
format d q c b
_describe
