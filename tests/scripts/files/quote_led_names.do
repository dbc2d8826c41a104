* A file whose name begins with a double quote is that file: the open
* drops quotes only when they stand round the whole name, so the name
* never falls back on the file without its first character.
set obs 1
generate which = "plain"
save q, replace
replace which = "quote-led"
save `""q.dta"', replace
clear
use `""q.dta"'
list
clear
use q
list
file open h using `""note.txt"', write text replace
file write h "quote-led note" _n
file close h
type `""note.txt"'
capture type note.txt
display _rc
file open h using `""job.do"', write text replace
file write h `"display "ran the quote-led do-file""' _n
file close h
file open h using job.do, write text replace
file write h `"display "ran job.do""' _n
file close h
do `""job.do"'
do `""job"'
do job
* Quotes round the whole name are still dropped.
use "q.dta"
list
