* What tabdisp refuses: a missing cellvar(), too many variables, widths out
* of range, a bad format, an empty sample, too many values; and a table too
* wide for one supercolumn block, whose supercolumn moves to by(), unless
* four by() variables are in use already.
set obs 40
generate r = mod(_n, 2)
generate c = _n
generate s = mod(_n, 3)
generate v = _n * 100
tabdisp r
tabdisp r c s v, cellvar(v)
tabdisp r, cellvar(v r c s v v)
tabdisp r, cellvar(v) stubwidth(3)
tabdisp r, cellvar(v) stubwidth(41)
tabdisp r, cellvar(v) cellwidth(21)
tabdisp r, cellvar(v) csepwidth(0)
tabdisp r, cellvar(v) scsepwidth(11)
tabdisp r, cellvar(v) stubwidth(5.5)
* the smallest integer is a width out of range like any other
tabdisp r, cellvar(v) stubwidth(-2147483648)
tabdisp r, cellvar(v) cellwidth(-2147483648)
tabdisp r, cellvar(v) csepwidth(-2147483648)
tabdisp r, cellvar(v) scsepwidth(-2147483648)
tabdisp r, cellvar(v) format(%q)
tabdisp r, cellvar(v) foo
tabdisp r if v < 0, cellvar(v)
tabdisp r c s if c <= 20, cellvar(v)
generate b1 = 1
generate b2 = 1
generate b3 = 1
generate b4 = 1
tabdisp r c s if c <= 20, cellvar(v) by(b1 b2 b3 b4)
* 3,000 distinct values over all dimensions are accepted, one more is not
drop _all
set obs 3001
generate x = _n
generate y = 1
generate v = 1
quietly tabdisp x in 1/2999, cellvar(v)
quietly tabdisp x y in 1/2999, cellvar(v)
tabdisp x y in 1/3000, cellvar(v)
tabdisp x, cellvar(v)
