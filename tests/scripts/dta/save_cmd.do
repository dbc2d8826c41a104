* save: file names, options and their errors
save
save, replace
set obs 2
generate x = _n
generate str3 s = "ab"
save t1 if x > 1
save t1 in 1
save t1 x
save t1, dtaformat()
save t1, dtaformat(118.5)
save t1, dtaformat(abc)
save t1, dtaformat(114)
save t1, dtaformat(120)
save t1, dtaformat(371)
save t1, nolabel orphans
save t1, bogus
save t1
display "$S_FN"
display "$S_FNDATE"
display "`c(changed)'"
save t1
save, replace
save "t2.dat", replace
display "$S_FN"
display "$S_FNDATE"
save t3, nol replace dtaformat(117)
save t4, orphans dtaformat(116)
save t5, dtaformat(115) all
capture noisily save t1
display _rc
* no variables
drop x s
save t6
save t6, emptyok
* no observations
set obs 0
generate y = 1
save t7
