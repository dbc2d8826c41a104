* Predictions after results posted with equation names, against numpy:
* tests/ref/predict_multi_ref.py. Each check shows the number of
* observations that differ from the reference (a missing value must meet a
* missing value).
quietly run predict_multi.values
program define close
  args v ref tol
  tempvar r
  quietly generate double `r' = el(`ref', 1, _n)
  quietly count if !((missing(`v') & missing(`r')) | (!missing(`v') & !missing(`r') & reldif(`v', `r') < `tol'))
  display "`v' " r(N)
end
* e() macros are set by e-class programs.
program define eset, eclass
  ereturn local `1' `"`2'"'
end
set obs 12
generate id = ceil(_n / 6)
generate t = mod(_n - 1, 6) + 1
generate double x1 = mod(_n * 7, 11) / 4 + _n / 8
replace x1 = . if _n == 9
generate double x2 = mod(_n * 5, 13) / 8 - 1
generate double z = mod(_n * 3, 7) / 4
generate double expo = mod(_n, 5) - 1
matrix b = ref_bA
matrix colnames b = eq1:x1 eq1:x2 eq1:_cons eq2:x1 eq2:_cons
matrix V = ref_VA
matrix rownames V = eq1:x1 eq1:x2 eq1:_cons eq2:x1 eq2:_cons
matrix colnames V = eq1:x1 eq1:x2 eq1:_cons eq2:x1 eq2:_cons
ereturn post b V
* The first equation by default; each equation uses its own coefficients.
_predict double xb1
_predict double xb2, equation(#2)
_predict double xb2n, xb equation(eq2)
_predict double se1, stdp
_predict double se2, stdp equation(#2)
close xb1 ref_xb1 1e-13
close xb2 ref_xb2 1e-13
close xb2n ref_xb2 1e-13
close se1 ref_se1 1e-13
close se2 ref_se2 1e-13
display "`: variable label xb2'|`: variable label se2'|"
* The standard error of the difference, in either order; an equation
* against itself is 0 wherever the data are complete.
_predict double sdd, stddp equation(#1,#2)
_predict double sdd21, stddp eq(#2, #1)
_predict double s22, stddp equation(#2,#2)
close sdd ref_sdd 1e-13
close sdd21 ref_sdd 1e-13
count if s22 != 0 & !missing(s22)
count if missing(s22)
display "`: variable label sdd'|"
* Refusals: no third equation, stddp needs two, a comma needs stddp.
capture noisily _predict double e3, equation(#3)
display _rc
capture noisily _predict double e4, stddp equation(#1)
display _rc
capture noisily _predict double e5, equation(#1,#2)
display _rc
capture noisily _predict double e6, stddp equation(#1,#4)
display _rc
* The first equation is looked up before the comma is judged.
capture noisily _predict double e7, equation(#5,#2)
display _rc
capture noisily _predict double e8, stddp equation(#5)
display _rc
capture confirm variable e3
display _rc
* The estimation offset, and the log of an exposure.
eset offset z
_predict double off, equation(#2)
close off ref_off 1e-13
_predict double noff, equation(#2) nooffset
close noff ref_xb2 1e-13
eset offset " ln( expo ) "
_predict double lnx, equation(#2)
close lnx ref_exp 1e-13
* An offset recorded for one equation only (posting with clear drops the
* e() macros of the results before).
matrix b = ref_bA
matrix colnames b = eq1:x1 eq1:x2 eq1:_cons eq2:x1 eq2:_cons
ereturn post b, clear
eset offset2 z
_predict double o2, equation(#2)
_predict double o1, equation(#1)
close o2 ref_off 1e-13
close o1 ref_xb1 1e-13
* A lagged regressor in the stripe is read within the panel: the first
* period of each panel is missing.
sort id t
char _dta[_TStvar] t
char _dta[_TSpanel] id
matrix b = ref_bB
matrix colnames b = eq1:L.x1 eq1:_cons eq2:x2 eq2:_cons
matrix V = ref_VB
matrix rownames V = eq1:L.x1 eq1:_cons eq2:x2 eq2:_cons
matrix colnames V = eq1:L.x1 eq1:_cons eq2:x2 eq2:_cons
ereturn post b V, clear
_predict double lag1
_predict double lagse, stdp
close lag1 ref_lag 1e-13
close lagse ref_lagse 1e-13
list id t lag1 in 1/8
* The columns must stay below matsize.
drop _all
set obs 3
generate x = _n
set matsize 10
matrix b = J(1, 10, 1)
matrix colnames b = a:x a:x a:x a:x a:_cons b:x b:x b:x b:x b:_cons
ereturn post b, clear
capture _predict double p, equation(#2)
display _rc
matrix b = J(1, 9, 1)
matrix colnames b = a:x a:x a:x a:x a:_cons b:x b:x b:x b:_cons
ereturn post b, clear
_predict double p, equation(#2)
list
