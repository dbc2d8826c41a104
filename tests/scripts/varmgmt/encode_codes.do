* encode: codes follow the strings' unsigned byte order, binary strL values
* end at their first NUL, a missing if result keeps the observation, the
* first label of a repeated text gives the code, labelled missing values are
* reused, and a set that reaches the largest code refuses more strings.
set obs 5
generate str8 s = "z"
replace s = "é" in 2
replace s = "Z" in 3
replace s = "~" in 4
replace s = "a" in 5
generate strL t = s
replace t = char(0) + "a" in 1
replace t = "Z" + char(0) + 20*"q" in 4
encode s, gen(ns)
encode t, gen(nt)
display "`: format nt'"
encode s if ., gen(nm)
label define dup 3 "a" 1 "a" 2 "Z"
label define miss .z "z" 1 "one"
encode s, gen(nd) label(dup)
encode s, gen(nz) label(miss)
list, nolabel
label list nt dup miss
* a set whose largest value is one below the missing codes
label define top 2147483619 "x"
encode s, gen(nn) label(top)
label list top
confirm new variable nn
* the noextend refusal comes before the other option checks
encode s, gen(x) noextend bogus
encode s, noextend
