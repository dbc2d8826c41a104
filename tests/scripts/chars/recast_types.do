* _recast: one variable to a named type; values convert by the rules of the
* new type and the display format keeps its justification.
set obs 3
generate str10 w = "hello"
format w %-10s
_recast str5 w
display "`: type w' `: format w'"
generate double n = 3.7
replace n = 200 in 2
replace n = .b in 3
char n[note1] kept
_recast byte n
display n[1] " " n[2] " " n[3] " `: type n' `: format n' `n[note1]'"
generate double neg = -3.7
replace neg = 40000 in 2
replace neg = -2147483648 in 3
_recast int neg
display neg[1] " " neg[2] " " neg[3] " `: type neg'"
_recast double neg
display neg[1] " `: type neg'"
* Errors.
_recast str5 n
_recast double w
_recast str0 n
_recast str2046 n
_recast string n
_recast byte
_recast byte n extra
_recast byte nosuch
* Strings between str# and strL.
_recast strL w
display "`: type w' `: format w'"
_recast str3 w
display w[1] " `: type w'"
* An abbreviated name; a type that is already the variable's.
_recast float ne
_recast float neg
display "`: type neg'"
