* An allocation failure inside the evaluator (the fifth call of
* invokememoryerror() fails): generate drops its variable, replace tells how
* many changes it had made.
set obs 8
generate double x = 0
generate double y = invokememoryerror()
foreach v of varlist _all {
display "`v'"
}
replace x = invokememoryerror()
display x[4] " " x[5]
replace x = invokememoryerror() * 0 in 5/8
replace x = 0
replace x = invokememoryerror() if _n == 1
display x[1]
generate str s = "a"
replace s = string(invokememoryerror())
