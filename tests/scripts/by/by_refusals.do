* commands under by on unsorted data and other refusals
set obs 4
generate g = 5 - _n
generate h = _n
by g: generate y = 1
by g: list
display "`: sortedby'"
sort g
by g (h): list
by h: list
* no colon, a parenthesised group at the start, two groups, other elements
by g list
by (g) h: list
by g (h) (h): list
by g if h > 1: list
by g, bogus: list
* commands that may not follow by
by g: sort h
by g: so h
by g: display 1
by g: generate y = 1 in 1
* by after by is refused like any other built-in that is not byable
by g: by g: list
* nosort turns the sort off again
bysort h, nosort: list
* a built-in whose version gate is closed is no built-in under by either:
* rename goes to the program lookup as it does without by, and the
* ado-file's program, not byable, is refused under by
rename h k
rename k h
by g: rename h k
version 11: by g: rename h k
