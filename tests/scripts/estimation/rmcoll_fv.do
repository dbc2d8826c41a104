* _rmcoll on factor-variable lists: r(varlist) holds the design columns
* with their base and omitted marks, r(k_omitted) counts the columns found
* collinear (base levels and o. marks are omitted from the start).
set obs 30
generate x = mod(_n*7, 11)
generate g = mod(_n, 3) + 1
generate x2 = 2*x
generate g1 = g == 1
_rmcoll i.g x x2
display "`r(varlist)' " r(k_omitted)
_rmcoll ib2.g x
display "`r(varlist)' " r(k_omitted)
* an indicator collinear with the levels and the constant
_rmcoll i.g g1
display "`r(varlist)' " r(k_omitted)
_rmcoll i.g#c.x x if g < 3
display "`r(varlist)' " r(k_omitted)
_rmcoll o.x x2 g
display "`r(varlist)' " r(k_omitted)
* the same plain list as before
_rmcoll x x2 g
display "`r(varlist)' " r(k_omitted)
* the model checks run on the design columns: each level of g decides g1
capture noisily _rmcoll g1 i.g x, logit
display _rc
