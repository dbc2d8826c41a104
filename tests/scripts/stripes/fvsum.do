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
