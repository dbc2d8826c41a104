* The missing-value note: plural, singular, none; values outside the in-range
* and rejected by if count; a conversion to "." does not.
set obs 10
generate x = _n
generate y = 1 in 3/4
generate z = .
generate one = 1 in 1/9
generate w = x if x > 7
generate byte b = 300
display b[1] "," b[10]
generate byte neg = -128
display neg[1]
generate int big = 40000
display big[1]
generate long l = 2.9
display l[1] "," l[2]
generate ea = .a in 2
display ea[2] "," ea[3]
quietly generate q = .
* Failures leave no variable behind.
generate v = 1, before(x) after(x)
generate x = 2
generate v = "a" + 1
foreach v of varlist _all {
display "`v'"
}
