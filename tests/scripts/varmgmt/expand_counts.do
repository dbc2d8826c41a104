* expand: copies go after every existing observation, grouped by source
* observation in order; the notes report the counts it could not use.
set obs 3
generate x = _n
generate strL l = "value " + string(_n)
expand 2
list
expand x, generate(dup)
list
* notes, in order: missing, non-integer, negative, zero counts, the total
drop _all
set obs 6
generate c = .
replace c = 2.5 in 2
replace c = -1 in 3
replace c = 0 in 4
replace c = -2 in 5
replace c = 1 in 6
expand c
list
expand =c if c > 1
list
expand 1
expand 0 in 1
* clear and replace are taken and ignored
expand 1, clear replace
* refusals
expand 2e12
expand 2, generate(c)
expand 2, generate(1bad)
expand 2, foo
expand
drop _all
expand 2
