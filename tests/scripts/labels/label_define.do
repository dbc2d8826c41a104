* Defining, changing, listing, copying and dropping value-label sets
_label define yn 0 "no" 1 "yes"
_label define yn 0 "no" 1 "yes"
_label define yn 2 "maybe", add
_label define yn 1 "yes", add
_label define yn 1 "YES", add
_label define yn 1 "Yes" 2 "", modify
_label list yn
display r(k) " " r(min) " " r(max) " " r(hasemiss)
_label define yn .a "refused" -3 "negative", add
_label list yn
display r(k) " " r(min) " " r(max) " " r(hasemiss)
* values that cannot carry a label, and malformed pairs
_label define yn . "dot", add
_label define yn 1.5 "half", add
_label define yn 2147483621 "too big", add
_label define yn 5, add
_label define yn abc "x", modify
_label define yn 3 "x", replace add
_label define yn 3 "x", modify replace
_label define yn 3 "x", bogus
_label define 1yn 3 "x"
_label list yn
* replace starts afresh; later pairs win; unquoted and compound-quoted texts
_label define yn 7 "seven" 7 "SEVEN", replace
_label define words 1 one 2 two -1e1 "minus ten"
_label define hex +1.0000000000000X+001 "two" +1e0 "one"
_label list hex
_label define quoted 1 `"the "best" one"' 2 "{braces}"
_label list yn words quoted
_label define missings .b "b" .c "c"
_label list missings
display r(k) " [" r(min) "] [" r(max) "] " r(hasemiss)
_label define none 1 ""
_label list none
* a text longer than a label may be is cut to 32,000 bytes
local t = 40000*"a"
_label define long 1 "`t'" 2 "b"
local l : label long 1
display strlen(`"`l'"')
* the directory of sets
_label dir
display r(names)
_label dir extra
* copies
_label copy yn yn2
_label copy yn yn2
_label copy words yn2, replace
_label list yn2
_label copy nosuch other
_label copy yn 2bad
_label copy yn
_label copy yn fresh, bogus
* dropping
_label drop
_label drop nosuch
_label drop yn nosuch
_label list yn
_label drop yn yn2 ,
_label drop yn yn2
_label dir
_label list yn
_label drop words _all
_label dir
_label list
display "[" r(k) "]"
_label frobnicate
_label
