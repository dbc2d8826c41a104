* before() and after() place the new variable; abbreviations follow varabbrev.
set obs 2
generate alpha = 1
generate beta = 2
generate c = 3, before(alpha)
generate d = 4, after(alp)
generate e = 5, a(beta)
generate f = 6, b(c)
foreach v of varlist _all {
display "`v'"
}
set varabbrev off
generate g = 7, after(alp)
set varabbrev on
generate g = 7, after(a)
bysort alpha: generate alpha2 = 8, after(alp)
foreach v of varlist _all {
display "`v'"
}
