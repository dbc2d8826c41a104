* use varlist using: the chosen variables in file order, the sort order cut
* at the first key not chosen, labels and characteristics of those loaded.
set obs 4
generate a = _n
generate b = 5 - _n
generate c = _n - 2*floor(_n/2)
_label define al 1 "one"
_label define bl 1 "uno"
_label values a al
_label values b bl
char a[note] "on a"
char c[note] "on c"
char _dta[note] "on data"
sort a b c
save f
use b a using f, clear
_describe
display "`: sortedby'"
_label list
char list
use a c using f, clear
_label list
display "`: sortedby'"
use b c using f in 2/3, clear
display "sorted by (`: sortedby')"
list
use a using f if b > 2, clear
use a a using f if a > 2, clear
list
use z using f, clear
display _N c(k)
