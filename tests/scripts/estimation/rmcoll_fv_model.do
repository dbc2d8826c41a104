* _rmcoll's model options on factor-variable lists: a design column that
* predicts the outcome perfectly is dropped with its observations, marked
* o. in r(varlist) and recorded as a rule; the start values come from the
* sample that is left (statsmodels' constant-only fits,
* tests/ref/rmcoll_ref.py); the ordered and multinomial outcomes reach the
* collinearity check on the design columns.
quietly run rmcoll_fv_model.values
set obs 30
generate x = mod(_n*7, 11)
generate g = mod(_n, 3) + 1
generate y = mod(_n*3, 7) > 3
replace y = 1 if g == 3
generate double off = _n / 100
generate x2 = 2*x
generate yo = mod(_n*5, 4)
* Level 3 of g predicts success.
_rmcoll y i.g x, logit
display "`r(varlist)' " r(k_omitted) " " r(n0) " " r(n1) " " (r(n0) == ref_n0) " " (r(n1) == ref_n1)
display reldif(r(b0), ref_logit_b0) < 1e-12
display "`: rownames r(rules)' " el(r(rules), 1, 1) " " el(r(rules), 1, 2) " " el(r(rules), 1, 3) " " el(r(rules), 1, 4)
matrix M = r(mns)
display "`: colnames r(mns)' " (mreldif(M, ref_mns) < 1e-13)
_rmcoll y i.g x, probit
display "`r(varlist)' " (reldif(r(b0), ref_probit_b0) < 1e-12)
_rmcoll y i.g x, probit offset(off)
display reldif(r(b0), ref_probit_off_b0) < 1e-12
* asis keeps the level and every observation.
_rmcoll y i.g x, logit asis
display "`r(varlist)' " r(k_omitted) " " (reldif(r(b0), ref_asis_b0) < 1e-12) " " rowsof(r(rules)) " " el(r(rules), 1, 1)
* touse(): the observations the rule set aside leave the sample.
generate byte tb = 1
quietly _rmcoll y i.g x, logit touse(tb)
count if tb
* An interaction cell: only its observations that are not 0 leave.
_rmcoll y i.g#c.x, logit
display "`r(varlist)' " r(k_omitted) " " (el(r(rules), 1, 4) == ref_inter_dropped) " " (reldif(r(b0), ref_inter_b0) < 1e-12)
* A plain covariate of a factor-variable list that decides the outcome
* except at one value is marked o.
generate z = cond(y, 5 + mod(_n, 2), 5 - mod(_n, 3))
* The rules fire in turn, each on the sample the earlier ones left, as on
* the same covariates as plain variables.
_rmcoll y i.g z, logit
display "`r(varlist)' " r(k_omitted) " `: rownames r(rules)'"
scalar fv_b0 = r(b0)
scalar fv_n0 = r(n0)
* r(rules) is copied like any matrix, its columns with their default names.
matrix fv_rules = r(rules)
display "`: rownames fv_rules' | `: colnames fv_rules'"
generate g2 = g == 2
generate g3 = g == 3
quietly _rmcoll y g2 g3 z, logit
display "`r(varlist)' " r(k_omitted) " `: rownames r(rules)' " (r(b0) == fv_b0) " " (r(n0) == fv_n0) " " (el(r(rules), 3, 4) == el(fv_rules, 3, 4))
* A level that separates the outcome completely.
generate y3 = g == 3
capture noisily _rmcoll y3 i.g x, logit
display _rc
* The dependent variable may not be a factor variable or an interaction.
capture noisily _rmcoll i.y x, logit
display _rc
capture noisily _rmcoll y#g x, probit
display _rc
* Ordered and multinomial outcomes: the design columns go through the
* collinearity check, no perfect-prediction rule.
_rmcoll yo i.g x x2, ologit
display "`r(varlist)' " r(k_omitted)
_rmcoll yo i.g x x2, oprobit
display "`r(varlist)' " r(k_omitted)
_rmcoll yo i.g x x2, mlogit baseoutcome(1)
display "`r(varlist)' " r(k_omitted)
_rmcoll y ib3.g x, mlogit
display "`r(varlist)' " r(k_omitted)
