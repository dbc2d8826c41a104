* tostring: numbers to their texts without loss; a variable whose texts
* would not read back is left as it is, with a note, unless force. The
* data editor submits "tostring %s, replace" for an all-missing variable.
set obs 3
generate byte b = _n
replace b = .a in 3
generate long l = 2147483620 - _n
generate float f = _n / 10
generate double d = _n / 3
generate double e = 1e300 * _n
generate str2 s = "s"
generate m = .
label variable b `"the "b" one"'
char b[note1] kept
char b[note0] 1
sort l
tostring b l, replace
_describe
list
char list
display `"`: variable label b'"' " `: sortedby'"
tostring f d e, generate(fs ds es)
list f fs d ds e es
tostring f, generate(f2) format(%4.1f)
tostring d, generate(d2) format(%9.2f)
tostring d, generate(d3) format(%9.2f) force
list d d3
tostring s, replace
tostring m, replace
replace m = "" if m == "."
replace m = "word" in 2
list m
_describe
_datasignature
* Refusals.
tostring f
tostring f, replace generate(g)
tostring f d, generate(g)
tostring f d, generate(g g)
tostring f, generate(fs)
tostring f, generate(g) format(%9s)
tostring nosuch, replace
tostring f, replace bogus
* Doubles take the shortest of 10, 16 and 17 significant digits that reads
* back bit for bit, the longer forms only where 17 digits do not: a table
* of values, each its own variable, then thousands of random doubles over
* the whole range in one.
clear
set obs 1
local k 0
foreach v in 1/3 2/3 .1 .1+.2 123456789.123456789 1e-300/3 -1e-300/3 2^53+2 2/3*1e20 2.2250738585072014e-308 -1/7*1e-5 0 {
  local ++k
  quietly generate double x`k' = `v'
}
quietly tostring x1-x12, generate(s1 s2 s3 s4 s5 s6 s7 s8 s9 s10 s11 s12)
forvalues k = 1/12 {
  display %21x x`k' " " %-24s s`k'[1] " " (real(s`k'[1]) == x`k') " `: type s`k''"
}
clear
set seed 154
set obs 5000
generate double x = (runiform() - .5) * 10^runiformint(-307, 307)
replace x = (runiform() - .5) * 10^runiformint(-20, 20) in 1/2000
tostring x, generate(s)
count if real(s) != x
count if strlen(s) > strlen(strtrim(string(x, "%24.17g")))
