* clear: the dataset with its labels, characteristics and notes goes, and
* the data count as unchanged, so use without clear works afterwards.
set obs 2
generate x = _n
label variable x "an x"
label define xl 1 "one"
label values x xl
label data "to go"
char _dta[source] here
notes x : a note
label language other, new
quietly count
display c(changed) " " c(N) " " c(k) " " r(N)
clear
display r(N)
label language
display c(changed) " " c(N) " " c(k)
_describe
char list
label dir
display `"[`: data label']"'
_datasignature
* A new dataset after clear (the data editor's File New) starts empty.
set obs 1
generate y = 1
save one, replace
generate z = 2
display c(changed)
use one
clear
use one
display "`c(filename)'"
list
clear
display "[`c(filename)'] " c(changed)
clear x
clear all now
