* The value labels of the saved variables go to formats.xpf beside the
* transport file and, on request, to a program that rebuilds them (its
* apostrophes doubled, line ends written as blanks).
set obs 3
gen id = _n
gen grp = mod(_n, 2)
gen str3 s = "s" + string(_n)
local nl = char(10)
_label define grp 0 "it's even" 1 "odd`nl'one"
_label values grp grp
_label define unused 5 "five"
fdasave labels, vallabfile(both)
type labels.sas
drop _all
_label drop _all
fdause labels
list
list, nolabel
_label list
* an existing formats.xpf without replace: the transport file is not kept
drop _all
_label drop _all
set obs 1
gen y = 1
_label define yl 1 "one"
_label values y yl
fdasave other
capture confirm file other.xpt
display _rc
* the program only, for any beginning of sascode from "sas" on
fdasave other, vallabfile(sasc)
capture confirm file other.sas
display _rc
* no value labels attached: only the transport file
_label values y
fdasave plain, vallabfile(both)
* a label that is no set
_label values y nolabelset
fdasave nolab
fdasave nolab, vallabfile(none)
* an extended missing value's label goes out by its name (.a), in the
* formats file and the program, and comes back
drop _all
_label drop _all
set obs 3
gen g = _n
replace g = .a in 3
_label define gm 1 "one" .a "missing a" .z "missing z"
_label values g gm
fdasave xm, vallabfile(both) replace
type xm.sas
drop _all
_label drop _all
fdause xm
_label list gm
list
* a row whose value cannot carry a label (the stored code an older writer
* put there) is left out, and the rows after it are read
drop _all
set obs 3
gen str8 fmtname = "GM"
gen str12 start = "1"
replace start = "2147483622" in 2
replace start = "2" in 3
gen str40 label = "one"
replace label = "old a" in 2
replace label = "two" in 3
fdasave formats.xpf, replace vallabfile(none)
drop _all
_label drop _all
set obs 1
gen g = 2
_label define gm 2 "x"
_label values g gm
fdasave old, replace vallabfile(none)
drop _all
_label drop _all
fdause old
_label list gm
list
