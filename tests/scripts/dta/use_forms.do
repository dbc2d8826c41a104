* The forms of use, its options, and what a failed use leaves behind.
set obs 5
generate a = _n
generate b = 10*_n
generate c = -_n
generate str3 s = "s" + string(_n)
_label variable b "Tens"
_label define bl 10 "ten" 20 "twenty"
_label values b bl
_label data "Five rows"
sort a b c
save f
use f, clear
_describe
list
use using f, clear
display _N
use f in 2/3, clear
list a b
use if a > 3 using f, clear
list a
use f in 2/4 if b != 30, clear
list a
use f, clear nolabel
_label list
display "`: value label b'"
use f, replace
use f, cl
use f, clear replace
use f, clear nolabl
replace a = 0 in 1
use f
use a using f
use f in 1/9, clear
display _N c(k)
use nosuch, clear
