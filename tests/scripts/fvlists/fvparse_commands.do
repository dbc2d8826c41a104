* _fvparse, _lvparse, _anovaparse, unopvarlist, _fv_check_depvar and the
* latent-name list.
set obs 4
generate g = _n
generate z = 1 + (_n > 2)
generate x = _n
generate y = _n * 2
generate t = _n
sort t
char _dta[_TStvar] t
_fvparse g##z
display r(varlist) " | " r(k_fterms) " " r(k_iterms)
_fvparse i.g##i.z, noisily
_fvparse i.g x
display r(varlist) " | " r(k_fterms) " " r(k_iterms) " [" r(tsops) "]"
_fvparse L.x
display r(varlist) " | " r(k_fterms) " " r(tsops)
_fvparse
display "[" r(varlist) "] " r(k_fterms) " " r(k_iterms)
_fvparse ib(freq).g i(1 3).z x / y in 1/2
display r(varlist)
capture noisily _fvparse x if x > 1
display _rc
_anovaparse g z c.x g#z
display r(varlist)
unopvarlist L.x i.g
display r(varlist)
unopvarlist L2D.x S4S12.y i.g, keepts
display r(varlist)
unopvarlist
display "[" r(varlist) "]"
capture noisily _fv_check_depvar i.y x
display _rc
capture noisily _fv_check_depvar i.y x, k(1)
capture noisily _fv_check_depvar i.y x, k(1) depname(outcome)
capture noisily _fv_check_depvar i.y x, k(2)
capture noisily _fv_check_depvar y#x x, k(1)
capture noisily _fv_check_depvar y i.x, k(1)
display _rc
capture noisily _fv_check_depvar y x, k(1.5)
display _rc
_lvset
_lvlist
display r(k) " [" r(varlist) "]"
_lvset A B
_lvlist, noisily
display r(k) " [" r(varlist) "]"
_lvparse x A
display r(varlist) " | " r(k_terms) " " r(k_sterms) " " r(k_fterms) " " r(k_iterms) " " r(k_Lterms)
_lvparse x y
display r(varlist) " | " r(k_terms) " " r(k_sterms)
_lvset
_fvisclear zero
capture noisily _fvisclear now
display _rc
_fvisclear
