* set sortseed gives the same order of ties in two runs
set obs 12
generate g = _n - 3 * int((_n - 1) / 3)
generate id = _n
set sortseed 1234
bysort g: generate r1 = _n
bysort id: generate back = 1
set sortseed 1234
bysort g: generate r2 = _n
list g id r1 r2, sepby(g)
generate double differ = sum(r1 != r2)
display differ[_N]
