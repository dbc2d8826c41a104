* replace: real changes, promotion through the integer types, to float and
* to double, and the notes of nopromote.
set obs 5
generate byte b = _n
replace b = b
replace b = 1000 in 2
local t : type b
display "`t' " b[2]
replace b = 70000 in 3
local t : type b
display "`t' " b[3]
replace b = 3000000000 in 4
local t : type b
display "`t' " %12.0f b[4]
generate byte c = _n
replace c = 1000 in 2, nopromote
local t : type c
display "`t' " c[2]
replace c = 500 if _n > 2, nop
generate int i = _n
replace i = 2.5 in 1, nopromote
display i[1]
replace i = 2.5 in 1
local t : type i
display "`t' " i[1]
generate long l = _n
replace l = 0.5 in 1
local t : type l
display "`t' " l[1]
generate byte m = 1
replace m = . in 1
replace m = .a in 1/2
replace m = .a in 1/2
generate float f = 1
replace f = f + 1e-10
replace f = 2 in 1/3
replace f = .a in 1
replace f = .a in 1
replace f = .b in 1/2
replace f = 16777217 in 3
replace f = 16777216 in 3
generate double d = 1
replace d = .a in 1
replace d = .b in 1
replace d = .b in 1
replace d = d + 1 in 2/3
replace d = 1 if d > 1
replace d = "x"
generate s = "abc"
replace s = 5
replace s = "abc" if 0
generate byte old = 1
version 3.1: replace old = 1000 in 5
display old[5]
version 3.1: replace old = 1000 in 4, promote
display old[4]
replace b = 1, bogus
replace b c = 1
replace = 1
replace b
