* describe, the command the F2 key types, describes the data in memory or a
* dataset file through the built-in _describe; a file name with $ or a
* backquote reaches it unexpanded.
display "$F2"
clear
set obs 2
generate x = 1
label variable x "the x"
generate str3 s = "a"
describe
describe x
describe, short
quietly save "a\$b.dta"
describe using "a\$b.dta"
quietly save "c`=char(96)'d.dta"
describe using "c`=char(96)'d.dta"
capture noisily describe nosuch
display _rc
