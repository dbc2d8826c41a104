* _n and _N inside groups under bysort and by
set obs 7
generate g = 1 + (_n > 3)
generate x = 8 - _n
bysort g: generate n = _n
by g: generate N = _N
list
* a byable command with headers runs once per group
by g: list x n N
* the variables in parentheses order the observations inside the groups
bysort g (x): generate first = x[1]
by g: generate last = x[_N]
list g x first last
display "`: sortedby'"
* the data are sorted by g and x: by g works, by g (x) too, by x does not
by g (x): list x if x > 6, noobs
* under quietly no headers appear
quietly by g: list x if x == 1
* no observations: the command is not run and creates nothing
drop _all
set obs 0
generate g = 1
bysort g: generate y = 1
display c(k)
by g: list
* with rc0 a line that does not parse fails in every group: a later group
* does not run the command without its if-condition or its varlist
drop _all
set obs 6
generate g = 1 + (_n > 2) + (_n > 4)
sort g
by g, rc0: count if nosuch
by g, rc0: list nosuch
by g, rc0: count if g > 1
