* String variables whose width follows their values, up to strL.
set obs 4
generate str1 src = ""
replace src = "abc" in 1
replace src = "a" * 2100 in 2
generate str y = src
local t : type y
display "`t' " length(y[1]) " " length(y[2]) " " length(y[3])
generate str y2 = src in 1
local t : type y2
display "`t'"
generate w = "ab" if _n < 3
local t : type w
display "`t' " w[1] "|" w[4] "|"
generate strL sl = "repeated text" if _n != 2
display sl[1] "|" sl[2] "|" sl[4]
generate strL nc = "same", nocoalesce
display nc[4]
generate str5 trunc = "abcdefg"
display trunc[1]
generate str bin = "a" + char(0) + "b"
local t : type bin
display "`t' " length(bin[1])
