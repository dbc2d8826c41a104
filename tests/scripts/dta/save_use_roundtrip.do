* A dataset saved in every release written and used again looks the same
set obs 3
generate byte b = _n
replace b = .a in 2
generate double d = _n/4
replace d = .z in 3
generate str4 s = "s" + string(_n)
generate strL t = "text " + string(_n)
replace t = t[1] in 3
_label variable b "A byte"
_label define bl 1 "one" 3 "three" .a "not asked"
_label values b bl
_label define unused 9 "nine"
char _dta[note0] 1
char _dta[note1] on the data
char d[unit] quarters
format d %9.2f
_label data "Round trip"
sort s
save r118
use r118, clear
_describe
list
char list
_label list
save r117, dtaformat(117)
use r117, clear
_describe, short
list
drop t
save r116, dtaformat(116)
use r116, clear
list
save r115, dtaformat(115)
use r115, clear
list
_label list
save r115o, dtaformat(115) orphans
use r115o, clear
_label list
