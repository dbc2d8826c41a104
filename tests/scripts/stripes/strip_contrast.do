* The varlist commands of the margins family: contrast operators stripped
* from a varlist, names resolved against the covariates of the results,
* _unab and the dialog lists.
set obs 12
generate t = _n
char _dta[_TStvar] t
sort t
generate g = 1 + mod(_n, 3)
generate x = _n
generate y = _n + mod(_n, 4)
foreach v in "r.g" "i.g" "b2.g" "ar.g#c.x" "i.g x" "r(1 2)b2.g" "rb3.g#c.x" "io2.g" {
    _strip_contrast `v'
    display "`v': " r(contrast) " `r(varlist)'"
}
_strip_contrast b2.g, contrast
display r(contrast) " `r(varlist)'"
capture noisily _strip_contrast r.g a.g
display _rc
capture noisily _strip_contrast L.x, notsops opt(dydx)
display _rc
capture noisily _strip_contrast i.g#c.x, nointeractions opt(at)
display _rc
_strip_contrast
return list
* Against posted coefficients.
matrix b = (1, 2, 3, 4)
matrix colnames b = 1b.g 2.g 3.g x
ereturn post b
_ms_strip_contrast r.g x
display "`r(varlist)'"
_at_strip_contrast r.g _at
display "`r(varlist)'"
_pred_strip_contrast i.g _predict
display "`r(varlist)'"
capture noisily _at_strip_contrast _cons
display _rc
_unab x i.g
display "`r(varlist)'"
* An interaction whose levels are not fixed is written once, not once per
* cell.
_unab i.g#c.x
display "`r(varlist)'"
_ms_dlg_list_test, flist
return list
_ms_dlg_list_test, clist
return list
capture noisily _ms_check_varlist 4.g
display _rc
_ms_check_varlist 2.g x
display "`r(varlist)'"
capture noisily margin
display _rc
