* The errors of the list grammar and of the values of factor variables.
set obs 4
generate g = _n
generate h = _n + 0.5
generate n = _n - 3
generate s = "a"
generate x = _n
generate t = _n
sort t
char _dta[_TStvar] t
capture noisily fvexpand D.g#i.x
display _rc
capture noisily _anovaparse D.g
display _rc
capture noisily fvexpand i.h
display _rc
capture noisily fvexpand i.n
display _rc
capture noisily fvexpand c.x#i.h
display _rc
capture noisily fvexpand i.s
display _rc
capture noisily fvexpand L.s
display _rc
capture noisily fvexpand x/g
display _rc
capture noisily _fvparse x/g ar.g
display _rc
capture noisily fvexpand ar.g
display _rc
capture noisily fvexpand (i.g
display _rc
capture noisily _fvparse (i.g x
display _rc
capture noisily _fvparse i.g|c.x
display _rc
capture noisily fvexpand b2.g b3.g
display _rc
capture noisily fvexpand i.g, bad
display _rc
capture noisily fvexpand ib(#9).g
display _rc
* A failed expansion stores nothing.
fvexpand i.g
capture fvexpand i.h
display r(varlist)
_fvisclear
