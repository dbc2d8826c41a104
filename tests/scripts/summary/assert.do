* assert: the count of contradictions, the message and return code 9; rc0,
* null and fast; a single tested observation; quietly; missing results;
* the by prefix, with the counts running over the groups and an assertion
* that reads no observation counted by group; the refusals.
set obs 10
generate x = _n
replace x = 0 in 3
replace x = 0 in 7
assert x
assert x != 3
assert x != 4
assert x > 0, rc0
assert x, fast
assert x, fast rc0
assert x in 3
assert x in 2/3
assert x in 1/2
assert x if x > 100
assert x if x > 100, null
assert x > 100 if x > 100, null
quietly assert 0
capture assert 0
display _rc
* a missing result is not a contradiction
replace x = . in 1
assert x > 0 in 1/2
assert x
* a random draw is made at every observation, so it is tested at every one
assert runiform() > 2
assert rnormal() == . in 1/4
assert runiformint(1, 1) == 2 in 2/5
* under by: no headers, the counts of every group together
generate g = mod(_n, 7)
sort g
by g: assert x > 0
by g: assert x != 5
by g: assert g != 2
by g: assert 1 == 0
by g: assert 2 + 2 == 4
by g: assert 1 == 0 if g == 3
by g: assert runiform() > 2
* refusals
assert
assert x, foo
assert x [w=x]
assert x using y
assert x +
