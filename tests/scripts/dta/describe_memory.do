* _describe of the data in memory
_describe
display r(N) " " r(k) " " r(width) " " r(changed)
set obs 3
generate x = _n
generate str18 name = "n" + string(_n)
generate double a_rather_long_variable_name = x/3
generate long id = 1000*_n
generate int fifteen_chars_1 = 1
generate byte sixteen_chars_12 = 2
_label variable x "The x variable"
_label variable id "Identifier with a label long enough to wrap past the right edge of the line at least once"
_label define yesno 0 "no" 1 "yes"
_label define ninechars 1 "one"
_label values sixteen_chars_12 yesno
_label values fifteen_chars_1 ninechars
format a_rather_long_variable_name %12.3e
format id %-12.0fc
char x[note0] 1
char x[note1] a note
char _dta[note0] 1
char _dta[note1] about the data
_label data "A short label"
sort id x
_describe
display r(N) " " r(k) " " r(width) " " r(changed) " " %15.0f r(N_max) " " r(k_max) " " r(widthmax)
display r(datalabel)
_describe, short detail
_describe x id, numbers
_describe, fullnames
_describe, short varlist
display r(varlist)
display r(sortlist)
_describe x-id, varlist
display r(varlist)
_describe, numbers fullnames
_describe, bogus
_describe if x > 1
_describe in 1
_label data "A data label that is longer than the line allows for the obs line and so it wraps onto further lines"
_describe, short
set linesize 60
_describe, short nodate
set linesize 79
* the hidden estimation-sample variable is left out of r(k)
* and r(width) unless all is given
quietly _regress x id
_describe, short
display r(k) " " r(width)
_describe, short all
display r(k) " " r(width)
