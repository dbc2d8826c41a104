* Explicit subscripts read a variable at another observation; positions
* outside 1.._N give missing (an empty text for strings), fractions are
* truncated.
set obs 5
generate x = _n * 10
generate str3 s = "s" + string(_n)
generate prev = x[_n-1]
generate next = x[_n+1]
generate third = x[3]
generate cut = x[2.9]
generate none = x[0] + x[-1] + x[6] + x[.]
generate str3 snext = s[_n+1]
list
display x[5] " " x[_N] " " s[1] "|" s[9] "|" x[1e300]
* replace works one observation after the other, so x[_n-1] is the value
* just replaced.
replace x = x[_n-1] + 1 in 2/5
list x
* A subscript must be numeric.
display x["1"]
generate bad = x[s]
display nosuch[1]
