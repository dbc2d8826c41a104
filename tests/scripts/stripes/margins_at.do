* The at() and dydx() specifications and the varlists held against a
* stripe, on the stripe of r(means) that _fvsum leaves (1b.g 2.g 3.g x):
* each command reads the stripe of r() before it clears r().
set obs 12
generate g = 1 + mod(_n, 3)
generate x = _n
generate z = 1
_fvsum i.g x
_ms_at_parse (p25) x, matrix(r(means))
return list
version 10: matrix list r(at)
* Statistics refused for the kind of covariate, and bad texts.
foreach spec in "(p0) x" "(p100) x" "(median) g" "(base) x" "g=7" "1.g=0.3 2.g=0.3" "_cons=1" "x=gen (x+1)" "((mean) x" "q=1" "x=a" "x=." {
    _fvsum i.g x
    capture noisily _ms_at_parse `spec', matrix(r(means))
    display _rc
}
_fvsum i.g x
_ms_at_parse 1.g=0.3 2.g=0.3, matrix(r(means)) force
display "`r(statlist)'"
version 10: matrix list r(at)
* Rows: the last covariate varies fastest, repeats are removed.
_fvsum i.g x
_ms_at_parse x=(1 2 3) g=2, matrix(r(means))
display "`r(statlist)' | `r(atvars)'"
version 10: matrix list r(at)
_fvsum i.g x
_ms_at_parse x=(1 1 2) (op50) x, matrix(r(means))
display "`r(statlist)'"
_fvsum i.g x
_ms_at_parse 2.g=0.5 2.g=0.5 3.g=0.5 x=generate(x+1), matrix(r(means)) force
display "`r(statlist)'"
version 10: matrix list r(at)
_fvsum i.g x
_ms_at_parse (zero) _continuous (base) _factors, matrix(r(means)) asobserved
display "`r(statlist)'"
* The rows are counted against matsize after each covariate.
_fvsum i.g x
capture noisily _ms_at_parse x=(1/300) g=(1 2 3), matrix(r(means))
display _rc
* dydx(): a factor gives its levels with the base level.
foreach spec in "g" "2.g" "_c" "_f" "_all" {
    _fvsum i.g x
    _ms_dydx_parse `spec', matrix(r(means))
    display "`spec': `r(varlist)'"
}
_fvsum i.g x
capture noisily _ms_dydx_parse z, matrix(r(means)) ey ex
display _rc
_fvsum i.g x
capture noisily _ms_dydx_parse 4.g, matrix(r(means)) ex
display _rc
* Varlists against the stripe.
_fvsum i.g x
_ms_extract_varlist i.g, matrix(r(means))
display "`r(varlist)'"
_fvsum i.g x
_ms_extract_varlist i.g x, matrix(r(means)) noomitted
display "`r(varlist)'"
_fvsum i.g x
capture noisily _ms_extract_varlist z, matrix(r(means))
display _rc
_fvsum i.g x
_ms_extract_varlist 3.g z x, matrix(r(means)) nofatal noisily
display "`r(varlist)'"
_fvsum i.g x
_ms_extract_varlist, matrix(r(means))
return list
* Element information.
_fvsum i.g x
_ms_element_info, element(1) matrix(r(means))
display "`r(note)' `r(type)' " r(first)
_fvsum i.g x
_ms_element_info, element(2) matrix(r(means))
return list
_fvsum i.g x
_ms_display, element(2) matrix(r(means))
display
display "`r(term)' `r(level)' " r(output)
_fvsum i.g x
_ms_eq_display, equation(1) matrix(r(means))
display
display "`r(eq)' " r(k) " " r(output)
_fvsum i.g x
capture noisily _ms_eq_display, equation(2) matrix(r(means))
display _rc
_fvsum i.g x
capture noisily _ms_element_info, element(5) matrix(r(means))
display _rc
_fvsum i.g x
capture noisily _ms_element_info, element(-1) matrix(r(means))
display _rc
_fvsum i.g x
capture noisily _ms_element_info, matrix(r(means))
display _rc
_fvsum i.g x
capture noisily _ms_element_info, element(1) matrix(r(means)) row
display _rc
* Without estimation results.
capture noisily _ms_at_parse x
display _rc
capture noisily _ms_dydx_parse x
display _rc
capture noisily _ms_check_varlist x
display _rc
capture noisily _ms_strip_contrast i.g
display _rc
capture noisily _ms_balance g
display _rc
capture noisily _ms_dlg_list_test, flist mlist
display _rc
capture noisily _unab i.g
display _rc
