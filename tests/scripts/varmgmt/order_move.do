* _order puts the listed variables first; move puts one variable at another's place
set obs 1
generate a = 1
generate b = 2
generate c = 3
generate z = 26
_order c a c b
quietly _describe, varlist
display r(varlist)
move z c
quietly _describe, varlist
display r(varlist)
move z b
quietly _describe, varlist
display r(varlist)
move c b
quietly _describe, varlist
display r(varlist)
sort a c
move c a
display "`: sortedby'"
_order b-z
quietly _describe, varlist
display r(varlist)
move a
move a b c
_order
_order a if a == 1
move a b in 1
