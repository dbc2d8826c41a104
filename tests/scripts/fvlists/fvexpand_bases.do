* fvexpand lays a list out as design columns over the if/in sample: the
* base from an operator, the _fv_base characteristic or the first level.
set obs 9
generate g = _n - 3*int((_n-1)/3)
generate h = 1 + (_n > 3)
fvexpand i.g
display r(varlist)
display r(fvops)
display r(tsops)
fvexpand ib2.g
display r(varlist)
fvexpand ib(last).g
display r(varlist)
fvexpand ibn.g
display r(varlist)
* Most frequent level; ties go to the smallest level.
fvexpand ib(freq).h
display r(varlist)
fvexpand ib(freq).g
display r(varlist)
fvexpand ib(#3).g
display r(varlist)
* The characteristic sets the base of a variable without a base operator.
char g[_fv_base] 3
fvexpand i.g
display r(varlist)
fvexpand ib1.g
display r(varlist)
char g[_fv_base] last
fvexpand i.g
display r(varlist)
char g[_fv_base]
* Levels of the sample only.
fvexpand i.g if g != 2
display r(varlist)
fvexpand i.g in 1/2
display r(varlist)
fvexpand i(1 3).g io(2).h
display r(varlist)
* A list without factor variables.
fvexpand g h
display r(varlist)
display "[" r(fvops) "]"
_fvisclear
