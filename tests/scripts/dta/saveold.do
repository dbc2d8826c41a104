* saveold: format 117 by default and for version(13), 115 for versions 12
* and 11; older versions get the writer's refusal. Each file is read back
* by use and by an independent reader (pandas, saveold.py).
set obs 3
generate byte b = _n
replace b = .a in 2
generate int i = 1000 * _n
generate long l = -100000 * _n
generate float f = _n / 4
generate double d = _n / 3
replace d = . in 3
generate str12 s = "it's " + string(_n)
replace s = `"say "hi""' in 2
label variable b "A byte"
label variable s `"with "quotes" and $"'
label define bl 1 "one" 3 "three" .a "not asked"
label values b bl
label data "Old formats"
notes _dta : kept in old files
sort l
saveold v13
display c(changed) " `c(filename)'"
use v13, clear
_describe
list
char list
_datasignature
saveold v13, replace version(13)
saveold v12, version(12)
saveold v11.dta, version(11)
use v12, clear
_describe
list
_datasignature
use v11, clear
_datasignature
saveold "with space", version(12)
use "with space.dta", clear
_datasignature
shell /usr/bin/python3 saveold.py v13.dta v12.dta v11.dta
* A strL variable cannot go into a format 115 file.
generate strL t = "long " + s
saveold v12s, version(12)
saveold v13s
use v13s, clear
list t
* Refusals: no name, an existing file, versions outside 11 to 13, other
* options; nothing is written by them.
saveold
saveold v13
saveold v10, version(10)
saveold v8, version(8)
saveold v14, version(14)
saveold v13, replace version(x)
saveold v13, replace nolabel
confirm new file v10.dta
confirm new file v14.dta
