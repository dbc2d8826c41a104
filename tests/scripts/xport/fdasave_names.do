* fdasave: names that must change for the transport format are reported
* and used only with rename; value-label names get format names.
set obs 2
gen income = _n
gen Income2 = _n
gen longvariablename1 = 1
gen longvariablename2 = 2
gen longvariablename3 = 3
gen _n_ = 0
fdasave names
fdasave names, rename
fdadescribe names
drop _all
set obs 2
gen a = _n
gen b = _n
gen c = _n
gen d = _n
_label define sex2 1 "male"
_label define yn1 1 "yes"
_label define yn2 1 "ja"
_label values a sex2
_label values b yn1
_label values c yn2
fdasave labels, vallabfile(none)
fdasave labels, vallabfile(none) rename
fdadescribe labels
_label define date 1 "d"
_label values d date
fdasave labels, vallabfile(none) rename replace
fdadescribe labels
