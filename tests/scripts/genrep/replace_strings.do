* replace of string variables: widening, nopromote truncation, strL beyond
* 2,045 bytes.
set obs 3
generate str3 s = "abc"
replace s = "abcdef" in 2
local t : type s
display "`t' " s[2]
generate str3 n = "abc"
replace n = "abcdef" in 2, nopromote
local t : type n
display "`t' " n[2]
replace n = n
generate str5 l = "x"
replace l = "a" * 3000 in 3
local t : type l
display "`t' " length(l[3]) " " l[1]
replace l = "x"
replace l = "y" in 1
generate strL z = "same"
replace z = "same"
replace z = "other" in 2/3
display z[1] z[2] z[3]
