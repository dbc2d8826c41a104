* The display options of the coefficient table after _regress and
* ereturn display: base, omitted and empty rows, legends, columns left
* out, the closing rule, time-series rows, a wider label column, errors.
set obs 12
generate double x = _n
generate double x2 = 2 * x
generate g = mod(_n, 3) + 1
generate double y = x + g + mod(_n * 5, 7) / 3
_regress y x x2 i.g, noheader
_regress, noheader baselevels noomitted
_regress, noheader coeflegend
_regress, noheader selegend nopvalues
_regress, noheader nopvalues noci plus vsquish
_regress y x i.g, noheader eform(Ratio)
* Value labels of a factor: shown with fvlabel (the default), numbers with
* nofvlabel; a replay after the label set is dropped still shows the
* labels the fit saved.
_label define glab 1 "low" 2 "middle" 3 "high"
_label values g glab
_regress y i.g, noheader
_regress, noheader nofvlabel
_label drop glab
_regress, noheader fvlabel
_label values g
* An interaction with factors: its base cells are hidden unless asked.
generate h = mod(_n, 2)
_regress y g#h, noheader
_regress, noheader allbaselevels
* Longer labels widen the label column on a wider line, unless nolstretch.
generate double a_rather_long_name = x * x
_regress y a_rather_long_name, noheader
set linesize 100
_regress, noheader
_regress, noheader nolstretch
set linesize 79
* Time-series operators: one header, a row per operator.
matrix b = (1.5, -2, .5, 3)
matrix colnames b = L.x L2.x D.x _cons
matrix V = I(4)
matrix colnames V = L.x L2.x D.x _cons
matrix rownames V = L.x L2.x D.x _cons
ereturn post b V, clear
ereturn display
* Coefficients without a variance: the coefficient column only.
matrix b = (1.5, -2)
matrix colnames b = x _cons
ereturn post b, clear
ereturn display
* Errors.
matrix b = (1.5, -2)
matrix colnames b = x _cons
matrix V = I(2)
matrix colnames V = x _cons
matrix rownames V = x _cons
ereturn post b V, clear
capture noisily ereturn display, coeflegend selegend
capture noisily ereturn display, cformat(%12.3f)
capture noisily ereturn display, sformat(%8.2x)
capture noisily ereturn display, nosuchoption
capture noisily ereturn display, level(101)
* A bad row option fails before the table's first line.
capture noisily ereturn display, fvwrapon(xx)
capture noisily ereturn display, fvwrap(1.5)
ereturn display, level(99.5) pformat(%4.2f) sformat(%7.3f)
ereturn clear
capture noisily ereturn display
