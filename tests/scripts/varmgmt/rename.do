* _rename, and rename under version 11 (at the default version rename is
* not a built-in command: the ado-file's rename runs)
set obs 1
generate income = 1
generate b = 2
generate c = 3
_label variable income "yearly income"
char income[source] survey
char _dta[_TStvar] income
char _dta[_TSpanel] b
_rename inc~ pay
_rename b id
char list
quietly _describe, varlist
display r(varlist)
display "`: variable label pay'"
rename pay wage
rename wage pay
version 11: rename pay wage
version 11: ren id c
version 11: rename id
version 11: rename
_rename wage x y
_rename wage x.y
_rename wage 1x
_rename wage _n
_rename wage abcdefghijklmnopqrstuvwxyzabcdefg
_rename nosuch x
_rename wage a\b
_rename wage x~
_rename wage id
