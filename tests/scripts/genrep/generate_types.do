* Storage types from type words and from string expressions.
set obs 3
generate s = "abc"
local t : type s
display "`t'"
generate str5 s5 = "abcdefg"
display s5[1]
local t : type s5
display "`t'"
generate str = "x"
local t : type str
display "`t'"
generate str w = "a" + "b" * _n
local t : type w
display "`t'"
display w[3]
generate strL sl = "long"
local t : type sl
display "`t'"
generate double d = 1/3
local t : type d
display "`t'"
generate int i = 2.7
display i[1]
generate byte bad = "a"
generate str3 bad = 1
generate strL bad = 2
generate str bad = 3
version 7: generate bad = "abc"
version 7: generate str3 ok7 = "abc"
generate str3 bad:lbl = "a"
generate lab:lbl = 1
generate bad = 1, bogus
generate x y = 1
generate = 1
generate bad
generate bad = 1 [w=2]
generate bad = 1 using foo
generate bad = 1, after(nosuch)
foreach v of varlist _all {
local t : type `v'
display "`v' `t'"
}
