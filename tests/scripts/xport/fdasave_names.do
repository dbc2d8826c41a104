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
* names cut to 8 bytes and labels cut to 40 end at a character boundary:
* what comes back is valid UTF-8
drop _all
_label drop _all
set obs 1
gen aäöüäöü = 1
gen aäöüäöx = 2
gen größe = 3
_label variable aäöüäöü "aääääääääääääääääääää"
_label define aäöüäöü 1 "bääääääääääääääääääää"
_label values aäöüäöü aäöüäöü
fdasave utf, rename replace
drop _all
_label drop _all
fdause utf
_describe
_label list
foreach v of varlist _all {
    display "`v' " ustrinvalidcnt("`v'") " " ustrinvalidcnt(`"`: variable label `v''"')
}
display ustrinvalidcnt(`"`: label aäöü 1'"')
