* _spctest repeats one elementary operation r() times and prints nothing.
_spctest xeq = 1+1
_spctest xeq = 1+1, r(0)
_spctest xeq = 1+1, r(-3)
_spctest xeq = 1+1, r(1 2)
_spctest xeq = 1+1, r(1000)
_spctest compexp = 1+1, r(10)
_spctest compexp = "a" + "b", r(3)
_spctest xeq = "a" + "b", r(3)
_spctest nosuch whatever, r(1)
_spctest store x, r(1)
set obs 3
generate x = 1
generate byte y = 2
generate long z = 3
generate str3 s = "a"
_spctest data x y, r(5)
_spctest store s, r(1)
list
_spctest store x y, r(2)
list
replace x = 1
replace y = 2
_spctest inlinestore x y z, r(2) smart
list
replace x = 1
_spctest inlinestore x, r(1)
_spctest inlinedata x y, r(10) smartsegment
list x
* refusals
_spctest data x, r(1) foo
_spctest store x, r(1) smartsegmentlogic
_spctest data x if x, r(1)
_spctest data x in 1, r(1)
_spctest data, r(1)
_spct data x, r(1)
drop _all
set obs 0
generate w = 1
_spctest store w, r(3)
