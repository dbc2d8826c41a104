* sort: missing values last in their order, strings by bytes, stable
* sorts, a range, the index option, and the recorded sort order
set obs 9
generate x = _n - 3 * floor(_n / 3)
replace x = .b in 2
replace x = . in 5
replace x = .a in 8
generate str3 s = "b"
replace s = "B" in 1
replace s = "a" in 3
replace s = "ab" in 4
replace s = "" in 6
replace s = "_" in 9
generate id = _n
sort x
list x, noobs
sort id
sort x, stable
list, noobs
display "`: sortedby'"
sort s id
list s id, noobs
display "`: sortedby'"
so x s
display "`: sortedby'"
sort id in 2/4
display "`: sortedby'"
sort id
sort x, index(id)
list x id, noobs
display "`: sortedby'"
sort x, _ivec
display "`: sortedby'"
sort x id, _ivar noparallel
list x id, noobs
sort id, _swap
display "`: sortedby'"
* already in the order of x and the index: only the recorded order is cut
sort x id
generate long n = _n
sort x, index(n)
display "`: sortedby'"
list id in 1/3, noobs
sort x, index(nosuch)
sort x, index(id) stable
sort x in 1/2, index(id)
sort x if x == 1
sort x, bogus
sort
