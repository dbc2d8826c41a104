* _describe using: a file described without loading it
set obs 4
generate x = _n
generate str5 name = "ab"
generate double price = x/4
generate long id = _n
generate byte nm1 = 1
generate byte nm2 = 2
_label variable x "The x variable"
_label define yn 0 "no" 1 "yes"
_label values nm1 yn
format price %12.3e
_label data "Prices of things"
sort id
save f1
sort x
_describe using f1
display r(N) " " r(k) " " r(width) " " %15.0f r(N_max) " " r(k_max) " " r(widthmax)
display r(datalabel)
_describe using f1, short detail
_describe using f1, nodate
_describe x price using f1
_describe n* using f1
_describe nm~ using f1
_describe a* using f1
_describe zz using f1
_describe using f1, varlist short
display r(varlist)
display r(sortlist)
_describe using f1, numbers
_describe using f1, fullnames
_describe using f1, all
_describe using nosuchfile
_describe using
* strL variables
generate strL t = "a long text"
save f2, dtaformat(117)
_describe using f2
* older releases
save f3, dtaformat(115)
drop t
save f3, dtaformat(115)
_describe using f3, short
* the file's figures replace those of the data in memory: one r(N), r(k)
* and r(width) each, holding the file's
clear
set obs 9
generate a = 1
_describe using f1, short
display r(N) " " r(k) " " r(width)
return list
* a file that is not a dataset
_describe using describe_using.do
