* The stripe information and maintenance commands on the stripe of r(means)
* that _fvsum leaves, on global matrices and on estimation results.
set obs 12
generate g = 1 + mod(_n, 3)
generate x = _n
generate a = 1 + mod(_n, 2)
generate b = 1 + mod(_n, 3)
replace b = 1 if a == 2 & b == 3
_fvsum i.g x
_ms_eq_info, matrix(r(means))
return list
_fvsum i.g x
_ms_lf_info, matrix(r(means))
return list
_fvsum i.g x
_ms_op_info r(means)
return list
_fvsum i.g x
_ms_omit_info r(means)
return list
version 10: matrix list r(omit)
_fvsum i.g x
_ms_omit_info r(means), code noconstant
version 10: matrix list r(omit)
_fvsum i.g x
_fv_term_info i.g, individuals matrix(r(means))
display "`r(individuals)'"
* Equations and linear forms.
matrix e = (1, 2, 3, 4)
matrix colnames e = y1:x1 y1:_cons y2:x2 /:sigma
_ms_lf_info, matrix(e)
return list
_ms_eq_info, matrix(e)
display r(k_eq) " `r(eq1)' `r(eq2)' `r(eq3)'"
capture noisily _ms_eq_info, row
display _rc
capture noisily _ms_eq_info, matrix(e(b)) row
capture noisily _ms_lf_info, matrix(nosuch)
display _rc
capture noisily _ms_omit_info nosuch
display _rc
* The information over a sample marks the empty cells.
matrix B = (1, 2, 3, 4, 5, 6, 7, 8, 9)
matrix colnames B = 1b.a 2.a 1b.b 2.b 3.b 1b.a#1b.b 1b.a#2.b 2.a#1.b 2.a#3.b
_ms_build_info B if x < 12
_ms_empty_info B
version 10: matrix list r(empty)
display r(k_empty)
_ms_omit_info B, code
version 10: matrix list r(omit)
_ms_setvalues B
_ms_empty_info B
display r(k_empty)
* Operators, omitted marks and stripes without factor parts.
matrix C = (1, 2, 3, 4)
matrix colnames C = 2.g 2.a#3.b L.x x
_ms_op_info C
display r(fvops) " " r(tsops)
capture noisily _ms_op_info
display _rc
capture noisily _ms_op_info ,
display _rc
_ms_modify C, fvignore(1)
version 10: matrix list C
capture noisily _ms_modify e(b), fvignore(1)
display _rc
_ms_omit_unset B
_ms_omit_info B
version 10: matrix list r(omit)
matrix b1 = (1, 0, 3)
matrix colnames b1 = x1 x2 _cons
matrix V1 = (1, 0, 0 \ 0, 0, 0 \ 0, 0, 1)
matrix colnames V1 = x1 x2 _cons
matrix rownames V1 = x1 x2 _cons
_ms_findomitted b1 V1
version 10: matrix list b1
version 10: matrix list V1
matrix b2 = (1, 0 \ 3, 4)
capture noisily _ms_findomitted b2 V1
display _rc
matrix b3 = (1, 0, 3)
matrix V3 = (1, 0 \ 0, 1)
capture noisily _ms_findomitted b3 V3
capture noisily _ms_findomitted nosuch V3
matrix colnames V3 = q w
matrix rownames V3 = q w
matrix b4 = (0, 1)
matrix colnames b4 = x1 w
capture noisily _ms_findomitted b4 V3
display _rc
* H posted and built.
matrix S = (1, 2 \ 3, 4)
_post_fvinfo S
capture noisily _post_fvinfo S
display _rc
matrix T = (1, 2, 3 \ 4, 5, 6)
capture noisily _post_fvinfo T
display _rc
matrix D = (1, 2, 3)
matrix colnames D = x a _cons
_ms_build_fvinfo D
version 10: matrix list r(H)
_ms_build_fvinfo D, ADDCONS
version 10: matrix list r(H)
* With factor variables H comes from the regression's sweep of the design.
capture _ms_build_fvinfo B
display _rc
capture noisily version 10: matrix list r(H)
_msdebug nosuch u
capture noisily _msdebug D uu
display _rc
