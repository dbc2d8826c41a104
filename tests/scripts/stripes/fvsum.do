* _fvsum and _fv_term_info over the sample of a factor-variable varlist.
set obs 12
generate g = 1 + mod(_n, 3)
generate x = _n
generate a = 1 + mod(_n, 2)
generate b = 1 + mod(_n, 3)
generate z = mod(_n, 2)
generate w = 1 + mod(_n, 4)
_fvsum i.g x
return list
version 10: matrix list r(means)
_fvsum i.g x [fweight=w] if x > 2, noisily
return list
_fvsum x (i.a i.b) g
display r(k_blist) " [`r(blist0)'] [`r(blist1)']"
version 10: matrix list r(blist)
capture noisily _fvsum i.g x in 1
display _rc
capture noisily _fvsum i.g x if x > 20
display _rc
* Bases: a factor with levels 0 and 1 has base 0; an interaction's base
* row is the cell of its factors' bases.
_fv_term_info i.z i.g c.x
return list
version 10: matrix list r(level1)
version 10: matrix list r(mean2)
_fv_term_info i.a#i.b
display r(base1)
_fv_term_info i.a#ib2.b
display r(base1)
version 10: matrix list r(level1)
_fv_term_info ibn.g i.a#c.x
display r(base1) " " r(base2)
capture noisily _fv_term_info i.g, tsrestripe
display _rc
capture noisily _fv_term_info i.g, tsrestripe fvrestripe
capture noisily _fv_term_info c.x#i.g, noc
display _rc
capture noisily _fv_term_info i.g, individuals
display _rc
capture noisily _fv_term_info i.g, individuals matrix(nosuch)
display _rc
* With individuals and tsrestripe the stripe of e(b) names a temporary
* holding L.x instead of L.x.
generate t = _n
sort t
char _dta[_TStvar] t
matrix b = (1, 2, 3, 4)
matrix colnames b = 1b.g 2.g L.x _cons
ereturn post b
_fv_term_info L.x i.g, individuals tsrestripe
display "`r(individuals)'"
version 10: matrix list e(b)
capture noisily _fv_term_info L.z, individuals tsrestripe
display _rc
capture noisily _fv_term_info i.a, individuals fvrestripe
display _rc
* With fvrestripe the factor's levels become one temporary each.
capture noisily _fv_term_info i.g, individuals fvrestripe
_fv_term_info i.g if g < 3, individuals fvrestripe
return list
version 10: matrix list e(b)
