* _rmcoll on factor-variable lists: r(varlist) holds the terms as written
* back after the check (levels, base and omitted levels, o. on a collinear
* variable), with expand the design columns with their base and omitted
* marks; r(k_omitted) counts the columns found collinear (base levels and
* o. marks are omitted from the start).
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
* Both forms of r(varlist), without and with expand (abbreviated exp):
* after the constant's slot without a model option, from the dependent
* variable with one; a collinear term is marked in each.
generate y = mod(_n*3, 7) > 3
_rmcoll i.g x x2, expand
display "`r(varlist)' " r(k_omitted)
_rmcoll ib2.g x, exp
display "`r(varlist)' " r(k_omitted)
_rmcoll i(1 2).g x
display "`r(varlist)' " r(k_omitted)
_rmcoll i(1 2).g x, expand
display "`r(varlist)' " r(k_omitted)
_rmcoll y i.g x x2, ologit expand
display "`r(varlist)' " r(k_omitted)
_rmcoll y c.x##c.x x2 g, probit
display "`r(varlist)' " r(k_omitted)
* Without factor-variable features expand changes nothing.
_rmcoll x x2 g, expand
display "`r(varlist)' " r(k_omitted)
_rmcoll y x x2, logit expand
display "`r(varlist)' " r(k_omitted)
* An interaction: under term tracking its text lists its cells; without,
* it is written as one term.
set fvtrack factor
_rmcoll i.g#c.x x if g < 3
display "`r(varlist)' " r(k_omitted)
_rmcoll i.g#c.x x if g < 3, expand
display "`r(varlist)' " r(k_omitted)
set fvtrack term
