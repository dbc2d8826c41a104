* Interactions: all cells of the parts' levels, base cells of terms that
* are in the list, continuous parts, time-series operators.
set obs 8
generate a = 1 + (_n > 4)
generate b = 1 + _n - 2*int(_n/2)
generate x = _n
generate t = _n
sort t
char _dta[_TStvar] t
fvexpand i.a##i.b
display r(varlist)
fvexpand i.a#i.b
display r(varlist)
fvexpand i.a##c.x
display r(varlist)
fvexpand c.x#c.x
display r(varlist)
fvexpand i.a#i.a
display r(varlist)
fvexpand L(1/2).x
display r(varlist)
display r(tsops)
fvexpand L.i.a F.x
display r(varlist)
* Empty cells are kept or dropped.
replace b = 1 if a == 2
fvexpand i.a#i.b
display r(varlist)
set emptycells drop
fvexpand i.a#i.b
display r(varlist)
set emptycells keep
* The same factor in two interactions shares its levels.
fvexpand i.a#c.x i.a#i.b
display r(varlist)
_fvisclear
