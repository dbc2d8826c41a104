* bysort through the sort engine: missing values last in their order,
* strings by their bytes, the sort list afterwards and what clears it
set obs 9
generate id = _n
generate v = 3
replace v = .z in 1
replace v = .a in 2
replace v = 1 in 3
replace v = . in 4
replace v = .b in 5
replace v = 2 in 6
replace v = .a in 7
replace v = . in 8
bysort v: generate k = _n
list v id k
display "`: sortedby'"
* a change of a variable outside the sort list keeps it
replace k = 0 in 1
display "`: sortedby'"
* a change of a sort variable cuts the list
bysort v (id): generate j = _n
display "`: sortedby'"
replace id = 0 in 1
display "`: sortedby'"
replace v = 0 in 1
display "`: sortedby'"
* strings by bytes: upper case before lower case, a prefix first
drop _all
set obs 6
generate str3 s = "b"
replace s = "a" in 2
replace s = "B" in 3
replace s = "ab" in 4
replace s = "" in 5
replace s = "a" in 6
bysort s: generate n = _n
list s n
display "`: sortedby'"
